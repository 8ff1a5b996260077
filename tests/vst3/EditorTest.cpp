// The VST 3 view on an X server: attached into a host window through the host's run loop, a
// real drag on a knob reaches the host as begin, perform and end edits, and a hundred attach
// and remove cycles leave no window, thread or run-loop registration behind.
#include "Vst3TestHost.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its templates.
#include "ParamId.h"
#include "XTestSession.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {
// The master volume knob, never dimmed: its box in the editor.
constexpr int kMasterKnobX = 184;
constexpr int kMasterKnobY = 392;

// The host's frame and the run loop of its UI thread, which this test's thread pumps.
class HostFrame : public vst3::IPlugFrame, public vst3::IRunLoop {
public:
    vst3::tresult VST3_API queryInterface(const char* asked, void** object) override {
        if (vst3::FUnknown::iid.Matches(asked) || vst3::IPlugFrame::iid.Matches(asked)) {
            *object = static_cast<vst3::IPlugFrame*>(this);
        } else if (vst3::IRunLoop::iid.Matches(asked)) {
            *object = static_cast<vst3::IRunLoop*>(this);
        } else {
            *object = nullptr;
            return vst3::kNoInterface;
        }
        ++references;
        return vst3::kResultOk;
    }
    uint32_t VST3_API addRef() override { return ++references; }
    uint32_t VST3_API release() override { return --references; }
    vst3::tresult VST3_API resizeView(vst3::IPlugView*, vst3::ViewRect*) override {
        return vst3::kResultFalse;
    }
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
    uint32_t references = 1;
};

class Vst3EditorTest : public testing::Test {
protected:
    void SetUp() override {
        if (!session.Usable()) GTEST_SKIP() << "no X server with XTEST";
        ASSERT_TRUE(plugin.Usable());
    }

    // A fresh view attached into `host`; null when the plug-in refused.
    vst3::IPlugView* Attach(HostWindow& host) {
        vst3::IPlugView* view = plugin.controller->createView("editor");
        if (!view) return nullptr;
        view->setFrame(&frame);
        if (view->attached(host.Handle(), "X11EmbedWindowID") != vst3::kResultOk) {
            view->release();
            return nullptr;
        }
        return view;
    }

    void Detach(vst3::IPlugView* view) {
        EXPECT_EQ(view->removed(), vst3::kResultOk);
        view->setFrame(nullptr);
        view->release();
    }

    XTestSession session;
    Vst3Module module;
    Vst3Instance plugin{module};
    HostFrame frame;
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
    view = Attach(host);
    ASSERT_NE(view, nullptr) << "the view attaches into the host's window";
    EXPECT_NE(host.WaitForEditor(), 0u) << "the editor's window shows inside the host's";
    EXPECT_EQ(frame.timers.size(), 1u) << "the view runs on the host's timer";
    EXPECT_EQ(view->attached(host.Handle(), "X11EmbedWindowID"), vst3::kResultFalse)
        << "a second attach is refused";
    Detach(view);
    EXPECT_TRUE(frame.timers.empty() && frame.handlers.empty()) << "removed: nothing registered";
}

TEST_F(Vst3EditorTest, ADragOnAKnobReachesTheHostAsBeginPerformEnd) {
    HostWindow host(session.Connection(), 0, 0, 896, 448);
    vst3::IPlugView* view = Attach(host);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(host.WaitForEditor(), 0u);
    const double before = plugin.controller->getParamNormalized(kMasterVolume);
    session.Drag(host.Id(), kMasterKnobX, kMasterKnobY, kMasterKnobX, kMasterKnobY - 40, 1);
    const bool ended = frame.PumpUntil([&] {
        const std::string kinds = plugin.handler.KindsFor(kMasterVolume);
        return kinds.size() >= 3 && kinds.back() == 'e';
    });
    const std::string kinds = plugin.handler.KindsFor(kMasterVolume);
    ASSERT_TRUE(ended) << "the drag ends its edit; the host heard '" << kinds << "'";
    EXPECT_EQ(kinds.front(), 'b') << "the drag opens with beginEdit";
    EXPECT_EQ(kinds.substr(1, kinds.size() - 2), std::string(kinds.size() - 2, 'p'))
        << "only performEdit calls lie between";
    EXPECT_GT(plugin.controller->getParamNormalized(kMasterVolume), before)
        << "dragging the knob up raises the master volume";
    double performed = -1.0;
    for (const RecordingHandler::Call& call : plugin.handler.Calls())
        if (call.kind == 'p' && call.id == kMasterVolume) performed = call.value;
    EXPECT_EQ(performed, plugin.controller->getParamNormalized(kMasterVolume))
        << "the last performEdit carries the value the controller shows";
    Detach(view);
}

TEST_F(Vst3EditorTest, AHundredAttachAndRemoveCyclesLeaveNothingBehind) {
    HostWindow host(session.Connection(), 0, 0, 896, 448);
    vst3::IPlugView* first = Attach(host);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(host.WaitForEditor(), 0u);
    Detach(first);
    ASSERT_TRUE(WaitUntil([&] { return host.Children().empty(); })) << "the first one goes";
    const int threads = ThreadCount();
    for (int i = 0; i < 100; ++i) {
        vst3::IPlugView* view = Attach(host);
        ASSERT_NE(view, nullptr) << "attach " << i;
        frame.Pump();
        Detach(view);
    }
    EXPECT_TRUE(WaitUntil([&] { return host.Children().empty(); })) << "no editor window stays";
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threads; }))
        << "no thread stays: " << ThreadCount() << " against " << threads;
    EXPECT_TRUE(frame.timers.empty() && frame.handlers.empty());
    EXPECT_EQ(frame.references, 1u) << "every reference on the frame was given back";
}
} // namespace
