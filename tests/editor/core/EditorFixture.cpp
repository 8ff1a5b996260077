// The recording host and the instance fixture of the editor tests.
#include "EditorFixture.h"

#include <algorithm>

bool operator==(const EditCall& a, const EditCall& b) {
    return a.opcode == b.opcode && a.index == b.index && a.value == b.value;
}

void PrintTo(const EditCall& call, std::ostream* out) {
    const char* name = call.opcode == audioMasterBeginEdit ? "begin"
                       : call.opcode == audioMasterEndEdit ? "end"
                                                           : "automate";
    *out << name << "(" << call.index;
    if (call.opcode == audioMasterAutomate) *out << ", " << call.value;
    *out << ")";
}

EditCall Begin(int index) {
    return EditCall{audioMasterBeginEdit, index, 0.0f};
}

EditCall Automate(int index, float value) {
    return EditCall{audioMasterAutomate, index, value};
}

EditCall End(int index) {
    return EditCall{audioMasterEndEdit, index, 0.0f};
}

VstIntPtr VSTCALLBACK RecordingHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                              VstIntPtr, void*, float opt) {
    auto* self = effect ? static_cast<RecordingHost*>(effect->user) : nullptr;
    bool edit = opcode == audioMasterBeginEdit || opcode == audioMasterAutomate ||
                opcode == audioMasterEndEdit;
    if (!self || !edit) return 0;
    std::lock_guard<std::mutex> hold(self->lock);
    self->calls.push_back(EditCall{opcode, index, opcode == audioMasterAutomate ? opt : 0.0f});
    return 0;
}

std::vector<EditCall> RecordingHost::Calls() {
    std::lock_guard<std::mutex> hold(lock);
    return calls;
}

void RecordingHost::Clear() {
    std::lock_guard<std::mutex> hold(lock);
    calls.clear();
}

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
    plugin.reset();
    plugin = std::make_unique<Kolvane>(&RecordingHost::Callback);
    AEffect* effect = plugin->Effect();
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
