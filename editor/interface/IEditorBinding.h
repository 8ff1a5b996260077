// The operations by which a plug-in binds its editor: the framework's whole view of it.
#pragma once

// Pure and defined here alone, so the framework, which owns, feeds and deletes the editor,
// needs nothing of the editor library, not even its type information. IGraphics and the window
// layers implement it.
//
// Roles: the host main thread opens, closes and asks; the window thread runs the open window
// (win32: the thread that opened it; x11: the editor's own event thread, or the host main
// thread when the host runs the events); the audio thread never calls the editor.
class IEditorBinding {
public:
    virtual ~IEditorBinding() = default;

    // Called by the plug-in with stateLock held, on the thread that changed the parameter.
    // Shows a parameter's value in every control bound to it (plain values are normalised).
    virtual void SetControlsFromParam(int index, double value, bool isNormalized) = 0;

    // Host main thread, stateLock held or not. Opens the window inside the host's window
    // `parent` (an XID or an HWND) and returns its native handle; null when no window opened.
    // The drawing surface is made here, and every control is painted from its current value.
    // Opening while open replaces the window at the place and size the host gave the old one.
    virtual void* OpenEditorWindow(void* parent) = 0;
    // Host main thread, stateLock held or not (win32 also from its own WM_CLOSE on the window
    // thread). Returns once nothing runs the window any more; frees it and the surface, and a
    // gesture the closing cut off gets its end-edit. Controls and their values stay.
    virtual void CloseEditorWindow() = 0;
    // Host main thread: the open window's XID or HWND, null while closed.
    virtual void* NativeWindow() const = 0;
    // Any thread, no lock needed: the editor's fixed size in pixels.
    virtual void EditorSize(int* width, int* height) const = 0;

    // Host main thread, before OpenEditorWindow (it takes effect at the next open): true when
    // the host's own loop serves the window (a descriptor it watches and a timer it runs, on
    // its main thread), false (default) for the editor's own event thread. Win32 ignores it:
    // its messages always come through the host's loop.
    virtual void SetHostRunsEvents(bool hostRuns) = 0;
    // Host main thread: while open with the host's loop, the descriptor to watch for reading
    // (a new one at every open); else -1. It also turns readable when a repaint tick is due,
    // so watching it alone serves.
    virtual int EventDescriptor() const = 0;
    // Any thread, no lock needed: the repaint timer's period the host should run, in
    // milliseconds (trunc(1000 / frame rate)), never below 1.
    virtual int TimerMilliseconds() const = 0;
    // Host main thread, without stateLock, when the descriptor is readable or the timer fires
    // (either alone is enough): handles the pending events and paints if a tick is due. Input
    // takes stateLock only with a try: while another thread holds it, the event waits for a
    // later call, so this never blocks behind the audio thread. Does nothing while closed or
    // while the editor's own thread serves the window.
    virtual void RunHostEvents() = 0;
};
