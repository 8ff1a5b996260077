// The LV2 faces' product instance: factory-built, AEffect-driven, its host calls answered here.
#include "ProductInstance.h"

#include "IGraphics.h"
#include "IPluginVST.h"
#include "PluginFactory.h"
#include "RecursiveLock.h"

#include <cmath>

namespace {
constexpr VstIntPtr kHostVstVersion = 2400;

RecursiveLock& CreationLock() {
    // Instances are built one at a time per library, as the VST face builds them.
    static RecursiveLock lock;
    return lock;
}

// The normalised value a VST 2.4 host would send for `plain`: the parameter's own mapping.
float NormalizedFromPlain(const IParameter& param, float plain) {
    IParameter mapped = param;
    mapped.SetClamped(plain);
    return static_cast<float>(mapped.NormalizedValue());
}
} // namespace

ProductInstance::ProductInstance() {
    {
        LockGuard hold(CreationLock());
        plugin = CreatePlugin(&ProductInstance::HostCallback);
    }
    effect = plugin->Effect();
    effect->user = this;
    Dispatch(effOpen);
}

ProductInstance::~ProductInstance() {
    CloseEditor();
    Dispatch(effClose);
}

VstIntPtr ProductInstance::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                    float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void* ProductInstance::OpenEditor(void* parent) {
    if (!Dispatch(effEditOpen, 0, 0, parent)) return nullptr;
    return plugin->Editor()->NativeWindow();
}

void ProductInstance::CloseEditor() {
    Dispatch(effEditClose);
}

void ProductInstance::EditorSize(int* width, int* height) {
    ERect* rect = nullptr;
    *width = *height = 0;
    if (!Dispatch(effEditGetRect, 0, 0, &rect) || !rect) return;
    *width = rect->right - rect->left;
    *height = rect->bottom - rect->top;
}

void ProductInstance::ApplyPortValue(int index, float plain) {
    const IParameter* param = plugin->Param(index);
    if (!param || !std::isfinite(plain)) return;
    LockGuard hold(plugin->StateLock());
    // The host echoing a value the editor or a restored state already set: keep the exact one.
    if (plain == static_cast<float>(param->Value())) return;
    effect->setParameter(effect, index, NormalizedFromPlain(*param, plain));
}

bool ProductInstance::NextGesture(Gesture* gesture) {
    return gestures.Pop(gesture);
}

void ProductInstance::RecordGesture(Gesture::Kind kind, int index) {
    const IParameter* param = plugin->Param(index);
    if (!param) return;
    Gesture gesture;
    gesture.kind = kind;
    gesture.param = index;
    // Automation comes inside the editor's edit with stateLock held, the value already stored;
    // begin and end come without the lock and carry no value.
    if (kind == Gesture::kValue) gesture.plain = static_cast<float>(param->Value());
    gestures.Push(gesture);
}

VstIntPtr VSTCALLBACK ProductInstance::HostCallback(AEffect* effect, VstInt32 opcode,
                                                    VstInt32 index, VstIntPtr, void*, float) {
    auto* self = effect ? static_cast<ProductInstance*>(effect->user) : nullptr;
    switch (opcode) {
    case audioMasterVersion:
        return kHostVstVersion;
    case audioMasterBeginEdit:
        if (self) self->RecordGesture(Gesture::kBegin, index);
        return 1;
    case audioMasterAutomate:
        if (self) self->RecordGesture(Gesture::kValue, index);
        return 1;
    case audioMasterEndEdit:
        if (self) self->RecordGesture(Gesture::kEnd, index);
        return 1;
    default: // no time info, no host name, no window resizing: the LV2 host does those
        return 0;
    }
}
