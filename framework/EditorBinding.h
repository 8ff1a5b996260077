// The framework's one way to its editor: calls, and the deletion, go through the binding. Made
// through IGraphics they would need the editor library's type information in every program.
#pragma once

#include "IEditorBinding.h"
#include "IGraphics.h"

inline IEditorBinding* Binding(IGraphics* editor) {
    return editor;
}
