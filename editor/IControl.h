// The base of every editor control: a normalised value, its parameter binding and paint state.
#pragma once

#include "IGraphicsTypes.h"

#include <atomic>

class IGraphics;
class IPluginBase;

// Values and flags are written under the plug-in's stateLock (host threads, gestures) and read
// and cleared by the window thread without it, so the shared fields are atomics.
class IControl {
public:
    IControl(IPluginBase* plugin, const IPixelRect& bounds, int paramIndex, int blendMethod);
    virtual ~IControl() = default;
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    // --- Gestures: window thread, stateLock held by the graphics core for each call ---
    virtual void Press(int, int, const IMouseFlags&) {}
    virtual void Release(int, int, const IMouseFlags&) {}
    virtual void Drag(int, int, int, int, const IMouseFlags&) {}
    // Restores the value the control was first given, when it has one.
    virtual void DoubleClick(int x, int y, const IMouseFlags& flags);
    virtual void Wheel(int, int, const IMouseFlags&, int) {}
    virtual bool KeyPress(int, int, int) { return false; }
    // Hooks of the framework's control interface that this editor never calls: it has no
    // hover behaviour and no typed value entry.
    virtual void Hover(int, int, const IMouseFlags&) {}
    virtual void HoverEnd() {}

    // Window thread: composes the control onto the surface through graphics->BlitFrame.
    virtual bool Paint(IGraphics* graphics) = 0;

    // Host threads with stateLock held: a normalised value from the plug-in. The first one
    // becomes the double-click default; nothing is sent back.
    virtual void ReceivePluginValue(double v);
    virtual void ReceiveEnteredValue(double v);
    virtual void ReceiveEnteredText(const char*) {}
    // Window thread: a hidden control is neither painted nor hit; its area is repainted.
    virtual void SetHidden(bool h);
    // Called by the control dimming with stateLock held: drawn at quarter weight, not hit. A
    // call that leaves the flag as it was marks nothing for painting.
    virtual void SetGreyed(bool g);
    virtual bool Contains(int x, int y) const;
    // Clamps the value and marks the control for painting; with notifyPlugin the bound
    // parameter is set from it (every call, changed or not).
    virtual void MarkDirty(bool notifyPlugin);
    // Window thread, after each paint: a pending second paint becomes the dirty flag.
    virtual void MarkClean();
    virtual bool NeedsPaint() const;
    // True when Wheel sends a value (knobs, faders): the core frames a turn with begin and
    // end edit, so a control that ignores the wheel never makes the host see an empty edit.
    virtual bool TakesWheel() const { return false; }

    // --- Queries ---
    const IPixelRect& Bounds() const { return bounds; }
    const IPixelRect& HitBounds() const { return hitBounds; }
    int ParamIndex() const { return paramIndex; }
    double Value() const { return value.load(std::memory_order_relaxed); }
    double DefaultValue() const { return defaultValue; }
    bool IsHidden() const { return hidden; }
    bool IsGreyed() const { return greyed.load(std::memory_order_relaxed); }
    IBlend Blend() const;

protected:
    void SetValue(double v) { value.store(v, std::memory_order_relaxed); }
    // The wheel step of knobs and faders: 0.01 per notch, 0.001 with shift or control.
    void StepByWheel(const IMouseFlags& flags, int notches);

    IPluginBase* plugin;
    IPixelRect bounds;
    IPixelRect hitBounds;
    int paramIndex;

private:
    // dirty and paintAgain share one word so that MarkClean moves one into the other in a
    // single step, and a flag set by a host thread meanwhile is never lost.
    static constexpr unsigned kDirty = 1;
    static constexpr unsigned kPaintAgain = 2;
    void RaisePaintFlags(unsigned flags);

    std::atomic<double> value{0.0};
    double defaultValue = -1.0;
    double clampLow = 0.0;
    double clampHigh = 1.0;
    std::atomic<unsigned> paintFlags{kDirty};
    bool hidden = false;
    std::atomic<bool> greyed{false};
    int blendMethod;
    std::atomic<float> blendWeight{1.0f};
};
