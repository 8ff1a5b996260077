// A switch: every press, with any button, advances it to its next state and wraps around.
#pragma once

#include "IBitmapControl.h"

class ISwitchControl : public IBitmapControl {
public:
    // One state per frame of `strip`.
    ISwitchControl(IPluginBase* plugin, int x, int y, int paramIndex, const IFilmstrip& strip,
                   int blendMethod);

    void Press(int x, int y, const IMouseFlags& flags) override;
    // The second click of a double click advances once more.
    void DoubleClick(int x, int y, const IMouseFlags& flags) override;
};
