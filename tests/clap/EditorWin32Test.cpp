// The editor through clap.gui on Windows: a child of the host's window, mouse messages reaching
// the host as gesture begin, values and end through flush or process, and a hundred openings
// that leave no window and no memory behind.
#include "ClapHost.h"
#include "HeapInUse.h"
#include "HostWindow.h"
#include "ParamId.h"

#include <gtest/gtest.h>

namespace {
// Sends mouse input to the editor's window and checks the events that come out, first with the
// plug-in inactive and then while it processes. The fixture gives each test its own module, host
// and parent window; Open runs create, set_parent and show in that order, and DragMasterVolume
// pumps messages until the gesture's end arrives. The editor lives on the messages the test pumps,
// so a step that waits for the editor has to pump.
constexpr int kEditorWidth = 896, kEditorHeight = 448;
constexpr int kMasterX = 152 + 32, kMasterY = 360 + 32; // the master volume knob, never greyed

class ClapEditorWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.Ready()) << module.Error();
        ASSERT_NE(host.Create(module), nullptr);
        gui = host.Extension<clap_plugin_gui>(CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);
    }

    // Gives the first child of the host's window, or null when one of the three calls is refused.
    // Nothing is pumped here, so the child has to exist by the time show returns.
    HWND Open() {
        clap_window parent = {};
        parent.api = CLAP_WINDOW_API_WIN32;
        parent.win32 = window.Handle();
        if (!gui->create(host.plugin, CLAP_WINDOW_API_WIN32, false) ||
            !gui->set_parent(host.plugin, &parent) || !gui->show(host.plugin))
            return nullptr;
        return GetWindow(window.Handle(), GW_CHILD);
    }

    std::vector<OutputEvent> DragMasterVolume(HWND editor, bool processing) {
        PostDrag(editor, {kMasterX, kMasterY}, {kMasterX, kMasterY + 32});
        OutputRecorder out;
        auto ended = [&] { return host.TakeEditorOutput(processing, &out); };
        // A failed wait is recorded and the events so far are still returned, for the caller's own
        // checks to judge.
        EXPECT_TRUE(PumpUntil(ended, 3000)) << "the drag's end reaches the host";
        return out.events;
    }

    // Destroyed from the last member up: the parent window, then the host with its plug-in, then
    // the module that holds the plug-in's code. The tests close the editor themselves before that.
    ClapModule module;
    ClapHost host;
    HostWindow window{40, 40, kEditorWidth, kEditorHeight};
    const clap_plugin_gui* gui = nullptr;
};

TEST_F(ClapEditorWin32, EmbedsAsAChildAndADragReachesTheHostAsOneGesture) {
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->get_preferred_api(host.plugin, &api, &floating));
    EXPECT_STREQ(api, CLAP_WINDOW_API_WIN32);
    EXPECT_FALSE(gui->is_api_supported(host.plugin, CLAP_WINDOW_API_X11, false));
    const HWND editor = Open();
    ASSERT_NE(editor, nullptr) << "the editor is a child of the host's window";
    // A client rectangle starts at 0, 0, so right and bottom are the width and height.
    RECT area = {};
    GetClientRect(editor, &area);
    EXPECT_EQ(area.right, kEditorWidth);
    EXPECT_EQ(area.bottom, kEditorHeight);
    EXPECT_TRUE(host.timers.empty()) << "the host's message loop serves the window";

    // The inactive pass has to come first: the second pass starts the host, and it stays started
    // until Stop after the loop.
    for (bool processing : {false, true}) {
        if (processing) {
            ASSERT_TRUE(host.Start());
            PumpFor(600); // a press of its own, not the second of a double click
        }
        // Read anew in each pass, so the second drag must go below what the first one left, not
        // just below the default.
        const double before = host.Value(kMasterVolume);
        const std::vector<OutputEvent> events = DragMasterVolume(editor, processing);
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
        for (size_t i = 1; i + 1 < events.size(); ++i)
            EXPECT_EQ(events[i].type, CLAP_EVENT_PARAM_VALUE) << "values in between";
        for (const OutputEvent& event : events)
            EXPECT_EQ(event.param, static_cast<clap_id>(kMasterVolume));
        // The value before the closing event is the last one sent; the size check above makes sure
        // it exists.
        EXPECT_EQ(host.Value(kMasterVolume), events[events.size() - 2].value);
        EXPECT_LT(host.Value(kMasterVolume), before) << "dragging down lowers the volume";
    }
    host.Stop();
    gui->destroy(host.plugin);
    // The handle was kept from Open and nothing is pumped after destroy, so the window must be
    // gone when destroy returns.
    EXPECT_FALSE(IsWindow(editor)) << "destroy closes the window";
    EXPECT_EQ(host.wrongThreadCalls, 0);
}

TEST_F(ClapEditorWin32, OpeningAndClosingAHundredTimesLeavesNothingBehind) {
    auto cycle = [&] {
        ASSERT_NE(Open(), nullptr);
        // Lets the new window handle its first messages before it is closed again.
        PumpFor(5);
        gui->destroy(host.plugin);
    };
    EXPECT_LT(HeapLeftBy(cycle, 100, "openings"), 16 * 1024)
        << "no memory stays behind per opening";
    // One look at the end is enough, since a child left by an earlier opening would still hang
    // under the parent.
    EXPECT_EQ(GetWindow(window.Handle(), GW_CHILD), nullptr) << "no window stays behind";
}
} // namespace
