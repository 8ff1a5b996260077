// The editor through clap.gui on X11: embedded in a host window, a real drag reaching the host
// as gesture begin, values and end through flush or process, and a hundred openings that leave
// nothing behind; once with the editor's own thread, once driven by the host's timer and
// descriptor.
#include <gtest/gtest.h>

#include "ClapHost.h"
#include "HeapInUse.h"
#include "ParamId.h"
#include "XTestSession.h"

namespace {
// Runs each test on a live X server under two host offers, which the fixture hands to ClapHost
// before the plug-in is created. Open takes the editor through create, set_parent and show and
// runs the host loop until its window appears, DragMasterVolume injects the mouse and gathers the
// output events, and ExpectOneGesture judges those events against the value the parameter then
// holds. The gui table found in SetUp is shared by all of these, and each test ends what Open
// created with destroy.
constexpr int kEditorWidth = 896, kEditorHeight = 448;
// The press is at (184, 392), and a drag of 32 pixels down ends at y 424, still inside the height
// of 448.
constexpr int kMasterX = 152 + 32, kMasterY = 360 + 32; // the master volume knob, never greyed

// One way to run the suite: what the host offers the plug-in, and the suffix of the test's name.
struct Mode {
    HostOffer offer;
    const char* name;
};

class ClapEditor : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override {
        // The skip returns from SetUp, so gui stays null and the test body does not run.
        if (!session.Usable()) GTEST_SKIP() << "no X server with XTEST";
        ASSERT_TRUE(module.Ready()) << module.Error();
        ASSERT_NE(host.Create(module), nullptr);
        gui = host.Extension<clap_plugin_gui>(CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);
    }

    // The embedded sequence a host follows; the editor's window once it is viewable.
    Window Open(HostWindow& window) {
        // clap_window keeps its handle in a union, so api has to name the member that is filled
        // in.
        clap_window parent = {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window.Id();
        // The calls stop at the first refusal, and 0 then tells the caller that there is no
        // window.
        if (!gui->create(host.plugin, CLAP_WINDOW_API_X11, false) ||
            !gui->set_parent(host.plugin, &parent) || !gui->show(host.plugin))
            return 0;
        Window editor = 0;
        // With a thread of its own the editor need not have its window up when show returns, so
        // this waits. The lambda sets editor on each pass and accepts exactly one child; if the
        // wait runs out, 0 is returned and the caller's check fails.
        host.RunLoopUntil([&] {
            std::vector<Window> children = window.Children();
            editor = children.size() == 1 ? children[0] : 0;
            return editor != 0;
        });
        return editor;
    }

    // Drags the master volume knob down and collects what reaches the host: through flush
    // while nothing processes, through process calls while the host processes.
    std::vector<OutputEvent> DragMasterVolume(Window editor, bool processing) {
        session.Drag(editor, kMasterX, kMasterY, kMasterX, kMasterY + 32, Button1);
        OutputRecorder out;
        // The same recorder goes into each poll, so a gesture spread over several flushes or
        // blocks is judged as one list.
        auto ended = [&] { return host.TakeEditorOutput(processing, &out); };
        // An ASSERT cannot be used in a function that returns a value; after a failed wait the
        // events so far still go to the caller.
        EXPECT_TRUE(host.RunLoopUntil(ended)) << "the drag's end reaches the host";
        return out.events;
    }

    // Requires begin, at least one value, then end. The size check stands first because front,
    // back and the second to last event are read below it; as an ASSERT it leaves only this
    // helper, and the calling test goes on.
    void ExpectOneGesture(const std::vector<OutputEvent>& events, const char* path) {
        ASSERT_GE(events.size(), 3u) << path;
        EXPECT_EQ(events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN) << path << " opens it";
        EXPECT_EQ(events.back().type, CLAP_EVENT_PARAM_GESTURE_END) << path << " closes it";
        for (const OutputEvent& event : events)
            EXPECT_EQ(event.param, static_cast<clap_id>(kMasterVolume)) << "only the knob dragged";
        // Leaves out the first and last event: of five events, indexes 1 to 3 must be values.
        for (size_t i = 1; i + 1 < events.size(); ++i) {
            EXPECT_EQ(events[i].type, CLAP_EVENT_PARAM_VALUE) << "values in between, " << path;
            EXPECT_TRUE(events[i].value >= 0.0 && events[i].value <= 0.5)
                << "plain values in the parameter's range: " << events[i].value;
        }
        // The end event is last, so the final value is the one before it: of five events, index 3.
        EXPECT_EQ(host.Value(kMasterVolume), events[events.size() - 2].value)
            << "the last value sent is the one the parameter holds";
    }

    // Members are destroyed in reverse order: the host goes before the module whose code its
    // plug-in runs, and the X session goes last.
    XTestSession session;
    ClapModule module;
    ClapHost host{GetParam().offer};
    const clap_plugin_gui* gui = nullptr;
};

TEST_P(ClapEditor, EmbedsAtItsFixedSizeAndADragReachesTheHostAsOneGesture) {
    // Both start with the wrong answer, so the checks below pass only if the call wrote them.
    bool floating = true;
    const char* api = nullptr;
    ASSERT_TRUE(gui->get_preferred_api(host.plugin, &api, &floating));
    EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE(floating) << "the editor embeds";
    EXPECT_TRUE(gui->is_api_supported(host.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->is_api_supported(host.plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->is_api_supported(host.plugin, CLAP_WINDOW_API_WIN32, false));

    HostWindow window(session.Connection(), 40, 40, kEditorWidth, kEditorHeight);
    const Window editor = Open(window);
    ASSERT_NE(editor, 0u) << "the editor's window appears inside the host's";
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui->get_size(host.plugin, &width, &height));
    EXPECT_EQ(width, static_cast<uint32_t>(kEditorWidth));
    EXPECT_EQ(height, static_cast<uint32_t>(kEditorHeight));
    EXPECT_FALSE(gui->can_resize(host.plugin)) << "a fixed size";
    EXPECT_TRUE(gui->set_size(host.plugin, width, height));
    // 640 by 320 has the same 2:1 shape as 896 by 448, so keeping the proportions is not enough to
    // be accepted.
    EXPECT_FALSE(gui->set_size(host.plugin, 640, 320));
    const bool hostLoop = GetParam().offer.timers || GetParam().offer.descriptors;
    EXPECT_EQ(host.timers.size(), GetParam().offer.timers ? 1u : 0u)
        << (hostLoop ? "the host's timer drives the editor" : "the editor's own thread does");

    // The host has not been started yet, so flush is the only way out for this gesture.
    ExpectOneGesture(DragMasterVolume(editor, false), "flush");
    EXPECT_GE(host.flushRequests, 1) << "with no block coming, the plug-in asks for a flush";
    const double afterFirst = host.Value(kMasterVolume);
    // The parameter runs from 0 to 0.5 with a default of 0.25, so a lower value shows that the
    // drag moved it down.
    EXPECT_LT(afterFirst, 0.25) << "dragging down lowers the volume";

    ASSERT_TRUE(host.Start());
    host.RunLoop(600); // the next press is a press of its own, not the second of a double click
    // Read after the wait, so that only requests made during the second drag count.
    const int requestsBefore = host.flushRequests;
    ExpectOneGesture(DragMasterVolume(editor, true), "process");
    EXPECT_EQ(host.flushRequests, requestsBefore) << "while processing, blocks carry the gesture";
    EXPECT_LT(host.Value(kMasterVolume), afterFirst);
    host.Stop();

    EXPECT_TRUE(gui->hide(host.plugin));
    // No loop runs between hide and this check, so the window has to be gone when hide returns.
    // show then has to bring it back without another create or set_parent, and for that the test
    // does wait.
    EXPECT_TRUE(window.Children().empty()) << "hidden, the editor's window is gone";
    EXPECT_TRUE(gui->show(host.plugin)) << "and it comes back";
    EXPECT_TRUE(host.RunLoopUntil([&] { return window.Children().size() == 1; }));
    gui->destroy(host.plugin);
    EXPECT_TRUE(window.Children().empty()) << "destroy closes the window";
    EXPECT_TRUE(host.timers.empty() && host.descriptors.empty()) << "and leaves the host's loop";
    EXPECT_EQ(host.wrongThreadCalls, 0) << "every host call on its thread";
}

TEST_P(ClapEditor, OpeningAndClosingAHundredTimesLeavesNothingBehind) {
    HostWindow window(session.Connection(), 40, 40, kEditorWidth, kEditorHeight);
    auto cycle = [&] {
        ASSERT_NE(Open(window), 0u);
        host.RunLoop(5);
        gui->destroy(host.plugin);
    };
    // Counted while no editor is open, so a thread that outlives its editor's destroy shows up in
    // the second count.
    const int threads = ThreadCount();
    // The bound leaves room for a little heap growth instead of demanding zero.
    EXPECT_LT(HeapLeftBy(cycle, 100, "openings"), 16 * 1024)
        << "no memory stays behind per opening";
    EXPECT_EQ(ThreadCount(), threads) << "no thread stays behind";
    EXPECT_TRUE(window.Children().empty());
    EXPECT_TRUE(host.timers.empty() && host.descriptors.empty());
}

// The first mode expects no timer registered with the host, the second exactly one.
INSTANTIATE_TEST_SUITE_P(Loops, ClapEditor,
                         ::testing::Values(Mode{{true, false, false}, "OwnThread"},
                                           Mode{{true, true, true}, "HostTimerAndDescriptor"}),
                         [](const ::testing::TestParamInfo<Mode>& mode) {
                             // gtest makes this part of the test's name, so it may hold only
                             // letters, digits and underscores and must differ between modes.
                             return std::string(mode.param.name);
                         });
} // namespace
