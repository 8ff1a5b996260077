// The VST 3 view on an X server: attached into a host window and served by the host's run loop
// alone (its descriptor and timer, no thread of its own), a real drag on a knob reaching the
// host as begin, perform and end edits on the loop's thread (idle, and while the audio thread
// processes), and a hundred attach and remove cycles that leave no window, thread, descriptor,
// memory or run-loop registration behind.
#include "EditChecks.h"
#include "HeapInUse.h"
#include "Vst3TestHost.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its templates.
#include "ParamId.h"
#include "XTestSession.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
// The master volume knob, never dimmed: its box in the editor.
constexpr int kMasterKnobX = 184;
constexpr int kMasterKnobY = 392;

// The host's frame and the run loop of its UI thread, which this test's thread pumps.
class RunLoopFrame : public HostFrame, public vst3::IRunLoop {
public:
    vst3::tresult VST3_API queryInterface(const char* asked, void** object) override {
        if (!vst3::IRunLoop::iid.Matches(asked)) return HostFrame::queryInterface(asked, object);
        *object = static_cast<vst3::IRunLoop*>(this);
        addRef();
        return vst3::kResultOk;
    }
    uint32_t VST3_API addRef() override { return HostFrame::addRef(); }
    uint32_t VST3_API release() override { return HostFrame::release(); }
    vst3::tresult VST3_API registerEventHandler(vst3::IEventHandler* handler, int fd) override {
        handlers.push_back({handler, fd});
        return vst3::kResultOk;
    }
    vst3::tresult VST3_API unregisterEventHandler(vst3::IEventHandler* handler) override {
        handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                      [&](const Handler& h) { return h.handler == handler; }),
                       handlers.end());
        return vst3::kResultOk;
    }
    vst3::tresult VST3_API registerTimer(vst3::ITimerHandler* handler, uint64_t) override {
        timers.push_back(handler);
        return vst3::kResultOk;
    }
    vst3::tresult VST3_API unregisterTimer(vst3::ITimerHandler* handler) override {
        timers.erase(std::remove(timers.begin(), timers.end(), handler), timers.end());
        return vst3::kResultOk;
    }

    // One turn of the UI thread's loop: ready descriptors, then every timer.
    void Pump() {
        for (const Handler& h : handlers) {
            pollfd ready = {h.fd, POLLIN, 0};
            if (poll(&ready, 1, 0) > 0) h.handler->onFDIsSet(h.fd);
        }
        for (vst3::ITimerHandler* timer : timers)
            timer->onTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 3000) {
        return WaitUntil(
            [&] {
                Pump();
                return condition();
            },
            milliseconds);
    }

    struct Handler {
        vst3::IEventHandler* handler;
        int fd;
    };
    std::vector<Handler> handlers;
    std::vector<vst3::ITimerHandler*> timers;
};

class Vst3EditorTest : public testing::Test {
protected:
    void SetUp() override {
        if (!session.Usable()) GTEST_SKIP() << "no X server with XTEST";
        ASSERT_TRUE(plugin.Usable());
    }

    vst3::IPlugView* Attach(HostWindow& host) { return plugin.OpenView(host.Handle(), &frame); }

    XTestSession session;
    Vst3Module module;
    Vst3Instance plugin{module};
    RunLoopFrame frame;
};

TEST_F(Vst3EditorTest, TheViewAttachesAtItsFixedSizeOnTheHostsRunLoop) {
    vst3::IPlugView* view = plugin.controller->createView("editor");
    ASSERT_NE(view, nullptr) << "the plug-in has an editor";
    EXPECT_EQ(plugin.controller->createView("editor"), nullptr) << "one view at a time";
    EXPECT_EQ(plugin.controller->createView("other"), nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), vst3::kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), vst3::kResultFalse);
    vst3::ViewRect size = {};
    ASSERT_EQ(view->getSize(&size), vst3::kResultOk);
    EXPECT_EQ(size.right - size.left, 896);
    EXPECT_EQ(size.bottom - size.top, 448);
    EXPECT_EQ(view->canResize(), vst3::kResultFalse) << "a fixed size";
    vst3::ViewRect asked = {10, 10, 500, 300};
    view->checkSizeConstraint(&asked);
    EXPECT_EQ(asked.right - asked.left, 896) << "any size asked for becomes the fixed one";
    view->release();

    HostWindow host(session.Connection(), 0, 0, 896, 448);
    const int threads = ThreadCount();
    view = Attach(host);
    ASSERT_NE(view, nullptr) << "the view attaches into the host's window";
    EXPECT_TRUE(frame.PumpUntil([&] { return host.Children().size() == 1; }))
        << "the editor's window shows inside the host's, the loop serving it";
    EXPECT_EQ(frame.timers.size(), 1u) << "the view runs on the host's timer";
    ASSERT_EQ(frame.handlers.size(), 1u) << "and on a descriptor the host's loop watches";
    EXPECT_GE(frame.handlers[0].fd, 0);
    EXPECT_EQ(ThreadCount(), threads) << "the host's loop serves the editor: no thread of its own";
    EXPECT_EQ(view->attached(host.Handle(), "X11EmbedWindowID"), vst3::kResultFalse)
        << "a second attach is refused";
    EXPECT_TRUE(plugin.CloseView(view));
    EXPECT_TRUE(frame.timers.empty() && frame.handlers.empty()) << "removed: nothing registered";
}

// A drag with the host idle, and with its audio thread processing the edits it passes on.
class Vst3EditorDrag : public Vst3EditorTest, public testing::WithParamInterface<bool> {};

TEST_P(Vst3EditorDrag, ADragOnAKnobReachesTheHostAsBeginPerformEnd) {
    const std::unique_ptr<HostAudioThread> audio = AudioThreadIf(GetParam(), plugin);
    HostWindow host(session.Connection(), 0, 0, 896, 448);
    vst3::IPlugView* view = Attach(host);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(host.WaitForEditor(), 0u);
    const double before = plugin.controller->getParamNormalized(kMasterVolume);
    session.Drag(host.Id(), kMasterKnobX, kMasterKnobY, kMasterKnobX, kMasterKnobY - 40, 1);
    EXPECT_TRUE(frame.PumpUntil([&] { return plugin.handler.EditEnded(kMasterVolume); }))
        << "the drag's endEdit reaches the host";
    ExpectOneRisingEdit(plugin, audio.get(), kMasterVolume, before, std::this_thread::get_id());
    EXPECT_TRUE(plugin.CloseView(view));
}

INSTANTIATE_TEST_SUITE_P(Host, Vst3EditorDrag, testing::Values(false, true), HostActivity);

TEST_F(Vst3EditorTest, AHundredAttachAndRemoveCyclesLeaveNothingBehind) {
    HostWindow host(session.Connection(), 0, 0, 896, 448);
    auto cycle = [&] {
        vst3::IPlugView* view = Attach(host);
        ASSERT_NE(view, nullptr) << "the view attaches";
        frame.Pump();
        EXPECT_TRUE(plugin.CloseView(view));
    };
    const int threads = ThreadCount();
    const int descriptors = OpenDescriptors();
    EXPECT_LT(HeapLeftBy(cycle, 100, "attach and remove cycles"), 16 * 1024)
        << "no memory stays behind per cycle";
    EXPECT_TRUE(WaitUntil([&] { return host.Children().empty(); })) << "no editor window stays";
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threads; }))
        << "no thread stays: " << ThreadCount() << " against " << threads;
    EXPECT_EQ(OpenDescriptors(), descriptors) << "every descriptor the host watched is closed";
    EXPECT_TRUE(frame.timers.empty() && frame.handlers.empty());
    EXPECT_EQ(frame.references, 1u) << "every reference on the frame was given back";
}
} // namespace
