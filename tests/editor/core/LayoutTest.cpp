// The editor built by a new instance: its controls, their images, bounds and first frames.
#include "EditorFixture.h"
#include "IBitmapControl.h"
#include "IFaderControl.h"
#include "IKnobMultiControl.h"
#include "ISwitchControl.h"

#include <map>
#include <set>
#include <string>

namespace {
// Checks the editor that a new instance builds, control by control. The helpers sort a control by
// its dynamic type and fetch its strip and frame through the matching class, while the expected
// image comes from the control's position. The tests then compare counts, bindings, bounds, first
// frames and bitmap addresses, the last to show that images are shared. Positions follow creation
// order, so inserting a control shifts every number used here.
enum Kind { Background, Track, Switch, Knob, Fader };

// Background and tracks have no class of their own to test for, so the width tells them apart:
// only the background spans the full 896 px.
Kind KindOf(IControl& control) {
    if (dynamic_cast<ISwitchControl*>(&control)) return Switch;
    if (dynamic_cast<IKnobMultiControl*>(&control)) return Knob;
    if (dynamic_cast<IFaderControl*>(&control)) return Fader;
    return control.Bounds().Width() == 896 ? Background : Track;
}

// The returned reference belongs to the control and must not outlive it. The last cast throws for
// a control that has no strip of this kind.
const IFilmstrip& StripOf(IControl& control) {
    if (auto* knob = dynamic_cast<IKnobMultiControl*>(&control)) return knob->Filmstrip();
    if (auto* fader = dynamic_cast<IFaderControl*>(&control)) return fader->Filmstrip();
    return dynamic_cast<IBitmapControl&>(control).Filmstrip();
}

// The tests pass only switches and knobs here; a fader's state is read from its handle rectangle
// instead.
int FrameOf(IControl& control) {
    if (auto* knob = dynamic_cast<IKnobMultiControl*>(&control)) return knob->FrameIndex();
    return dynamic_cast<IBitmapControl&>(control).FrameIndex();
}

// The image each position shows: switches by their kind of state, knobs by their arc.
int ExpectedImage(int position, Kind kind) {
    static const std::set<int> leftArcKnobs = {12, 16, 39, 40, 48, 49};
    switch (kind) {
    case Background:
        return 100;
    case Track:
        return 105;
    case Fader:
        return 104;
    case Switch:
        // Positions 1 and 5 are the waveform switches and 14 is the filter switch; the FM switch
        // at 11 and the voice mode switch at 47 share image 108.
        return position == 1 || position == 5 ? 106 : position == 14 ? 107 : 108;
    case Knob:
        return leftArcKnobs.count(position) ? 101 : position == 15 ? 103 : 102;
    }
    return 0;
}

// Accepts the IDs 100 to 108 only, the index being id - 100 with no range check. The order of the
// paths must follow the IDs.
const char* ImagePath(int id) {
    static const char* const paths[] = {
        "resources/img/bg.png",          "resources/img/knob left.png",
        "resources/img/knob middle.png", "resources/img/knob right.png",
        "resources/img/slider.png",      "resources/img/sliderbg.png",
        "resources/img/waveforms.png",   "resources/img/switch.png",
        "resources/img/fm.png"};
    return paths[id - 100];
}
} // namespace

using LayoutTest = EditorFixture;

TEST_F(LayoutTest, FiftyControlsBindEveryParameterOnceInsideTheEditor) {
    IGraphics& editor = Editor();
    // Stops the test on a wrong count, before the fixed positions 40 and 49 are used below.
    ASSERT_EQ(editor.ControlCount(), 50)
        << "background, 5 switches, 22 knobs, 11 tracks, 11 faders";
    EXPECT_EQ(editor.Width(), 896) << "editor width";
    EXPECT_EQ(editor.Height(), 448) << "editor height";
    EXPECT_EQ(editor.FrameRate(), 120) << "repaint checks per second";
    const IPixelRect editorRect{0, 0, 896, 448};
    // A multiset keeps duplicates, so a parameter bound to two controls shows up as a count of 2.
    std::multiset<int> params;
    std::map<Kind, int> kinds;
    for (int i = 0; i < editor.ControlCount(); ++i) {
        IControl& control = ControlAt(i);
        const IPixelRect& b = control.Bounds();
        Kind kind = KindOf(control);
        ++kinds[kind];
        if (control.ParamIndex() >= 0) params.insert(control.ParamIndex());
        // Cutting with the editor leaves the size unchanged only if no part of the control sticks
        // out.
        EXPECT_EQ(b.Intersect(editorRect).Width(), b.Width()) << "control " << i << " lies inside";
        EXPECT_EQ(b.Intersect(editorRect).Height(), b.Height())
            << "control " << i << " lies inside";
        EXPECT_EQ(control.ParamIndex() < 0, kind == Background || kind == Track)
            << "control " << i << ": only the background and tracks are unbound";
        // Asks the editor for the same image again and compares addresses, so an equal but
        // separately decoded copy fails. The frame count 1 does not matter, as it belongs to the
        // strip and not to the bitmap.
        EXPECT_EQ(StripOf(control).bitmap,
                  editor.LoadFilmstrip(ExpectedImage(i, kind), ImagePath(ExpectedImage(i, kind)), 1)
                      .bitmap)
            << "control " << i << " shows image " << ExpectedImage(i, kind)
            << ", shared through the image cache";
    }
    EXPECT_EQ(kinds[Background], 1) << "one background";
    EXPECT_EQ(kinds[Switch], 5) << "five switches";
    EXPECT_EQ(kinds[Knob], 22) << "22 knobs";
    EXPECT_EQ(kinds[Track], 11) << "11 tracks";
    EXPECT_EQ(kinds[Fader], 11) << "11 faders";
    EXPECT_EQ(KindOf(ControlAt(0)), Background) << "the background is at index 0";
    for (int p = 0; p < 38; ++p)
        EXPECT_EQ(params.count(p), 1u) << "parameter " << p << " has one control";
    // Together with the loop this proves that exactly 0 to 37 are bound: 5 switches, 22 knobs and
    // 11 faders make 38.
    EXPECT_EQ(params.size(), 38u) << "no control is bound to anything else";
    EXPECT_EQ(ControlAt(40).Bounds().right, 876) << "the rightmost knobs end at x 876";
    EXPECT_EQ(ControlAt(49).Bounds().bottom, 424) << "the lowest controls end at y 424";
}

TEST_F(LayoutTest, EachTrackLiesUnderTheFaderCreatedRightAfterIt) {
    // Starts at 1 so that i - 1 is always a valid position.
    for (int i = 1; i < Editor().ControlCount(); ++i) {
        if (KindOf(ControlAt(i)) != Fader) continue;
        const IPixelRect& fader = ControlAt(i).Bounds();
        const IPixelRect& track = ControlAt(i - 1).Bounds();
        EXPECT_EQ(KindOf(ControlAt(i - 1)), Track)
            << "the track of fader " << i << " comes right before it";
        EXPECT_EQ(track.left, fader.left + 4)
            << "track " << i - 1 << " sits 4 px right of its fader";
        EXPECT_EQ(track.top, fader.top - 4) << "track " << i - 1 << " sits 4 px above its fader";
        EXPECT_EQ(fader.Height(), 80) << "fader " << i << " travels 80 px";
    }
}

TEST_F(LayoutTest, ControlsShowTheirDefaultsAfterAttaching) {
    struct Case {
        int position;
        int frame;
        const char* what;
    };
    // Both knobs at frame 50 stand in the middle of their range: 24 / 48 for the coarse tuning and
    // 0.25 / 0.5 for the volume.
    const Case cases[] = {
        {1, 2, "oscillator 1 waveform 2: falling sawtooth"},
        {5, 2, "oscillator 2 waveform 2: falling sawtooth"},
        {47, 2, "voice mode 2 (legato): two dots"},
        {11, 0, "FM mode off"},
        {14, 0, "filter off"},
        {15, 99, "cutoff at its maximum 8000: the last frame of the right-arc knob"},
        {2, 50, "oscillator 1 coarse 0 of -24..24: the middle frame"},
        {49, 50, "master volume 0.25 of 0..0.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameOf(ControlAt(c.position)), c.frame) << c.what;
        EXPECT_EQ(ControlAt(c.position).DefaultValue(), ControlAt(c.position).Value())
            << "the first value of control " << c.position << " became its default";
    }
    auto& mix = dynamic_cast<IFaderControl&>(ControlAt(10));
    EXPECT_EQ(mix.HandleRect(mix.Value()).top, mix.Bounds().top)
        << "the mix fader's handle is at the top at the default 1 (oscillator 1 only)";
    // The handle's top moves 72 of the fader's 80 px, which leaves 8 px for the handle itself.
    EXPECT_EQ(mix.HandleRect(0.0).top, mix.Bounds().top + 72)
        << "value 0 puts the handle 72 px lower";
}

TEST_F(LayoutTest, ModuleReportsItsEditorAndASecondInstanceSharesTheImages) {
    AEffect* effect = plugin->Effect();
    // The sum of the VST flags 0x1 (editor), 0x10 (replacing), 0x100 (synth) and 0x1000 (double
    // replacing); any further flag fails the test too.
    EXPECT_EQ(effect->flags, 0x1111) << "replacing, double replacing, synth, and an editor";
    ERect* rect = nullptr;
    // The plug-in writes the address of its own rectangle into the pointer, so the test does not
    // free it.
    effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
    ASSERT_NE(rect, nullptr) << "the editor rectangle is reported";
    EXPECT_EQ(std::to_string(rect->top) + "," + std::to_string(rect->left) + "," +
                  std::to_string(rect->bottom) + "," + std::to_string(rect->right),
              "0,0,448,896")
        << "top, left, bottom, right of the editor";

    // Built while the fixture's instance is still alive, so both editors hold their images at the
    // same time.
    Kolvane second(&RecordingHost::Callback);
    ASSERT_EQ(second.Editor()->ControlCount(), 50) << "the second instance has its own editor";
    for (int i = 0; i < 50; ++i) {
        EXPECT_NE(second.Editor()->Control(i), &ControlAt(i)) << "control " << i << " is its own";
        EXPECT_EQ(StripOf(*second.Editor()->Control(i)).bitmap, StripOf(ControlAt(i)).bitmap)
            << "control " << i << " draws the image decoded for the first instance";
    }
}
