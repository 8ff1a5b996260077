// Switch controls: one step of 1 / (states - 1) per press, back to 0 past the last state.
#include "ISwitchControl.h"

ISwitchControl::ISwitchControl(IPluginBase* owner, int x, int y, int index, const IFilmstrip& strip,
                               int blend)
    : IBitmapControl(owner, x, y, index, strip, blend) {}

void ISwitchControl::Press(int, int, const IMouseFlags&) {
    int states = filmstrip.frameCount;
    double step = states > 1 ? 1.0 / (states - 1) : 1.0;
    double next = Value() + step;
    // The tolerance keeps the last state reachable despite the rounding of repeated steps.
    SetValue(next > 1.001 ? 0.0 : next);
    MarkDirty(true);
}

void ISwitchControl::DoubleClick(int x, int y, const IMouseFlags& flags) {
    Press(x, y, flags);
}
