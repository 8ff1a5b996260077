// The editor layout: one row per control, in list order, which is also the drawing order.
#include "EditorLayout.h"

#include "IBitmapControl.h"
#include "IFaderControl.h"
#include "IGraphics.h"
#include "IKnobMultiControl.h"
#include "IPluginBase.h"
#include "ISwitchControl.h"

namespace {
constexpr int kEditorWidth = 896;
constexpr int kEditorHeight = 448;
constexpr int kFrameRate = 120;
constexpr double kKnobGearing = 4.0;
constexpr int kFaderTravel = 80;

struct ImageRow {
    int id;
    const char* path;
    int frames;
};

// Loaded in this order after the background. The IDs run from 101 to 108 in order, so a
// control's image ID minus the first is its row here.
constexpr ImageRow kBackground = {100, "resources/img/bg.png", 1};
constexpr ImageRow kImages[] = {
    {101, "resources/img/knob left.png", 100},  {102, "resources/img/knob middle.png", 100},
    {103, "resources/img/knob right.png", 100}, {104, "resources/img/slider.png", 1},
    {105, "resources/img/sliderbg.png", 1},     {106, "resources/img/waveforms.png", 6},
    {107, "resources/img/switch.png", 2},       {108, "resources/img/fm.png", 3},
};
constexpr int kFirstImageId = 101;
constexpr int kImageCount = sizeof(kImages) / sizeof(kImages[0]);

enum ControlKind { Switch, Knob, Track, Fader };

struct ControlRow {
    ControlKind kind;
    int param; // -1 for the unbound tracks
    int x;
    int y;
    int image;
};

// List positions 1 to 49; each track comes right before the fader that lies on it.
constexpr ControlRow kControls[] = {
    {Switch, 0, 88, 40, 106},   {Knob, 1, 152, 40, 102},    {Knob, 2, 216, 40, 102},
    {Knob, 3, 280, 40, 102},    {Switch, 4, 88, 104, 106},  {Knob, 5, 152, 104, 102},
    {Knob, 6, 216, 104, 102},   {Knob, 7, 280, 104, 102},   {Track, -1, 366, 60, 105},
    {Fader, 8, 362, 64, 104},   {Switch, 9, 88, 168, 108},  {Knob, 10, 152, 168, 101},
    {Knob, 11, 216, 168, 102},  {Switch, 12, 88, 248, 107}, {Knob, 13, 152, 248, 103},
    {Knob, 14, 216, 248, 101},  {Knob, 15, 280, 248, 102},  {Track, -1, 486, 88, 105},
    {Fader, 16, 482, 92, 104},  {Track, -1, 518, 88, 105},  {Fader, 17, 514, 92, 104},
    {Track, -1, 550, 88, 105},  {Fader, 18, 546, 92, 104},  {Track, -1, 582, 88, 105},
    {Fader, 19, 578, 92, 104},  {Track, -1, 614, 88, 105},  {Fader, 20, 610, 92, 104},
    {Track, -1, 486, 226, 105}, {Fader, 21, 482, 230, 104}, {Track, -1, 518, 226, 105},
    {Fader, 22, 514, 230, 104}, {Track, -1, 550, 226, 105}, {Fader, 23, 546, 230, 104},
    {Track, -1, 582, 226, 105}, {Fader, 24, 578, 230, 104}, {Track, -1, 614, 226, 105},
    {Fader, 25, 610, 230, 104}, {Knob, 26, 684, 54, 102},   {Knob, 27, 748, 54, 101},
    {Knob, 28, 812, 54, 101},   {Knob, 29, 684, 202, 102},  {Knob, 31, 748, 202, 102},
    {Knob, 33, 812, 202, 102},  {Knob, 30, 684, 266, 102},  {Knob, 32, 748, 266, 102},
    {Knob, 34, 812, 266, 102},  {Switch, 35, 24, 360, 108}, {Knob, 36, 88, 360, 101},
    {Knob, 37, 152, 360, 101},
};

IControl* MakeControl(IPluginBase& plugin, const ControlRow& row, const IFilmstrip& strip) {
    switch (row.kind) {
    case Switch:
        return new ISwitchControl(&plugin, row.x, row.y, row.param, strip, BlendOver);
    case Knob:
        return new IKnobMultiControl(&plugin, row.x, row.y, row.param, strip, OrientVertical,
                                     kKnobGearing);
    case Track:
        return new IBitmapControl(&plugin, row.x, row.y, strip);
    case Fader:
        return new IFaderControl(&plugin, row.x, row.y, kFaderTravel, row.param, strip,
                                 OrientVertical);
    }
    return nullptr;
}
} // namespace

IGraphics* BuildEditor(IPluginBase& plugin) {
    IGraphics* graphics = CreatePlatformGraphics(&plugin, kEditorWidth, kEditorHeight, kFrameRate);
    if (!graphics) return nullptr;
    graphics->AddBackground(
        graphics->LoadFilmstrip(kBackground.id, kBackground.path, kBackground.frames));
    IFilmstrip strips[kImageCount];
    for (int i = 0; i < kImageCount; ++i) {
        strips[i] = graphics->LoadFilmstrip(kImages[i].id, kImages[i].path, kImages[i].frames);
    }
    for (const ControlRow& row : kControls) {
        graphics->AddControl(MakeControl(plugin, row, strips[row.image - kFirstImageId]));
    }
    plugin.AttachEditor(graphics);
    return graphics;
}
