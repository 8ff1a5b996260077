// Faders: handle placement from the value, and the value from a pointer position.
#include "IFaderControl.h"

#include "IGraphics.h"

#include <algorithm>

namespace {
IPixelRect FaderBounds(int x, int y, int travel, const IFilmstrip& handle, int orientation) {
    if (orientation == OrientVertical) return IPixelRect{x, y, x + handle.width, y + travel};
    return IPixelRect{x, y, x + travel, y + handle.height};
}
} // namespace

IFaderControl::IFaderControl(IPluginBase* owner, int x, int y, int travelPixels, int index,
                             const IFilmstrip& handle, int direction)
    : IControl(owner, FaderBounds(x, y, travelPixels, handle, direction), index, BlendOver),
      travel(travelPixels),
      handleExtent(direction == OrientVertical ? handle.height : handle.width), filmstrip(handle),
      orientation(direction) {}

void IFaderControl::Press(int x, int y, const IMouseFlags& flags) {
    if (flags.right) return;
    MoveHandleTo(x, y);
}

void IFaderControl::Drag(int x, int y, int, int, const IMouseFlags&) {
    MoveHandleTo(x, y);
}

void IFaderControl::Wheel(int, int, const IMouseFlags& flags, int notches) {
    StepByWheel(flags, notches);
}

bool IFaderControl::Paint(IGraphics* graphics) {
    IBlend blend = Blend();
    return graphics->BlitFrame(filmstrip, HandleRect(Value()), 0, 0, &blend);
}

void IFaderControl::MoveHandleTo(int x, int y) {
    int half = handleExtent / 2;
    if (orientation == OrientVertical) {
        SetValue(1.0 - static_cast<double>(y - bounds.top - half) / Range());
    } else {
        SetValue(static_cast<double>(x - bounds.left - half) / Range());
    }
    MarkDirty(true);
}

// A host value outside [0, 1] is drawn at the nearer end: a handle outside the fader's column
// would leave pixels that no later repaint of the fader covers.
IPixelRect IFaderControl::HandleRect(double v) const {
    v = v > 0.0 ? std::min(v, 1.0) : 0.0;
    if (orientation == OrientVertical) {
        int top = bounds.top + static_cast<int>((1.0 - v) * Range());
        return IPixelRect{bounds.left, top, bounds.left + filmstrip.width, top + filmstrip.height};
    }
    int left = bounds.left + static_cast<int>(v * Range());
    return IPixelRect{left, bounds.top, left + filmstrip.width, bounds.top + filmstrip.height};
}
