// An editor object without a window, for tests and offline tools: it paints only its surface.
#pragma once

#include "IGraphics.h"

// Whoever paints opens the surface first (OpenSurface): no window ever does it here.
class HeadlessGraphics : public IGraphics {
public:
    using IGraphics::IGraphics;

    // Nothing to copy to: the painted surface is the result.
    bool PresentRegion(const IPixelRect& region) override;
    // There is no window to open; the host is told that no editor opened.
    void* OpenEditorWindow(void* parent) override;
    void CloseEditorWindow() override;
    void* NativeWindow() const override;
    // No window, so no events for any loop to run.
    void SetHostRunsEvents(bool hostRuns) override;
    int EventDescriptor() const override;
    void RunHostEvents() override;
};
