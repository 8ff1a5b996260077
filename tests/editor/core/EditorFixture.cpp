// The instance fixture of the editor tests and its mouse flags.
#include "EditorFixture.h"

#include <algorithm>

// Builds mouse flags and drives one opened plugin instance for the editor tests: parameters go in
// through the host's entry point, drags through the editor, and Tick paints what they left dirty.
IMouseFlags LeftButton() {
    IMouseFlags flags;
    flags.left = true;
    return flags;
}

IMouseFlags RightButton() {
    IMouseFlags flags;
    flags.right = true;
    return flags;
}

IMouseFlags WithShift(IMouseFlags flags) {
    flags.shift = true;
    return flags;
}

IMouseFlags WithControl(IMouseFlags flags) {
    flags.control = true;
    return flags;
}

EditorFixture::EditorFixture() {
    CreateInstance();
}

void EditorFixture::CreateInstance() {
    // Destroys the old instance before the new one is constructed, so the two never coexist.
    plugin.reset();
    plugin = std::make_unique<Kolvane>(&RecordingHost::Callback);
    AEffect* effect = plugin->Effect();
    // Set before effOpen, so the host pointer is in place for calls made while opening.
    effect->user = &host;
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    Editor().OpenSurface(); // the tests paint, as the thread of an open window would
    host.Clear();
}

void EditorFixture::SetPlain(int index, double plain) {
    double normalized = plugin->Param(index)->ToNormalized(plain);
    AEffect* effect = plugin->Effect();
    effect->setParameter(effect, index, static_cast<float>(normalized));
}

void EditorFixture::DragVertically(int x, int* y, int dy, int step, const IMouseFlags& flags) {
    // The last step is clamped to land on the target: dy -25 with step 10 moves by 10, 10 and 5.
    // `step` must be positive.
    int target = *y + dy;
    while (*y != target) {
        *y = dy < 0 ? std::max(*y - step, target) : std::min(*y + step, target);
        Editor().HandleMouseDrag(x, *y, flags);
    }
}

void EditorFixture::Tick() {
    IPixelRect region;
    if (Editor().CollectDirtyRegion(&region)) Editor().PaintRegion(region);
}
