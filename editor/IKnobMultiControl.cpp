// Filmstrip knobs: bounds of one frame, painted with the frame their value selects.
#include "IKnobMultiControl.h"

#include "IGraphics.h"

IKnobMultiControl::IKnobMultiControl(IPluginBase* owner, int x, int y, int index,
                                     const IFilmstrip& strip, int direction, double knobGearing)
    : IKnobControl(owner, IPixelRect{x, y, x + strip.FrameWidth(), y + strip.FrameHeight()}, index,
                   direction, knobGearing),
      filmstrip(strip) {}

bool IKnobMultiControl::Paint(IGraphics* graphics) {
    int srcX = 0;
    int srcY = 0;
    filmstrip.FrameOrigin(FrameIndex(), &srcX, &srcY);
    IBlend blend = Blend();
    return graphics->BlitFrame(filmstrip, bounds, srcX, srcY, &blend);
}
