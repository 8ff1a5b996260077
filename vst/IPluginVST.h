// The VST 2.4 wrapper of a plug-in instance: the AEffect, the host callback and its calls.
#pragma once

#include "IPluginBase.h"
#include "VstAbi.h"

class IPluginVST : public IPluginBase {
public:
    IPluginVST(const PluginIdentity& identity, audioMasterCallback host);
    // effClose, on the host thread that sent it, without stateLock (the dispatcher drains the
    // calls in flight first); the product's members are gone already, the base's follow.
    ~IPluginVST() override;

    AEffect* Effect() { return &effect; }
    static IPluginVST* FromEffect(AEffect* effect);

    // Host notifications of editor gestures, each one host call. Begin-edit and end-edit come
    // from the window thread (on x11 with stateLock held, which its window layer takes with
    // TryEnter around each input event; on win32 without it); automate from
    // SetParamFromEditor on the window thread with stateLock held.
    void HostEditBegin(int index) override;
    void HostAutomate(int index, double normalized) override;
    void HostEditEnd(int index) override;
    // No caller in this product: one host call, from any thread, with or without stateLock.
    void HostRefreshDisplay() override;

    // Host queries; none is used by this product, they serve products built on the framework.
    // Each asks the host and takes no lock: any thread, with or without stateLock.
    bool IsOfflineRendering() override;
    int HostSamplePosition() override;
    double HostTempo() override;
    void HostTimeSignature(int* numerator, int* denominator) override;
    void HostTimeInfo(TimeInfo* info) override;

    // Asks the host for its name and version once and keeps the answer in hostKind. First
    // called on effOpen (host thread, stateLock held) through HostSpecificSetup, which runs
    // once per instance.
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
    // One host call each. SendMidiToHost runs from the base's QueueMidi: event delivery with
    // stateLock held; SendSysExToHost has no caller in this product.
    bool SendMidiToHost(const MidiMessage* message) override;
    bool SendSysExToHost(const SysExMessage* message) override;

    // The dispatcher and the five callbacks installed in the AEffect. The dispatcher runs each
    // opcode under stateLock, except effSetChunk (reads the bytes without it, takes it to apply
    // them) and effClose (waits for calls in flight, then deletes without it). The process
    // callbacks send audioMasterWantMidi first, without the lock, then enter it ahead of every
    // other waiting thread; setParameter and getParameter take it on their caller's thread.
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

    void SetSampleRate(float rate);
    // Every process call, first and without stateLock: audioMasterWantMidi when handling MIDI.
    void AskForMidi();
    bool PrepareBlock(VstInt32 frames, bool outputsPresent);
    void EnsureScratchFrames(int frames);
    void PrepareFloatBlock(float** inputs, float** outputs, VstInt32 frames);
    void AttachFloatInputs(float** inputs, VstInt32 frames);
    void RenderAndAccumulate(VstInt32 frames);
    void CastDoublesToFloats(VstInt32 frames);
    void RenderFloatBlock(float** inputs, float** outputs, VstInt32 frames, bool accumulate);

    ERect editorRect = {};
    audioMasterCallback hostCallback;
    VstSpeakerArrangement inputArrangement = {};
    VstSpeakerArrangement outputArrangement = {};
    bool hostSetupDone = false;
    IStateChunk programChunk;
    IStateChunk bankChunk;
    AEffect effect = {};
};
