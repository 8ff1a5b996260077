// Knob gestures: relative drags scaled by the gearing, and the wheel step.
#include "IKnobControl.h"

IKnobControl::IKnobControl(IPluginBase* owner, const IPixelRect& rect, int index, int direction,
                           double knobGearing)
    : IControl(owner, rect, index, BlendOver), orientation(direction), gearing(knobGearing) {}

void IKnobControl::Drag(int, int, int dx, int dy, const IMouseFlags& flags) {
    double g = flags.shift || flags.control ? gearing * 10.0 : gearing;
    // Only the increments count, so the knob never jumps to the pointer.
    if (orientation == OrientVertical) {
        SetValue(Value() + dy / static_cast<double>(bounds.top - bounds.bottom) / g);
    } else {
        SetValue(Value() + dx / static_cast<double>(bounds.right - bounds.left) / g);
    }
    MarkDirty(true);
}

void IKnobControl::Wheel(int, int, const IMouseFlags& flags, int notches) {
    StepByWheel(flags, notches);
}
