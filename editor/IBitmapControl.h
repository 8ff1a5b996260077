// A control that shows one frame of an image strip chosen by its value: background, tracks.
#pragma once

#include "IControl.h"

class IBitmapControl : public IControl {
public:
    // Bound form: the frame follows parameter `paramIndex`.
    IBitmapControl(IPluginBase* plugin, int x, int y, int paramIndex, const IFilmstrip& strip,
                   int blendMethod);
    // Unbound form: a fixed image composed over what lies beneath.
    IBitmapControl(IPluginBase* plugin, int x, int y, const IFilmstrip& strip);

    bool Paint(IGraphics* graphics) override;

    int FrameIndex() const { return filmstrip.FrameFor(Value()); }
    const IFilmstrip& Filmstrip() const { return filmstrip; }

protected:
    IFilmstrip filmstrip;
};
