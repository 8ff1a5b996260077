// The in-process reference editor and the screenshot comparison of the window tests.
#include "WindowPicture.h"

#include "IGraphics.h"
#include "PngCodec.h"
#include "SysBitmap.h"

#include <filesystem>
#include <string>

#ifndef KOLVANE_ARTIFACT_DIR
#define KOLVANE_ARTIFACT_DIR "."
#endif

namespace {

// Puts the 0xRRGGBB colours into a bitmap and saves it in the artifact folder. The top byte
// arrives as zero, so each pixel gets 0xff there to come out opaque.
void WriteArtifact(const std::vector<uint32_t>& colours, const std::string& name) {
    std::filesystem::create_directories(KOLVANE_ARTIFACT_DIR);
    MemBitmap image(kEditorWidth, kEditorHeight);
    // An unreadable window gives an empty screenshot: without this return the loop would index
    // past its end. No PNG is written then.
    if (colours.size() != static_cast<size_t>(kEditorWidth) * kEditorHeight) return;
    for (int y = 0; y < kEditorHeight; ++y)
        for (int x = 0; x < kEditorWidth; ++x)
            image.Row(y)[x] = 0xff000000u | colours[static_cast<size_t>(y * kEditorWidth + x)];
    WritePng(image, (std::string(KOLVANE_ARTIFACT_DIR) + "/" + name).c_str());
}

} // namespace

ReferenceEditor::ReferenceEditor() : plugin(nullptr) {
    plugin.NotifyAllParamsChanged();
    Editor()->OpenSurface();
    Repaint();
}

void ReferenceEditor::Repaint() {
    IPixelRect region;
    // Nothing is painted when the editor reports no dirty region; the surface keeps its earlier
    // pixels.
    if (Editor()->CollectDirtyRegion(&region)) Editor()->PaintRegion(region);
}

void ReferenceEditor::SetParameter(int index, float value) {
    plugin.Effect()->setParameter(plugin.Effect(), index, value);
    Repaint();
}

void ReferenceEditor::Click(int x, int y) {
    IMouseFlags pressed;
    pressed.left = true;
    Editor()->HandleMouseDown(x, y, pressed);
    Editor()->HandleMouseUp(x, y, IMouseFlags());
    Repaint();
}

std::vector<uint32_t> ReferenceEditor::Colours() {
    const SysBitmap* surface = Editor()->Surface();
    std::vector<uint32_t> colours;
    // The top byte is masked off so that the values compare directly with a Screenshot's.
    for (int y = 0; y < surface->Height(); ++y)
        for (int x = 0; x < surface->Width(); ++x)
            colours.push_back(surface->Row(y)[x] & 0xffffff);
    return colours;
}

size_t Differences(const Screenshot& shown, const std::vector<uint32_t>& expected) {
    // Checked first, so an empty screenshot counts as wholly different instead of being indexed.
    if (shown.colours.size() != expected.size()) return expected.size();
    size_t count = 0;
    // With 0xf8fcf8 significant, 0x123456 and 0x103450 differ by 0x020006, which the mask clears:
    // the pixel counts as equal.
    for (size_t i = 0; i < expected.size(); ++i)
        count += ((shown.colours[i] ^ expected[i]) & shown.significant) != 0;
    return count;
}

bool WaitPlainly(const std::function<bool()>& condition) {
    return WaitUntil(condition);
}

void ExpectWindowShows(Display* display, Window editor, const std::vector<uint32_t>& expected,
                       const char* artifact, const Waiter& wait) {
    Screenshot shown;
    // The last screenshot taken outlives the wait, so on a timeout the artifact and the count
    // describe the same picture.
    bool same = wait([&] {
        shown = TakeScreenshot(display, editor, kEditorWidth, kEditorHeight);
        return Differences(shown, expected) == 0;
    });
    WriteArtifact(shown.colours, artifact);
    EXPECT_TRUE(same) << artifact << ": " << Differences(shown, expected)
                      << " pixels differ from the in-process painting";
}
