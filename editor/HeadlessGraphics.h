// An editor object without a window, for tests and offline tools: it paints only its surface.
#pragma once

#include "IGraphics.h"

class HeadlessGraphics : public IGraphics {
public:
    using IGraphics::IGraphics;

    // Nothing to copy to: the painted surface is the result.
    bool PresentRegion(const IPixelRect& region) override;
    // There is no window to open; the host is told that no editor opened.
    void* OpenEditorWindow(void* parent) override;
    void CloseEditorWindow() override;
    void* NativeWindow() const override;
};
