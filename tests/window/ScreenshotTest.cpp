// What the editor window shows equals what an in-process editor paints in the same state.
#include "EditedInstance.h"

#include "IGraphics.h"
#include "Kolvane.h"
#include "PngCodec.h"
#include "SysBitmap.h"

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
            image.Row(y)[x] = 0xff000000u | colours[static_cast<size_t>(y) * kEditorWidth + x];
    WritePng(image, (std::string(KOLVANE_ARTIFACT_DIR) + "/" + name).c_str());
}

size_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

} // namespace

TEST_F(EditorWindowTest, WindowShowsWhatAnInProcessEditorPaints) {
    struct State {
        const char* artifact;
        bool clickFilterSwitch; // turns the filter on, which ungreys its knobs
    };
    const State states[] = {{"editor-window-default.png", false},
                            {"editor-window-filter-on.png", true}};
    ReferenceEditor reference;
    EditedInstance& p = *plugin;
    for (const State& state : states) {
        if (state.clickFilterSwitch) {
            p.ClickAt(kFilterSwitch);
            reference.Click(kFilterSwitch.CenterX(), kFilterSwitch.CenterY());
        }
        std::vector<uint32_t> expected = reference.Colours();
        std::vector<uint32_t> shown;
        bool same = WaitUntil([&] {
            shown = Screenshot(session.Connection(), p.editor, kEditorWidth, kEditorHeight);
            return shown == expected;
        });
        WriteArtifact(shown, state.artifact);
        EXPECT_TRUE(same) << state.artifact << ": " << Differences(shown, expected)
                          << " pixels differ from the in-process painting";
    }
}
