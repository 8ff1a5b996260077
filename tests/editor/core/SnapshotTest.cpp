// Headless snapshots of the whole editor, written to the build tree for a person to look at.
#include "EditorFixture.h"
#include "EditorSnapshot.h"
#include "FramePixels.h"
#include "IBitmapControl.h"
#include "IFaderControl.h"
#include "IKnobMultiControl.h"
#include "ParamId.h"
#include "PngCodec.h"
#include "SysBitmap.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {
// Paints the editor, writes it to PNG files and compares the painted surface with the images the
// controls hold. FrameStrip names the strip and frame a knob or switch should show, and Shows
// checks that frame within the control's bounds, blended over the background image. The tests
// change programs or parameters first, have the editor painted by a snapshot or a Tick, and only
// then look at pixels.
std::string SnapshotPath(const char* name) {
    return std::string(KOLVANE_SNAPSHOT_DIR) + "/" + name;
}

// The caller owns the decoded bitmap and has to check it for null before use.
std::unique_ptr<MemBitmap> ReadPng(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    return std::unique_ptr<MemBitmap>(DecodePng(bytes.data(), bytes.size()));
}

// Knobs and switches cover nothing but the background, so their pixels follow from two images.
const IFilmstrip* FrameStrip(IControl& control, int* frame) {
    if (auto* knob = dynamic_cast<IKnobMultiControl*>(&control)) {
        *frame = knob->FrameIndex();
        return &knob->Filmstrip();
    }
    auto* bitmap = dynamic_cast<IBitmapControl*>(&control);
    // A bitmap control without a parameter, or a control of another kind, gives null and leaves
    // *frame untouched; the loops over positions skip it.
    if (!bitmap || control.ParamIndex() < 0) return nullptr;
    *frame = bitmap->FrameIndex();
    return &bitmap->Filmstrip();
}
} // namespace

class SnapshotTest : public EditorFixture {
protected:
    const ImageBitmap& Surface() { return *Editor().Surface(); }
    // Position 0 holds the background; the reference cast throws if another kind of control sits
    // there.
    const ImageBitmap& Background() {
        return *dynamic_cast<IBitmapControl&>(ControlAt(0)).Filmstrip().bitmap;
    }
    // Only for positions where FrameStrip finds a strip, since its result is dereferenced
    // unchecked. The expected frame comes from the caller, so a test can state it independently of
    // the control's own FrameIndex.
    testing::AssertionResult Shows(int position, int frame) {
        IControl& control = ControlAt(position);
        int unused = 0;
        return ShowsFrame(Surface(), Background(), *FrameStrip(control, &unused), frame,
                          control.Bounds(), control.IsGreyed() ? 0.25f : 1.0f);
    }
};

TEST_F(SnapshotTest, ProgramsPaintEveryKnobAndSwitchWithItsFrameAndDimming) {
    struct Case {
        int program;
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {0, "Init", "editor-default.png"},
        {3, "Apex Twin", "editor-apex-twin.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        AEffect* effect = plugin->Effect();
        // There is no Tick in this test: the pixel checks below rely on WriteEditorSnapshot having
        // painted the new program.
        effect->dispatcher(effect, effSetProgram, 0, c.program, nullptr, 0.0f);
        char name[256] = {};
        effect->dispatcher(effect, effGetProgramName, 0, 0, name, 0.0f);
        ASSERT_NE(std::strstr(name, c.name), nullptr)
            << "program " << c.program << " is " << c.name;

        std::string path = SnapshotPath(c.file);
        ASSERT_TRUE(WriteEditorSnapshot(Editor(), path.c_str())) << "the snapshot is written";
        std::unique_ptr<MemBitmap> written = ReadPng(path);
        ASSERT_TRUE(written && written->Width() == 896 && written->Height() == 448)
            << "the file holds the whole 896 x 448 editor";
        // One row near the middle stands for the whole image: 896 pixels of 4 bytes each.
        EXPECT_EQ(std::memcmp(written->Row(200), Surface().Row(200), 896 * 4), 0)
            << "the file holds the painted surface";

        // Starts at 1 because position 0 is the background itself.
        for (int p = 1; p < 50; ++p) {
            int frame = 0;
            if (!FrameStrip(ControlAt(p), &frame)) continue;
            EXPECT_TRUE(Shows(p, frame)) << "position " << p;
        }
        auto& mix = dynamic_cast<IFaderControl&>(ControlAt(10));
        IPixelRect handle = mix.HandleRect(mix.Value());
        // Compared exactly, not within a unit: an opaque pixel, here column 12 of row 4 in the
        // handle, replaces whatever lies under it.
        EXPECT_EQ(Surface().Row(handle.top + 4)[handle.left + 12],
                  mix.Filmstrip().bitmap->Row(4)[12])
            << "the opaque middle of the mix fader's handle is drawn where its value puts it";
    }
}

TEST_F(SnapshotTest, DefaultFramesAndQuarterWeightOfADimmedKnob) {
    WriteEditorSnapshot(Editor(), SnapshotPath("editor-filter-off.png").c_str());
    ASSERT_TRUE(ControlAt(15).IsGreyed()) << "the filter is off by default";
    EXPECT_TRUE(Shows(15, 99)) << "the cutoff knob shows its last frame at a quarter weight";
    EXPECT_TRUE(Shows(47, 2)) << "the voice-mode switch shows two dots";
    EXPECT_TRUE(Shows(1, 2)) << "the oscillator 1 switch shows the falling sawtooth";
    const IPixelRect knob = ControlAt(15).Bounds();
    // The pixels are copied row by row because the next Tick repaints the same surface in place.
    std::vector<uint32_t> dimmed;
    for (int y = knob.top; y < knob.bottom; ++y)
        dimmed.insert(dimmed.end(), Surface().Row(y) + knob.left, Surface().Row(y) + knob.right);

    SetPlain(kFilterEnabled, 1);
    Tick();
    EXPECT_TRUE(Shows(15, 99)) << "with the filter on, the same frame at full weight";
    int differing = 0;
    for (int y = knob.top; y < knob.bottom; ++y) {
        // The copy is packed without gaps, so the pixel at column 3 of the knob's row 2 is entry 2
        // * width + 3.
        for (int x = knob.left; x < knob.right; ++x)
            differing += Surface().Row(y)[x] !=
                         dimmed[static_cast<size_t>((y - knob.top) * knob.Width() + x - knob.left)];
    }
    EXPECT_GT(differing, 1000) << "the dimmed knob looks unlike the undimmed one";
}

// Only an open editor holds a surface. What changes meanwhile waits in the controls, and a new
// surface paints it all: the values and the dimming they bring.
TEST_F(SnapshotTest, TheSurfaceComesAndGoesAndShowsWhatChangedWithoutIt) {
    // Only constructed, never opened by effOpen or OpenSurface, unlike the fixture's own instance.
    Kolvane fresh(&RecordingHost::Callback);
    EXPECT_EQ(fresh.Editor()->Surface(), nullptr) << "a new instance's editor holds no surface";

    Editor().CloseSurface();
    EXPECT_EQ(Editor().Surface(), nullptr) << "closing the surface frees it";
    // A tick with no surface has to pass harmlessly, before anything is changed.
    Tick();
    SetPlain(kFilterEnabled, 1);
    SetPlain(kFilterCutoff, 1000);
    const IPixelRect whole{0, 0, 896, 448};
    EXPECT_FALSE(Editor().PaintRegion(whole)) << "without a surface nothing is painted";
    // Null asks only whether something is dirty, without fetching the region.
    EXPECT_TRUE(Editor().CollectDirtyRegion(nullptr)) << "and the changed controls stay dirty";

    ASSERT_TRUE(Editor().OpenSurface()) << "a surface is made again";
    EXPECT_EQ(Surface().Width(), 896) << "at the editor's size";
    EXPECT_EQ(Surface().Height(), 448);
    IPixelRect dirty;
    // Asking for the region must not clear it: the Tick below collects it again and has to paint
    // all of it.
    ASSERT_TRUE(Editor().CollectDirtyRegion(&dirty));
    EXPECT_TRUE(dirty.left == 0 && dirty.top == 0 && dirty.right == 896 && dirty.bottom == 448)
        << "a new surface has the whole editor to paint";
    Tick();
    EXPECT_FALSE(ControlAt(15).IsGreyed()) << "the filter switched on ungreys the cutoff knob";
    for (int p = 1; p < 50; ++p) {
        int frame = 0;
        if (!FrameStrip(ControlAt(p), &frame)) continue;
        EXPECT_TRUE(Shows(p, frame)) << "position " << p << " shows its current value";
    }
}
