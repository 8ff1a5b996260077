// One plug-in instance of the LV2 libraries: creation, the editor, ports in and gestures out.
#include "CoreInstance.h"

#include "IPluginBase.h"
#include "PluginInstance.h"
#include "PortValues.h"

CoreInstance::CoreInstance() : core(BuildPluginInstance(*this)) {
    core->Open();
}

CoreInstance::~CoreInstance() {
    CloseEditor();
}

void* CoreInstance::OpenEditor(void* parent) {
    // The editor serves its window from a thread of its own, whatever the host runs.
    return core->OpenEditor(parent, false);
}

void CoreInstance::CloseEditor() {
    core->CloseEditor();
}

void CoreInstance::EditorSize(int* width, int* height) {
    core->EditorSize(width, height);
}

void CoreInstance::ApplyPortValue(int index, float plain) {
    if (!std::isfinite(plain) || kolvane_lv2::RepeatsAsText(plain, core->ParamPlainValue(index)))
        return;
    core->SetParamPlain(index, plain);
}

bool CoreInstance::NextGesture(Gesture* gesture) {
    return gestures.Pop(gesture);
}

void CoreInstance::BeginEdit(int index) {
    Record(Gesture::kBegin, index, 0.0f);
}

void CoreInstance::Automate(int index, double) {
    // The port carries the plain value the parameter now holds.
    if (core) Record(Gesture::kValue, index, static_cast<float>(core->ParamPlainValue(index)));
}

void CoreInstance::EndEdit(int index) {
    Record(Gesture::kEnd, index, 0.0f);
}

void CoreInstance::Record(Gesture::Kind kind, int index, float plain) {
    if (!core || !core->Param(index)) return;
    Gesture gesture;
    gesture.kind = kind;
    gesture.param = index;
    gesture.plain = plain;
    gestures.Push(gesture);
}
