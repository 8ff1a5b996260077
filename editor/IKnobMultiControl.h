// A knob drawn as one frame of an image strip, the frame chosen by its value.
#pragma once

#include "IKnobControl.h"

class IKnobMultiControl : public IKnobControl {
public:
    IKnobMultiControl(IPluginBase* plugin, int x, int y, int paramIndex, const IFilmstrip& strip,
                      int orientation, double gearing);

    bool Paint(IGraphics* graphics) override;

    int FrameIndex() const { return filmstrip.FrameFor(Value()); }
    const IFilmstrip& Filmstrip() const { return filmstrip; }

private:
    IFilmstrip filmstrip;
};
