// The VST 2.4 wrapper of a plug-in instance: the AEffect, the host callback and its calls.
#pragma once

#include "IPluginBase.h"
#include "VstAbi.h"
#include "VstHostServices.h"

class IPluginVST : public IPluginBase {
public:
    // `host` is the VST 2.4 host's callback. A face of another format passes its own services
    // as `otherHost` instead (and a null callback): the instance then never calls a VST host.
    IPluginVST(const PluginIdentity& identity, audioMasterCallback host,
               IHostServices* otherHost = nullptr);
    // effClose, on the host main thread, without stateLock (the dispatcher drains the calls in
    // flight first); the product's members are gone already, the base's follow.
    ~IPluginVST() override;

    AEffect* Effect() { return &effect; }
    static IPluginVST* FromEffect(AEffect* effect);

    // Asks the host for its name and version once and keeps the answer in hostKind. First
    // called on effOpen (host main thread, stateLock held) through HostSpecificSetup, which
    // runs once per instance.
    int HostKind() override;
    void HostSpecificSetup() override;
    static int IdentifyHostByName(const char* productName);
    int HostVersion() const { return hostVersion; }

    // No caller in this product; with stateLock held, as the dispatcher reads editorRect.
    void EditorSizeChanged(int width, int height) override;
    // Construction thread, from the editor layout; the base body takes stateLock, then the
    // editor flag and rectangle are set (nothing reads them before construction ends).
    void AttachEditor(IGraphics* graphics) override;
    // No caller in this product; call it with stateLock held.
    void SetLatencySamples(int samples) override;

    // The dispatcher and the five callbacks installed in the AEffect: each translates its call
    // onto the core. The dispatcher runs each opcode under stateLock, except effSetChunk,
    // effGetParamDisplay, effEditOpen and effEditClose (the core takes the lock for what needs
    // it) and effClose (waits for calls in flight, then deletes without it). The process callbacks
    // and the parameter callbacks leave the lock to the core.
    static VstIntPtr VSTCALLBACK VSTDispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                               VstIntPtr value, void* ptr, float opt);
    static void VSTCALLBACK EntryProcessAccumulating(AEffect* effect, float** inputs,
                                                     float** outputs, VstInt32 frames);
    static void VSTCALLBACK EntryProcessReplacing(AEffect* effect, float** inputs, float** outputs,
                                                  VstInt32 frames);
    static void VSTCALLBACK EntryProcessDoubleReplacing(AEffect* effect, double** inputs,
                                                        double** outputs, VstInt32 frames);
    static void VSTCALLBACK EntrySetParameter(AEffect* effect, VstInt32 index, float value);
    static float VSTCALLBACK EntryGetParameter(AEffect* effect, VstInt32 index);

protected:
    VstIntPtr CallHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

private:
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    // effSetChunk, without stateLock: SetStateChunk takes it for the applying step.
    VstIntPtr SetChunk(VstInt32 index, VstIntPtr value, void* ptr);
    VstIntPtr DispatchProgram(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr);
    VstIntPtr DispatchParameterText(VstInt32 opcode, VstInt32 index, void* ptr);
    // effGetParamDisplay: the value is read under stateLock, the text is formatted without it.
    VstIntPtr ParamDisplay(VstInt32 index, void* ptr);
    VstIntPtr DispatchEditor(VstInt32 opcode, void* ptr);
    VstIntPtr DispatchIdentity(VstInt32 opcode, void* ptr);
    VstIntPtr StringToParameter(VstInt32 index, const char* text);
    VstIntPtr PinProperties(bool isInput, VstInt32 index, VstPinProperties* properties);
    VstIntPtr SetSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output);
    VstIntPtr CanDo(const char* text) const;
    VstIntPtr VendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr MidiKeyNameQuery(MidiKeyName* key);
    VstIntPtr ProcessEvents(const VstEvents* events);
    size_t ProgramNameBytes() const;

    VstHostServices vstHost;
    ERect editorRect = {};
    VstSpeakerArrangement inputArrangement = {};
    VstSpeakerArrangement outputArrangement = {};
    bool hostSetupDone = false;
    IStateChunk programChunk;
    IStateChunk bankChunk;
    AEffect effect = {};
};
