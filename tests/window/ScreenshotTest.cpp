// What the editor window shows equals what an in-process editor paints in the same state.
#include "EditedInstance.h"

#include "IGraphics.h"
#include "Kolvane.h"
#include "PngCodec.h"
#include "SysBitmap.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <filesystem>
#include <string>

#ifndef KOLVANE_ARTIFACT_DIR
#define KOLVANE_ARTIFACT_DIR "."
#endif

namespace {

// An instance of this process's own build, started as the host starts the module's.
class ReferenceEditor {
public:
    ReferenceEditor() : plugin(nullptr) {
        plugin.NotifyAllParamsChanged();
        Editor()->MarkAllControlsDirty();
        Repaint();
    }

    IGraphics* Editor() { return plugin.Editor(); }
    void Repaint() {
        IPixelRect region;
        if (Editor()->CollectDirtyRegion(&region)) Editor()->PaintRegion(region);
    }
    void Click(int x, int y) {
        IMouseFlags pressed;
        pressed.left = true;
        Editor()->HandleMouseDown(x, y, pressed);
        Editor()->HandleMouseUp(x, y, IMouseFlags());
        Repaint();
    }
    std::vector<uint32_t> Colours() {
        const SysBitmap* surface = Editor()->Surface();
        std::vector<uint32_t> colours;
        for (int y = 0; y < surface->Height(); ++y)
            for (int x = 0; x < surface->Width(); ++x)
                colours.push_back(surface->Row(y)[x] & 0xffffff);
        return colours;
    }

private:
    Kolvane plugin;
};

void WriteArtifact(const std::vector<uint32_t>& colours, const std::string& name) {
    std::filesystem::create_directories(KOLVANE_ARTIFACT_DIR);
    MemBitmap image(kEditorWidth, kEditorHeight);
    if (colours.size() != static_cast<size_t>(kEditorWidth) * kEditorHeight) return;
    for (int y = 0; y < kEditorHeight; ++y)
        for (int x = 0; x < kEditorWidth; ++x)
            image.Row(y)[x] = 0xff000000u | colours[static_cast<size_t>(y * kEditorWidth + x)];
    WritePng(image, (std::string(KOLVANE_ARTIFACT_DIR) + "/" + name).c_str());
}

// Pixels whose colour differs in the bits the window's visual keeps.
size_t Differences(const Screenshot& shown, const std::vector<uint32_t>& expected) {
    if (shown.colours.size() != expected.size()) return expected.size();
    size_t count = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        count += ((shown.colours[i] ^ expected[i]) & shown.significant) != 0;
    return count;
}

// Waits until `editor` shows `expected`, then writes what it shows as a PNG artifact.
void ExpectWindowShows(Display* display, Window editor, const std::vector<uint32_t>& expected,
                       const char* artifact) {
    Screenshot shown;
    bool same = WaitUntil([&] {
        shown = TakeScreenshot(display, editor, kEditorWidth, kEditorHeight);
        return Differences(shown, expected) == 0;
    });
    WriteArtifact(shown.colours, artifact);
    EXPECT_TRUE(same) << artifact << ": " << Differences(shown, expected)
                      << " pixels differ from the in-process painting";
}

} // namespace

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
