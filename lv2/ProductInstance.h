// One product instance as the LV2 faces drive it: built through the product factory and
// spoken to through its AEffect, with this object answering as its VST 2.4 host.
#pragma once

#include "GestureQueue.h"
#include "ProductAccess.h"
#include "VstAbi.h"

class IPluginVST;

class ProductInstance final : public ProductAccess {
public:
    // Builds and opens the instance (effOpen). Throws std::bad_alloc when memory is short.
    ProductInstance();
    ~ProductInstance(); // closes the editor, then effClose
    ProductInstance(const ProductInstance&) = delete;
    ProductInstance& operator=(const ProductInstance&) = delete;

    AEffect* Effect() const { return effect; }
    IPluginVST& Plugin() const { return *plugin; }
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

    void* OpenEditor(void* parent) override;
    void CloseEditor() override;
    void EditorSize(int* width, int* height) override;
    // Any thread. A value equal to the parameter's own (to float precision) changes nothing;
    // any other becomes setParameter with the value normalised by the parameter's mapping.
    void ApplyPortValue(int index, float plain) override;
    bool NextGesture(Gesture* gesture) override;

private:
    // The product's calls on its host: answered at once, without locks or allocation, since
    // the audio thread makes some of them (audioMasterWantMidi on every block).
    static VstIntPtr VSTCALLBACK HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                              VstIntPtr value, void* ptr, float opt);
    void RecordGesture(Gesture::Kind kind, int index);

    IPluginVST* plugin = nullptr;
    AEffect* effect = nullptr;
    GestureQueue gestures;
};
