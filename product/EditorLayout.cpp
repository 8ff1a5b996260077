// The editor layout: one row per control, in list order, which is also the drawing order.
#include "EditorLayout.h"

#include "IBitmapControl.h"
#include "IFaderControl.h"
#include "IGraphics.h"
#include "IKnobMultiControl.h"
#include "IPluginBase.h"
#include "ISwitchControl.h"
#include "ParamId.h"

namespace {
// Turns constant tables of images and controls into a working editor. BuildEditor creates the
// graphics object, loads the background and then the strips, makes one control per row through
// MakeControl, files it under its parameter and attaches the result to the plug-in last. Image IDs
// double as indexes into the loaded strips, so the control table relies on the order of the image
// table.
constexpr int kEditorWidth = 896;
constexpr int kEditorHeight = 448;
constexpr int kFrameRate = 120;
constexpr double kKnobGearing = 4.0;
constexpr int kFaderTravel = 80;

// The module's "PNG" resources. Their numbers are the resource IDs compiled into the module
// (resources/img/kolvane.rc) and stay as they are.
enum ImageId {
    // The background is loaded on its own and has no row in kImages, so the strips start at the
    // next ID, 101.
    kImageBackground = 100,
    kImageKnobLeft = 101,
    kImageKnobMiddle = 102,
    kImageKnobRight = 103,
    kImageSlider = 104,
    kImageSliderTrack = 105,
    kImageWaveforms = 106,
    kImageSwitch = 107,
    kImageFmMode = 108,
};

struct ImageRow {
    ImageId id;
    const char* path;
    int frames;
};

// Loaded in this order after the background.
constexpr ImageRow kBackground = {kImageBackground, "resources/img/bg.png", 1};
// A switch image has one frame for each value of the parameters it shows: 6 for waveforms 0 to 5,
// 2 for the filter switch, and 3 for the FM mode and the voice mode, which share an image.
constexpr ImageRow kImages[] = {
    {kImageKnobLeft, "resources/img/knob left.png", 100},
    {kImageKnobMiddle, "resources/img/knob middle.png", 100},
    {kImageKnobRight, "resources/img/knob right.png", 100},
    {kImageSlider, "resources/img/slider.png", 1},
    {kImageSliderTrack, "resources/img/sliderbg.png", 1},
    {kImageWaveforms, "resources/img/waveforms.png", 6},
    {kImageSwitch, "resources/img/switch.png", 2},
    {kImageFmMode, "resources/img/fm.png", 3},
};
constexpr int kImageCount = sizeof(kImages) / sizeof(kImages[0]);

// A control's image ID minus the first is its row in kImages.
constexpr bool ImagesInIdOrder() {
    // Row 0 must hold 101 and row 7 must hold 108; kImageSwitch, 107, therefore belongs in row 6.
    for (int i = 0; i < kImageCount; ++i) {
        if (kImages[i].id != kImageKnobLeft + i) return false;
    }
    return true;
}
// Checked while compiling, because a moved row would still build and run but give controls the
// wrong picture.
static_assert(ImagesInIdOrder(), "kImages lists the image IDs 101 to 108 in order");

// The kind selects the class MakeControl creates and the ParamControls array that BuildEditor
// records the control in.
enum ControlKind { Switch, Knob, Track, Fader };

// A track row names the parameter of the fader that lies on it; the track itself is unbound.
struct ControlRow {
    ControlKind kind;
    ParamId param;
    // A fader row has an x that is 4 less and a y that is 4 more than its track row: the
    // oscillator mix fader at 362, 64 goes with the track at 366, 60. Move the two rows together.
    int x;
    int y;
    ImageId image;
};

// List positions 1 to 49; each track comes right before the fader that lies on it.
constexpr ControlRow kControls[] = {
    {Switch, kOsc1Waveform, 88, 40, kImageWaveforms},
    {Knob, kOsc1Coarse, 152, 40, kImageKnobMiddle},
    {Knob, kOsc1Fine, 216, 40, kImageKnobMiddle},
    {Knob, kOsc1Split, 280, 40, kImageKnobMiddle},
    {Switch, kOsc2Waveform, 88, 104, kImageWaveforms},
    {Knob, kOsc2Coarse, 152, 104, kImageKnobMiddle},
    {Knob, kOsc2Fine, 216, 104, kImageKnobMiddle},
    {Knob, kOsc2Split, 280, 104, kImageKnobMiddle},
    {Track, kOscMix, 366, 60, kImageSliderTrack},
    {Fader, kOscMix, 362, 64, kImageSlider},
    {Switch, kFmMode, 88, 168, kImageFmMode},
    {Knob, kFmCoarse, 152, 168, kImageKnobLeft},
    {Knob, kFmFine, 216, 168, kImageKnobMiddle},
    {Switch, kFilterEnabled, 88, 248, kImageSwitch},
    {Knob, kFilterCutoff, 152, 248, kImageKnobRight},
    {Knob, kFilterResonance, 216, 248, kImageKnobLeft},
    {Knob, kFilterKeyTracking, 280, 248, kImageKnobMiddle},
    {Track, kVolAttack, 486, 88, kImageSliderTrack},
    {Fader, kVolAttack, 482, 92, kImageSlider},
    {Track, kVolDecay, 518, 88, kImageSliderTrack},
    {Fader, kVolDecay, 514, 92, kImageSlider},
    {Track, kVolSustain, 550, 88, kImageSliderTrack},
    {Fader, kVolSustain, 546, 92, kImageSlider},
    {Track, kVolRelease, 582, 88, kImageSliderTrack},
    {Fader, kVolRelease, 578, 92, kImageSlider},
    {Track, kVolVelocity, 614, 88, kImageSliderTrack},
    {Fader, kVolVelocity, 610, 92, kImageSlider},
    {Track, kModAttack, 486, 226, kImageSliderTrack},
    {Fader, kModAttack, 482, 230, kImageSlider},
    {Track, kModDecay, 518, 226, kImageSliderTrack},
    {Fader, kModDecay, 514, 230, kImageSlider},
    {Track, kModSustain, 550, 226, kImageSliderTrack},
    {Fader, kModSustain, 546, 230, kImageSlider},
    {Track, kModRelease, 582, 226, kImageSliderTrack},
    {Fader, kModRelease, 578, 230, kImageSlider},
    {Track, kModVelocity, 614, 226, kImageSliderTrack},
    {Fader, kModVelocity, 610, 230, kImageSlider},
    {Knob, kVibratoAmount, 684, 54, kImageKnobMiddle},
    {Knob, kVibratoFrequency, 748, 54, kImageKnobLeft},
    {Knob, kVibratoDelay, 812, 54, kImageKnobLeft},
    {Knob, kVolToFm, 684, 202, kImageKnobMiddle},
    {Knob, kModToFm, 748, 202, kImageKnobMiddle},
    {Knob, kVibratoToFm, 812, 202, kImageKnobMiddle},
    {Knob, kVolToCutoff, 684, 266, kImageKnobMiddle},
    {Knob, kModToCutoff, 748, 266, kImageKnobMiddle},
    {Knob, kVibratoToCutoff, 812, 266, kImageKnobMiddle},
    {Switch, kVoiceMode, 24, 360, kImageFmMode},
    {Knob, kGlideSpeed, 88, 360, kImageKnobLeft},
    {Knob, kMasterVolume, 152, 360, kImageKnobLeft},
};

// Allocates the control for one row; the caller hands it to the graphics object. Only knobs use
// the gearing and only faders use the travel, so one constant sets it for all controls of that
// kind.
IControl* MakeControl(IPluginBase& plugin, const ControlRow& row, const IFilmstrip& strip) {
    switch (row.kind) {
    case Switch:
        return new ISwitchControl(&plugin, row.x, row.y, row.param, strip, BlendOver);
    case Knob:
        return new IKnobMultiControl(&plugin, row.x, row.y, row.param, strip, OrientVertical,
                                     kKnobGearing);
    case Track:
        // The row's parameter is not passed on here; it serves only to file the track beside its
        // fader.
        return new IBitmapControl(&plugin, row.x, row.y, strip);
    case Fader:
        return new IFaderControl(&plugin, row.x, row.y, kFaderTravel, row.param, strip,
                                 OrientVertical);
    }
    // Reached only for a kind outside the four enumerators, which no row in kControls has.
    return nullptr;
}
} // namespace

IGraphics* BuildEditor(IPluginBase& plugin, ParamControls* controls) {
    IGraphics* graphics = CreatePlatformGraphics(&plugin, kEditorWidth, kEditorHeight, kFrameRate);
    // Without a graphics object nothing is attached and `controls` is left as the caller passed
    // it.
    if (!graphics) return nullptr;
    graphics->AddBackground(
        graphics->LoadFilmstrip(kBackground.id, kBackground.path, kBackground.frames));
    IFilmstrip strips[kImageCount];
    for (int i = 0; i < kImageCount; ++i) {
        strips[i] = graphics->LoadFilmstrip(kImages[i].id, kImages[i].path, kImages[i].frames);
    }
    for (const ControlRow& row : kControls) {
        // Subtracting the first strip ID gives the index: kImageKnobMiddle, 102, minus 101 picks
        // strips[1].
        IControl* control = MakeControl(plugin, row, strips[row.image - kImageKnobLeft]);
        // Adding in table order puts a track beneath its fader, since list order is drawing order.
        graphics->AddControl(control);
        // A track and its fader name the same parameter, so they go into separate arrays; in a
        // single one the fader would overwrite the track, and dimming could no longer reach both.
        if (row.kind == Track)
            controls->track[row.param] = control;
        else
            controls->control[row.param] = control;
    }
    // Attached only after the loop, so the plug-in receives an editor whose controls are all added
    // and recorded.
    plugin.AttachEditor(graphics);
    return graphics;
}
