// The VST 3 view on Windows: attached by HWND as a child of a real host window at its fixed
// size, a drag of mouse messages reaching the host as beginEdit, performEdit and endEdit on its
// UI thread (idle, and while the audio thread processes), and a hundred attach and remove
// cycles that leave no window and no memory behind.
#include "EditChecks.h"
#include "HeapInUse.h"
#include "HostWindow.h"
#include "ParamId.h"
#include "Vst3TestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {
constexpr int kEditorWidth = 896, kEditorHeight = 448;
constexpr POINT kMasterKnob = {184, 392}; // the master volume knob, never dimmed

class Vst3EditorWin32 : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.Usable()) << module.Error();
        ASSERT_NE(window.Handle(), nullptr) << "the host's window is made";
    }

    // The view attached into the host's window, and the editor's window inside it.
    vst3::IPlugView* Attach(HWND* editor) {
        vst3::IPlugView* view = plugin.OpenView(window.Handle(), &frame);
        *editor = view ? GetWindow(window.Handle(), GW_CHILD) : nullptr;
        return view;
    }

    Vst3Module module;
    Vst3Instance plugin{module};
    HostFrame frame;
    HostWindow window{40, 40, kEditorWidth, kEditorHeight};
};

TEST_F(Vst3EditorWin32, TheViewIsAChildOfTheHostsWindowAtItsFixedSize) {
    vst3::IPlugView* view = plugin.controller->createView("editor");
    ASSERT_NE(view, nullptr) << "the plug-in has an editor";
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), vst3::kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), vst3::kResultFalse);
    EXPECT_EQ(view->attached(window.Handle(), "X11EmbedWindowID"), vst3::kResultFalse)
        << "no other platform's window";
    EXPECT_EQ(GetWindow(window.Handle(), GW_CHILD), nullptr) << "a refused attach opens nothing";
    view->release();

    HWND editor = nullptr;
    view = Attach(&editor);
    ASSERT_NE(view, nullptr) << "the view attaches into the host's window";
    ASSERT_NE(editor, nullptr) << "the editor's window is a child of the host's";
    EXPECT_EQ(GetParent(editor), window.Handle());
    EXPECT_TRUE(GetWindowLongA(editor, GWL_STYLE) & WS_CHILD) << "a child window, not a popup";
    RECT area = {};
    GetClientRect(editor, &area);
    EXPECT_EQ(area.right, kEditorWidth);
    EXPECT_EQ(area.bottom, kEditorHeight);
    vst3::ViewRect size = {};
    ASSERT_EQ(view->getSize(&size), vst3::kResultOk);
    EXPECT_EQ(size.right - size.left, kEditorWidth) << "the size the view reports is its window's";
    EXPECT_EQ(size.bottom - size.top, kEditorHeight);
    EXPECT_EQ(view->canResize(), vst3::kResultFalse) << "a fixed size";
    EXPECT_EQ(view->attached(window.Handle(), "HWND"), vst3::kResultFalse)
        << "a second attach is refused";
    EXPECT_TRUE(plugin.CloseView(view));
    EXPECT_FALSE(IsWindow(editor)) << "removed closes the editor's window";
    EXPECT_EQ(frame.references, 1u) << "the view gave back its references on the frame";
}

// A drag with the host idle, and with its audio thread processing the edits it passes on.
class Vst3EditorWin32Drag : public Vst3EditorWin32, public testing::WithParamInterface<bool> {};

TEST_P(Vst3EditorWin32Drag, ADragOnAKnobReachesTheHostAsBeginPerformEnd) {
    const std::unique_ptr<HostAudioThread> audio = AudioThreadIf(GetParam(), plugin);
    HWND editor = nullptr;
    vst3::IPlugView* view = Attach(&editor);
    ASSERT_NE(editor, nullptr);
    const double before = plugin.controller->getParamNormalized(kMasterVolume);
    PostDrag(editor, kMasterKnob, {kMasterKnob.x, kMasterKnob.y - 40});
    EXPECT_TRUE(PumpUntil([&] { return plugin.handler.EditEnded(kMasterVolume); }, 3000))
        << "the drag's endEdit reaches the host";
    ExpectOneRisingEdit(plugin, audio.get(), kMasterVolume, before, std::this_thread::get_id());
    EXPECT_TRUE(plugin.CloseView(view));
}

INSTANTIATE_TEST_SUITE_P(Host, Vst3EditorWin32Drag, testing::Values(false, true), HostActivity);

TEST_F(Vst3EditorWin32, AHundredAttachAndRemoveCyclesLeaveNoWindowAndNoMemory) {
    auto cycle = [&] {
        HWND editor = nullptr;
        vst3::IPlugView* view = Attach(&editor);
        ASSERT_NE(editor, nullptr) << "the view attaches";
        PumpFor(5);
        EXPECT_TRUE(plugin.CloseView(view));
    };
    EXPECT_LT(HeapLeftBy(cycle, 100, "attach and remove cycles"), 16 * 1024)
        << "no memory stays behind per cycle";
    EXPECT_EQ(GetWindow(window.Handle(), GW_CHILD), nullptr) << "no window stays behind";
    EXPECT_EQ(frame.references, 1u) << "every reference on the frame was given back";
}
} // namespace
