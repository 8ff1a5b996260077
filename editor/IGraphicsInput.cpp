// The graphics core's input side: hit testing, mouse capture, gestures and keys.
#include "IControl.h"
#include "IGraphics.h"
#include "IPluginBase.h"

namespace {
// Gestures change control values that host threads set too, and set parameters, so each step
// runs under the plug-in's lock. The core sends the host's begin-edit and end-edit outside it.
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

void IGraphics::BeginEdit(int paramIndex) {
    EndEdit();
    if (paramIndex < 0 || !plugin) return;
    plugin->HostEditBegin(paramIndex);
    editParam = paramIndex;
}

void IGraphics::EndEdit() {
    if (editParam < 0) return;
    int ended = editParam;
    editParam = -1;
    if (plugin) plugin->HostEditEnd(ended);
}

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

// A press while another button still holds a gesture replaces that gesture and its edit.
void IGraphics::HandleMouseDown(int x, int y, const IMouseFlags& flags) {
    captureIndex = -1;
    lastMouseX = -1;
    lastMouseY = -1;
    EndEdit();
    int i = ControlAt(x, y);
    if (i < 0) return;
    captureIndex = i;
    lastMouseX = x;
    lastMouseY = y;
    IControl* control = Control(i);
    BeginEdit(control->ParamIndex());
    GestureLock hold(plugin);
    control->Press(x, y, flags);
}

// The release ends the edit its press or double click began; a release that follows no such
// press (the quick second click of the right or middle button) ends nothing.
void IGraphics::HandleMouseUp(int x, int y, const IMouseFlags& flags) {
    int i = ControlAt(x, y);
    captureIndex = -1;
    lastMouseX = -1;
    lastMouseY = -1;
    if (i >= 0) {
        GestureLock hold(plugin);
        Control(i)->Release(x, y, flags);
    }
    EndEdit();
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

// The second press of a double click opens an edit of its own around the reset, which its
// release ends; it captures nothing, so moving the pointer afterwards drags nothing.
void IGraphics::HandleDoubleClick(int x, int y, const IMouseFlags& flags) {
    captureIndex = -1;
    lastMouseX = -1;
    lastMouseY = -1;
    EndEdit();
    int i = ControlAt(x, y);
    if (i < 0) return;
    IControl* control = Control(i);
    BeginEdit(control->ParamIndex());
    GestureLock hold(plugin);
    control->DoubleClick(x, y, flags);
}

// A turn inside a gesture on the same parameter is framed by that gesture's edit already.
void IGraphics::HandleMouseWheel(int x, int y, const IMouseFlags& flags, int notches) {
    int i = ControlAt(x, y);
    if (i < 0) return;
    IControl* control = Control(i);
    int param = control->ParamIndex();
    bool framed = plugin && param >= 0 && param != editParam && control->TakesWheel();
    if (framed) plugin->HostEditBegin(param);
    {
        GestureLock hold(plugin);
        control->Wheel(x, y, flags, notches);
    }
    if (framed) plugin->HostEditEnd(param);
}

// The background never takes keys: over it they go to the key catcher, if there is one.
bool IGraphics::HandleKeyDown(int x, int y, int key) {
    int i = ControlAt(x, y);
    IControl* target = i > 0 ? Control(i) : keyCatcher;
    if (!target) return false;
    GestureLock hold(plugin);
    return target->KeyPress(x, y, key);
}

void IGraphics::EndGesture() {
    captureIndex = -1;
    lastMouseX = -1;
    lastMouseY = -1;
    EndEdit();
}
