// The turning behaviour shared by knobs: value from drag distance and wheel notches.
#pragma once

#include "IControl.h"

class IKnobControl : public IControl {
public:
    // Window thread: one control height of movement changes the value by 1 / gearing, ten
    // times less with shift or control; moving up (or right) raises it.
    void Drag(int x, int y, int dx, int dy, const IMouseFlags& flags) override;
    void Wheel(int x, int y, const IMouseFlags& flags, int notches) override;
    bool TakesWheel() const override { return true; }

protected:
    IKnobControl(IPluginBase* plugin, const IPixelRect& bounds, int paramIndex, int orientation,
                 double gearing);

    int orientation;
    double gearing;
};
