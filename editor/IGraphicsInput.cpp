// The graphics core's input side: hit testing, mouse capture, gestures and keys.
#include "IControl.h"
#include "IGraphics.h"
#include "IPluginBase.h"

namespace {
// Gestures change control values that host threads set too, so they run under the plug-in's
// lock. The host's begin-edit and end-edit are sent outside it.
class GestureLock {
public:
    explicit GestureLock(IPluginBase* plugin) : lock(plugin ? &plugin->StateLock() : nullptr) {
        if (lock) lock->Enter();
    }
    ~GestureLock() {
        if (lock) lock->Leave();
    }
    GestureLock(const GestureLock&) = delete;
    GestureLock& operator=(const GestureLock&) = delete;

private:
    RecursiveLock* lock;
};
} // namespace

// Greyed and hidden controls are transparent to the mouse: the point falls through to what
// lies beneath, at the least the background.
int IGraphics::ControlAt(int x, int y) const {
    if (captureIndex >= 0) return captureIndex;
    for (int i = ControlCount() - 1; i >= 0; --i) {
        const IControl* control = Control(i);
        if (!control->IsGreyed() && !control->IsHidden() && control->Contains(x, y)) return i;
    }
    return -1;
}

void IGraphics::HandleMouseDown(int x, int y, const IMouseFlags& flags) {
    captureIndex = -1;
    lastMouseX = -1;
    lastMouseY = -1;
    int i = ControlAt(x, y);
    if (i < 0) return;
    captureIndex = i;
    lastMouseX = x;
    lastMouseY = y;
    IControl* control = Control(i);
    if (control->ParamIndex() >= 0 && plugin) plugin->HostEditBegin(control->ParamIndex());
    GestureLock hold(plugin);
    control->Press(x, y, flags);
}

void IGraphics::HandleMouseUp(int x, int y, const IMouseFlags& flags) {
    int i = ControlAt(x, y);
    captureIndex = -1;
    lastMouseX = -1;
    lastMouseY = -1;
    if (i < 0) return;
    IControl* control = Control(i);
    {
        GestureLock hold(plugin);
        control->Release(x, y, flags);
    }
    if (control->ParamIndex() >= 0 && plugin) plugin->HostEditEnd(control->ParamIndex());
}

void IGraphics::HandleMouseDrag(int x, int y, const IMouseFlags& flags) {
    if (captureIndex < 0) return;
    int dx = x - lastMouseX;
    int dy = y - lastMouseY;
    if (dx == 0 && dy == 0) return;
    lastMouseX = x;
    lastMouseY = y;
    GestureLock hold(plugin);
    Control(captureIndex)->Drag(x, y, dx, dy, flags);
}

void IGraphics::HandleDoubleClick(int x, int y, const IMouseFlags& flags) {
    captureIndex = -1;
    lastMouseX = -1;
    lastMouseY = -1;
    int i = ControlAt(x, y);
    if (i < 0) return;
    GestureLock hold(plugin);
    Control(i)->DoubleClick(x, y, flags);
}

void IGraphics::HandleMouseWheel(int x, int y, const IMouseFlags& flags, int notches) {
    int i = ControlAt(x, y);
    if (i < 0) return;
    GestureLock hold(plugin);
    Control(i)->Wheel(x, y, flags, notches);
}

// The background never takes keys: over it they go to the key catcher, if there is one.
bool IGraphics::HandleKeyDown(int x, int y, int key) {
    int i = ControlAt(x, y);
    IControl* target = i > 0 ? Control(i) : keyCatcher;
    if (!target) return false;
    GestureLock hold(plugin);
    return target->KeyPress(x, y, key);
}
