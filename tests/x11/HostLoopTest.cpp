// The editor window served by the host's own loop (a descriptor and a timer on its main thread,
// as CLAP and VST3 hosts on Linux run it), and opening and closing in either way of serving.
#include "EditedInstance.h"
#include "WindowPicture.h"

#include "IGraphics.h"
#include "Kolvane.h"
#include "RecordingHost.h"

#include <chrono>
#include <malloc.h>
#include <poll.h>
#include <string>
#include <thread>

namespace {

// What a host's loop watches and runs: both, or only one of them.
enum class Serving { DescriptorAndTimer, DescriptorOnly, TimerOnly };

// Runs the editor in this process with the test's thread as the host's main thread. Open() chooses
// who serves events and then opens the window. When the host serves them, nothing is painted or
// handled until Serve() calls RunHostEvents(), so waits go through Serve() or the ServedBy()
// waiter built on it. The tests compare the window with a reference picture, check which thread
// the edits arrive on, hold the lock against the loop, and measure descriptors, threads and memory
// over many openings.
std::string NameOf(Serving serving) {
    switch (serving) {
    case Serving::DescriptorAndTimer:
        return "DescriptorAndTimer";
    case Serving::DescriptorOnly:
        return "DescriptorOnly";
    case Serving::TimerOnly:
        return "TimerOnly";
    }
    return "";
}

// The bytes malloc has handed out; 0 under a sanitizer that keeps its own books.
double HeapInUse() {
    // A large block such as the editor's surface may be mapped on its own (hblkhd) or lie in the
    // heap proper (uordblks), and malloc can change its choice as blocks are freed, so the two are
    // added.
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// An in-process instance with a host window; the test's thread is the host's main thread.
class HostLoopTest : public testing::Test {
protected:
    // Prepares the instance and its host window but opens no editor, so that each test can choose
    // the way of serving and take its measurements first.
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X server: DISPLAY is not set";
        if (!session.Usable()) GTEST_SKIP() << "the X server cannot be reached or lacks XTEST";
        window =
            std::make_unique<HostWindow>(session.Connection(), 40, 40, kEditorWidth, kEditorHeight);
        plugin = std::make_unique<Kolvane>(&RecordingHost::Callback);
        effect = plugin->Effect();
        // Set before effOpen, so the recorder is already attached when the first dispatch runs.
        effect->user = &recorder;
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    }

    IEditorBinding& Binding() { return *plugin->Editor(); }
    float Param(int index) { return effect->getParameter(effect, index); }

    Window Open(bool hostRuns) {
        // The choice has to be in place before the window opens, since opening either starts a
        // thread or provides a descriptor for the host.
        Binding().SetHostRunsEvents(hostRuns);
        void* opened = Binding().OpenEditorWindow(window->Handle());
        // A null result becomes window 0, which the callers test for.
        return static_cast<Window>(reinterpret_cast<uintptr_t>(opened));
    }

    // Runs the editor's events as a host's loop does until `condition` holds; false when
    // that takes longer than `milliseconds`.
    bool Serve(Serving serving, const std::function<bool()>& condition, int milliseconds = 3000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        IEditorBinding& editor = Binding();
        // The condition is checked before the deadline and before events run, so one that already
        // holds returns true without serving anything.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            const int period = editor.TimerMilliseconds();
            // Never looks at the descriptor: input that arrives during the sleep has to be picked
            // up by the next timed call.
            if (serving == Serving::TimerOnly) {
                std::this_thread::sleep_for(std::chrono::milliseconds(period));
                editor.RunHostEvents();
                continue;
            }
            pollfd watch = {editor.EventDescriptor(), POLLIN, 0};
            // With the descriptor alone, the 50 ms limit just lets the condition and deadline be
            // looked at again; with both, the limit is the timer's period.
            int ready = poll(&watch, 1, serving == Serving::DescriptorOnly ? 50 : period);
            // A timeout returns 0. With both sources it stands for a timer tick and runs events;
            // with the descriptor alone it must not, or the test would be lending the editor a
            // timer.
            if (ready > 0 || serving == Serving::DescriptorAndTimer) editor.RunHostEvents();
        }
        return true;
    }

    Waiter ServedBy(Serving serving) {
        // Captures the fixture by pointer, so the waiter must not be kept beyond the test. Passing
        // it to ExpectWindowShows() keeps the editor served while the picture is awaited.
        return [this, serving](const std::function<bool()>& condition) {
            return Serve(serving, condition);
        };
    }

    // Every control painted since the window opened: the first display is whole.
    bool AllPainted() { return !plugin->Editor()->CollectDirtyRegion(nullptr); }

    // The order matters at the end: members are destroyed from the last to the first, so the
    // plug-in goes before its recorder, then the host window, and the X connection last.
    XTestSession session;
    std::unique_ptr<HostWindow> window;
    RecordingHost recorder;
    std::unique_ptr<Kolvane> plugin;
    AEffect* effect = nullptr;
};

class HostServingTest : public HostLoopTest, public testing::WithParamInterface<Serving> {};

} // namespace

TEST_P(HostServingTest, TheHostsLoopAloneShowsTheEditorAndCarriesADrag) {
    const Serving serving = GetParam();
    const std::string name = NameOf(serving);
    // Counted before opening, so a thread started by the editor would show as a difference.
    int threads = ThreadCount();
    effect->setParameter(effect, kFilterEnabled, 1.0f); // set while closed, shown on opening
    Window editor = Open(true);
    ASSERT_NE(editor, 0u) << "the editor opens inside the host window";
    EXPECT_EQ(ThreadCount(), threads) << "the editor starts no thread of its own";
    EXPECT_GE(Binding().EventDescriptor(), 0) << "it gives the host a descriptor to watch";
    EXPECT_EQ(Binding().TimerMilliseconds(), 8) << "and a timer period of trunc(1000 / 120) ms";

    // Gets the same parameter changes as the plug-in, and so supplies the colours the window
    // should show.
    ReferenceEditor reference;
    reference.SetParameter(kFilterEnabled, 1.0f);
    ExpectWindowShows(session.Connection(), editor, reference.Colours(),
                      ("editor-host-loop-" + name + "-opened.png").c_str(), ServedBy(serving));
    // Changed while the editor is open and without any input, so the new picture depends on the
    // editor noticing the value by itself.
    effect->setParameter(effect, kMaster, 0.2f);
    reference.SetParameter(kMaster, 0.2f);
    ExpectWindowShows(session.Connection(), editor, reference.Colours(),
                      ("editor-host-loop-" + name + "-host-value.png").c_str(), ServedBy(serving));

    const float cutoff = Param(kCutoff);
    // Leaves the drag's calls alone on record, which the checks on the first, middle and last
    // entries rely on.
    recorder.Clear();
    // The whole drag is sent before the loop runs again, so its events wait in the queue until
    // Serve() handles them on this thread.
    session.Drag(editor, kCutoffKnob.CenterX(), kCutoffKnob.CenterY(), kCutoffKnob.CenterX(),
                 kCutoffKnob.CenterY() + 32, Button1);
    ASSERT_TRUE(Serve(serving, [&] { return recorder.EndsWithEndEdit(); }))
        << "the drag reaches the host through the host's own loop";
    std::vector<EditCall> edits = recorder.Calls();
    ASSERT_GE(edits.size(), 3u) << "begin-edit, at least one value and end-edit";
    EXPECT_EQ(edits.front().opcode, audioMasterBeginEdit) << "the drag opens with begin-edit";
    for (size_t i = 1; i + 1 < edits.size(); ++i)
        EXPECT_EQ(edits[i].opcode, audioMasterAutomate) << "only values lie between, call " << i;
    for (const EditCall& edit : edits) {
        EXPECT_EQ(edit.index, kCutoff) << "every notification is for the cutoff";
        EXPECT_EQ(edit.thread, std::this_thread::get_id()) << "and comes on the host's thread";
    }
    EXPECT_LT(Param(kCutoff), cutoff) << "dragging the knob down lowers the cutoff";
    // The last entry is the end-edit, so the one before it holds the final value: index 3 in a
    // list of five.
    EXPECT_NEAR(edits[edits.size() - 2].value, Param(kCutoff), 1e-6)
        << "the last value sent is the one kept";
    Binding().CloseEditorWindow();
    EXPECT_EQ(Binding().EventDescriptor(), -1) << "a closed editor has no descriptor";
}

INSTANTIATE_TEST_SUITE_P(Ways, HostServingTest,
                         testing::Values(Serving::DescriptorAndTimer, Serving::DescriptorOnly,
                                         Serving::TimerOnly),
                         [](const testing::TestParamInfo<Serving>& param) {
                             return NameOf(param.param);
                         });

// The host's main thread must never wait behind another thread inside the plug-in: input
// waits in the queue instead, painting goes on, and the input is handled once the lock is free.
TEST_F(HostLoopTest, InputWaitsWhileAnotherThreadHoldsTheLockAndPaintingGoesOn) {
    const Serving serving = Serving::DescriptorAndTimer;
    Window editor = Open(true);
    ASSERT_NE(editor, 0u) << "the editor opens inside the host window";
    ReferenceEditor reference;
    ExpectWindowShows(session.Connection(), editor, reference.Colours(),
                      "editor-host-loop-before-lock.png", ServedBy(serving));
    const float master = Param(kMaster);
    // Turns towards the farther end, so the notch has room to move the value by a full hundredth.
    const unsigned int notch = master < 0.5f ? Button4 : Button5;
    {
        // The vibrato change gives the editor something to paint while the lock is taken; without
        // it an unchanged picture could not show that painting goes on.
        HeldLock busyHost(plugin->StateLock(),
                          [&] { effect->setParameter(effect, kVibrato, 0.7f); });
        reference.SetParameter(kVibrato, 0.7f);
        session.MoveTo(editor, kMasterKnob.CenterX(), kMasterKnob.CenterY());
        session.Click(notch);
        ExpectWindowShows(session.Connection(), editor, reference.Colours(),
                          "editor-host-loop-locked.png", ServedBy(serving));
        // The condition never holds, so this serves events for the full 100 ms and its false
        // result is expected. The notch thus gets repeated chances to be handled too early.
        Serve(
            serving, [] { return false; }, 100);
        EXPECT_TRUE(recorder.Calls().empty()) << "the wheel notch waits for the lock";
    }
    // Read after the lock is released but before events are served again. Input is handled on this
    // thread inside Serve(), so the waiting notch cannot have run yet.
    EXPECT_EQ(Param(kMaster), master) << "and has changed nothing meanwhile";
    ASSERT_TRUE(Serve(serving, [&] { return recorder.EndsWithEndEdit(); }))
        << "once the lock is free the waiting notch is handled";
    std::vector<EditCall> edits = recorder.Calls();
    ASSERT_EQ(edits.size(), 3u) << "one notch is one edit";
    EXPECT_EQ(edits[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(edits[1].opcode, audioMasterAutomate);
    EXPECT_EQ(edits[2].opcode, audioMasterEndEdit);
    EXPECT_NEAR(Param(kMaster), master + (notch == Button4 ? 0.01f : -0.01f), 1e-6)
        << "the notch moves the knob by one hundredth";
}

// The parameter is true when the host's loop serves the editor and false when the editor runs its
// own thread.
class OpenCloseTest : public HostLoopTest, public testing::WithParamInterface<bool> {};

TEST_P(OpenCloseTest, OpeningAndClosingAHundredTimesLeavesNothingBehind) {
    const bool hostRuns = GetParam();
    struct Footprint {
        int descriptors, threads;
        double heap;
    };
    auto now = [] { return Footprint{OpenDescriptors(), ThreadCount(), HeapInUse()}; };
    auto waitForPaint = [&] {
        // In the host's mode waiting has to serve events as well, or the window would never be
        // painted; with its own thread the editor paints while the test just waits.
        return hostRuns ? Serve(Serving::DescriptorAndTimer, [&] { return AllPainted(); })
                        : WaitUntil([&] { return AllPainted(); });
    };
    const int threads = ThreadCount();
    ASSERT_NE(Open(hostRuns), 0u) << "a first open, for what Xlib keeps once per process";
    waitForPaint();
    Binding().CloseEditorWindow();
    // A sanitizer starts a thread of its own beside the first thread made, and keeps it.
    WaitUntil([&] { return ThreadCount() == threads; }, 1000);
    // Taken after one full open and close, so what is allocated once per process belongs to the
    // starting point and does not look like a leak.
    const Footprint before = now();
    EXPECT_EQ(plugin->Editor()->Surface(), nullptr) << "a closed editor holds no surface";

    double openHeap = 0.0;
    double closedHeap = 0.0;
    for (int round = 0; round < 100; ++round) {
        ASSERT_NE(Open(hostRuns), 0u) << "open number " << round + 1;
        ASSERT_NE(plugin->Editor()->Surface(), nullptr) << "an open editor has its surface";
        EXPECT_EQ(Binding().EventDescriptor() >= 0, hostRuns)
            << "a descriptor only for the host's loop";
        ASSERT_TRUE(waitForPaint()) << "the window is painted, open number " << round + 1;
        // Overwritten in every round, so the comparison after the loop uses the last opening. It
        // is read after painting and before closing, while the surface is still held.
        openHeap = HeapInUse();
        Binding().CloseEditorWindow();
        EXPECT_EQ(plugin->Editor()->Surface(), nullptr) << "closing frees the surface";
        EXPECT_TRUE(window->Children().empty()) << "and the window, close number " << round + 1;
        closedHeap = HeapInUse();
    }
    // A thread that has ended may be listed a little longer, so the count gets up to a second to
    // return.
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == before.threads; }, 1000))
        << "no thread is left running";
    EXPECT_EQ(OpenDescriptors(), before.descriptors)
        << "no connection, timer or wake-up descriptor is left open";
    if (before.heap == 0.0) return; // a sanitizer's allocator: malloc keeps no books here
    // The surface takes at least four bytes a pixel: 896 * 448 * 4 = 1,605,632 bytes have to come
    // back.
    EXPECT_GE(openHeap - closedHeap, double{kEditorWidth} * kEditorHeight * 4)
        << "the surface's memory goes back when the editor closes";
    // Allows 262,144 bytes in all, about 2.6 KB an opening, so small allocator noise passes while
    // a surface kept even once does not.
    EXPECT_LT(closedHeap - before.heap, 256.0 * 1024) << "a hundred opens leave no memory behind";
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenCloseTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "HostLoop" : "OwnThread";
                         });
