// Bitmap controls: bounds of one frame, painted with the frame their value selects.
#include "IBitmapControl.h"

#include "IGraphics.h"

namespace {
IPixelRect FrameBounds(int x, int y, const IFilmstrip& strip) {
    return IPixelRect{x, y, x + strip.FrameWidth(), y + strip.FrameHeight()};
}
} // namespace

// The bounds come from the strip argument because the base is constructed before the filmstrip
// member exists.
IBitmapControl::IBitmapControl(IPluginBase* owner, int x, int y, int index, const IFilmstrip& strip,
                               int blend)
    : IControl(owner, FrameBounds(x, y, strip), index, blend), filmstrip(strip) {}

// Index -1 keeps MarkDirty from setting any parameter.
IBitmapControl::IBitmapControl(IPluginBase* owner, int x, int y, const IFilmstrip& strip)
    : IBitmapControl(owner, x, y, -1, strip, BlendOver) {}

bool IBitmapControl::Paint(IGraphics* graphics) {
    int srcX = 0;
    int srcY = 0;
    filmstrip.FrameOrigin(FrameIndex(), &srcX, &srcY);
    // Carries the control's current weight, 0.25 while greyed, so dimming needs no separate
    // frames.
    IBlend blend = Blend();
    return graphics->BlitFrame(filmstrip, bounds, srcX, srcY, &blend);
}
