// What the editor window shows equals what an in-process editor paints in the same state.
#include "EditedInstance.h"

#include "WindowPicture.h"

#include <X11/Xutil.h>
#include <chrono>
#include <functional>
#include <thread>

namespace {
// Closes the window's own editor and opens `edited`'s in its place, an in-process editor of an
// instance the test drives directly.
void OpenInTheHostWindow(EditedInstance& p, Kolvane& edited, Window* editor) {
    p.CloseEditor();
    AEffect* effect = edited.Effect();
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, p.window.Handle(), 0.0f), 1);
    *editor = p.window.WaitForEditor();
    ASSERT_NE(*editor, 0u) << "the in-process editor opens in the host window";
}
} // namespace

// Neither the timer's repaint nor an exposure waits for stateLock: a host thread that keeps it
// (a long bank load, say) never holds up the window, and the window never holds up the audio.
TEST_F(EditorWindowTest, TheWindowPaintsWhileAHostThreadHoldsTheStateLock) {
    enum Paint { HostValue, Exposure };
    struct Case {
        Paint paint;
        const char* artifact;
    };
    const Case cases[] = {{HostValue, "editor-window-locked-host-value.png"},
                          {Exposure, "editor-window-locked-exposure.png"}};
    constexpr float kQuieter = 0.2f;
    Display* display = session.Connection();
    Kolvane edited(nullptr);
    AEffect* effect = edited.Effect();
    Window editor = 0;
    ASSERT_NO_FATAL_FAILURE(OpenInTheHostWindow(*plugin, edited, &editor));
    ReferenceEditor reference;
    ExpectWindowShows(display, editor, reference.Colours(), "editor-window-before-lock.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.artifact);
        std::function<void()> whileHeld = [] {};
        if (c.paint == HostValue) {
            whileHeld = [&] { effect->setParameter(effect, kMaster, kQuieter); };
            reference.SetParameter(kMaster, kQuieter);
        }
        HeldLock busyHost(edited.StateLock(), whileHeld);
        if (c.paint == Exposure) {
            // Blacken the window behind the editor's back, then have the server expose it.
            GC gc = XCreateGC(display, editor, 0, nullptr);
            XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
            XFillRectangle(display, editor, gc, 0, 0, kEditorWidth, kEditorHeight);
            XFreeGC(display, gc);
            XClearArea(display, editor, 0, 0, 0, 0, True);
            XSync(display, False);
        }
        ExpectWindowShows(display, editor, reference.Colours(), c.artifact);
    }
}

// Values and dimming change on a host thread while the window thread paints them without the
// lock: every change still reaches the screen, and the last state is what stays shown.
TEST_F(EditorWindowTest, HostThreadChangesWhileTheWindowPaintsEndUpShown) {
    // The waveform, mix, FM mode, filter and vibrato dim controls; cutoff and volume do not.
    const int indices[] = {kOsc1Waveform, kOscMix,        kFmMode,    kFilterEnabled,
                           kFilterCutoff, kVibratoAmount, kVoiceMode, kMasterVolume};
    constexpr int kRounds = 300;
    auto valueOf = [](int round) { return static_cast<float>((round % 11) / 10.0); };
    Kolvane edited(nullptr);
    AEffect* effect = edited.Effect();
    Window editor = 0;
    ASSERT_NO_FATAL_FAILURE(OpenInTheHostWindow(*plugin, edited, &editor));
    std::thread host([&] {
        for (int round = 0; round < kRounds; ++round) {
            for (int index : indices)
                effect->setParameter(effect, index, valueOf(round));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    host.join();
    ReferenceEditor reference;
    for (int index : indices)
        reference.SetParameter(index, valueOf(kRounds - 1));
    ExpectWindowShows(session.Connection(), editor, reference.Colours(),
                      "editor-window-after-host-changes.png");
}

TEST_F(EditorWindowTest, WindowShowsWhatAnInProcessEditorPaints) {
    enum Step { Opened, FilterSwitchClicked, HostWindowShownAgain };
    struct State {
        Step step;
        const char* artifact;
    };
    // The click turns the filter on, which ungreys its knobs: only their rectangle is put.
    // Hiding and showing the host window loses the contents: only the exposure repaints.
    const State states[] = {{Opened, "editor-window-default.png"},
                            {FilterSwitchClicked, "editor-window-filter-on.png"},
                            {HostWindowShownAgain, "editor-window-exposed.png"}};
    ReferenceEditor reference;
    EditedInstance& p = *plugin;
    Display* display = session.Connection();
    for (const State& state : states) {
        if (state.step == FilterSwitchClicked) {
            p.ClickAt(kFilterSwitch);
            reference.Click(kFilterSwitch.CenterX(), kFilterSwitch.CenterY());
        } else if (state.step == HostWindowShownAgain) {
            XUnmapWindow(display, p.window.Id());
            XSync(display, False);
            XMapWindow(display, p.window.Id());
            XSync(display, False);
            ASSERT_NE(p.window.WaitForEditor(), 0u) << "the editor is shown again";
        }
        ExpectWindowShows(display, p.editor, reference.Colours(), state.artifact);
    }
}

// A host window of a 32-bit visual with alpha: the editor converts into an image of that
// visual, and its pixels must come out opaque in the same colours.
TEST_F(EditorWindowTest, AHostWindowWithAnAlphaVisualShowsTheSameColours) {
    Display* display = session.Connection();
    XVisualInfo argb = {};
    if (!XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &argb))
        GTEST_SKIP() << "the server has no 32-bit TrueColor visual";
    EditedInstance& p = *plugin;
    p.CloseEditor();
    HostWindow host(display, 40, 40, kEditorWidth, kEditorHeight, argb.visual, 32);
    ASSERT_EQ(p.host.Dispatch(effEditOpen, 0, 0, host.Handle()), 1);
    Window editor = host.WaitForEditor();
    ASSERT_NE(editor, 0u);
    ReferenceEditor reference;
    ExpectWindowShows(display, editor, reference.Colours(), "editor-window-alpha-visual.png");
    XImage* corner = XGetImage(display, editor, 0, 0, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(XGetPixel(corner, 0, 0) >> 24, 0xffu) << "the alpha bits are opaque";
    XDestroyImage(corner);
    p.CloseEditor();
}

// The window paints everything from the controls when it opens: what the host changed while it
// was closed (values, and the dimming they bring) is what the new window shows.
TEST_F(EditorWindowTest, ValuesAndDimmingSetWhileClosedShowOnTheNextOpen) {
    struct Change {
        int index;
        float value;
    };
    // The filter switched on ungreys its knobs; the mix at oscillator 1 greys oscillator 2.
    const Change changes[] = {
        {kFilterEnabled, 1.0f}, {kCutoff, 0.3f}, {kOscMix, 1.0f}, {kMaster, 0.2f}};
    EditedInstance& p = *plugin;
    Display* display = session.Connection();
    ReferenceEditor reference;
    ExpectWindowShows(display, p.editor, reference.Colours(), "editor-window-before-close.png");
    ASSERT_EQ(p.CloseEditor(), 1);
    for (const Change& change : changes) {
        p.host.effect->setParameter(p.host.effect, change.index, change.value);
        reference.SetParameter(change.index, change.value);
    }
    ASSERT_NE(p.OpenEditor(), 0u) << "the editor opens again";
    ExpectWindowShows(display, p.editor, reference.Colours(), "editor-window-reopened.png");
}
