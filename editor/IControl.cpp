// The base control: value binding, clamping, dirty tracking, dimming and hit testing.
#include "IControl.h"

#include "IPluginBase.h"

#include <algorithm>

IControl::IControl(IPluginBase* owner, const IPixelRect& rect, int index, int method)
    : plugin(owner), bounds(rect), hitBounds(rect), paramIndex(index), blendMethod(method) {}

void IControl::DoubleClick(int, int, const IMouseFlags&) {
    if (defaultValue < 0.0) return;
    SetValue(defaultValue);
    MarkDirty(true);
}

void IControl::ReceivePluginValue(double v) {
    if (defaultValue < 0.0) {
        defaultValue = v;
        SetValue(v);
    }
    if (Value() == v) return;
    SetValue(v);
    // Raised before MarkDirty's dirty flag, so a paint running now cannot clear both.
    RaisePaintFlags(kPaintAgain);
    MarkDirty(false);
}

void IControl::ReceiveEnteredValue(double v) {
    if (Value() == v) return;
    SetValue(v);
    RaisePaintFlags(kPaintAgain);
    MarkDirty(true);
}

void IControl::SetHidden(bool h) {
    hidden = h;
    RaisePaintFlags(kPaintAgain);
    MarkDirty(false);
}

void IControl::SetGreyed(bool g) {
    // The dimming sets every flag on each run: only a change needs painting.
    if (IsGreyed() == g) return;
    greyed.store(g, std::memory_order_relaxed);
    blendWeight.store(g ? 0.25f : 1.0f, std::memory_order_relaxed);
    // Raised before MarkDirty's dirty flag, so a paint running now cannot clear both.
    RaisePaintFlags(kPaintAgain);
    MarkDirty(false);
}

bool IControl::Contains(int x, int y) const {
    return hitBounds.Contains(x, y);
}

void IControl::MarkDirty(bool notifyPlugin) {
    double v = Value();
    SetValue(clampLow > v ? clampLow : std::min(clampHigh, v));
    RaisePaintFlags(kDirty);
    if (notifyPlugin && plugin && paramIndex >= 0) plugin->SetParamFromEditor(paramIndex, Value());
}

void IControl::MarkClean() {
    unsigned flags = paintFlags.load(std::memory_order_relaxed);
    // dirty = paintAgain; paintAgain = false.
    while (!paintFlags.compare_exchange_weak(flags, flags >> 1, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
    }
}

bool IControl::NeedsPaint() const {
    return (paintFlags.load(std::memory_order_acquire) & kDirty) != 0;
}

IBlend IControl::Blend() const {
    return IBlend{blendMethod, blendWeight.load(std::memory_order_relaxed)};
}

void IControl::StepByWheel(const IMouseFlags& flags, int notches) {
    double step = flags.shift || flags.control ? 0.001 : 0.01;
    SetValue(Value() + notches * step);
    MarkDirty(true);
}

void IControl::RaisePaintFlags(unsigned flags) {
    // Release: a window thread that sees the flag also sees the value written before it.
    paintFlags.fetch_or(flags, std::memory_order_release);
}
