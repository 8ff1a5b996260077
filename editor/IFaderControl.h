// A fader: a one-frame handle image that travels along a column; its whole column is live.
#pragma once

#include "IControl.h"

class IFaderControl : public IControl {
public:
    // Vertical: bounds (x, y, x + handle width, y + travel); value 1 puts the handle on top.
    IFaderControl(IPluginBase* plugin, int x, int y, int travel, int paramIndex,
                  const IFilmstrip& handle, int orientation);

    // Window thread. A right-button press leaves the fader alone; drags with either button
    // move the handle to the pointer.
    void Press(int x, int y, const IMouseFlags& flags) override;
    void Drag(int x, int y, int dx, int dy, const IMouseFlags& flags) override;
    void Wheel(int x, int y, const IMouseFlags& flags, int notches) override;
    bool TakesWheel() const override { return true; }
    bool Paint(IGraphics* graphics) override;

    // Window thread, stateLock held: centres the handle on the pointer and sends the value;
    // the clamp keeps it in [0, 1].
    virtual void MoveHandleTo(int x, int y);
    // Where the handle is drawn for value v.
    IPixelRect HandleRect(double v) const;

    const IFilmstrip& Filmstrip() const { return filmstrip; }

private:
    int Range() const { return travel - handleExtent; }

    int travel;
    int handleExtent;
    IFilmstrip filmstrip;
    int orientation;
};
