// The window operations of the windowless editor object.
#include "HeadlessGraphics.h"

// PaintRegion returns this result, so true reports a finished paint although nothing was shown.
bool HeadlessGraphics::PresentRegion(const IPixelRect&) {
    return true;
}

void* HeadlessGraphics::OpenEditorWindow(void*) {
    return nullptr;
}

void HeadlessGraphics::CloseEditorWindow() {}

void* HeadlessGraphics::NativeWindow() const {
    return nullptr;
}

void HeadlessGraphics::SetHostRunsEvents(bool) {}

// -1 is never a valid descriptor on POSIX systems.
int HeadlessGraphics::EventDescriptor() const {
    return -1;
}

void HeadlessGraphics::RunHostEvents() {}
