// The operations by which a plug-in binds its editor: the framework's whole view of it.
#pragma once

// Pure and defined here alone, so the framework, which owns, feeds and deletes the editor,
// needs nothing of the editor library, not even its type information. IGraphics implements it.
class IEditorBinding {
public:
    virtual ~IEditorBinding() = default;

    // Called by the plug-in with stateLock held, on the thread that changed the parameter.
    // Shows a parameter's value in every control bound to it (plain values are normalised).
    virtual void SetControlsFromParam(int index, double value, bool isNormalized) = 0;
    // Creates the width x height off-screen surface; called once by AttachEditor, on the
    // constructing thread with stateLock held.
    virtual void CreateSurface() = 0;

    // The window, host main thread.
    virtual void* OpenEditorWindow(void* parent) = 0; // null when no window opened
    virtual void CloseEditorWindow() = 0;
    virtual void* NativeWindow() const = 0; // XID / HWND, null while closed
    virtual void EditorSize(int* width, int* height) const = 0;
    // Before OpenEditorWindow: true when the host's own loop serves the window.
    virtual void SetHostRunsEvents(bool hostRuns) = 0;
    virtual int EventDescriptor() const = 0;
    virtual int TimerMilliseconds() const = 0;
    virtual void RunHostEvents() = 0;
};
