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
};
