// The host-independent core of a plug-in instance: lock, parameters, programs, state, channels.
#pragma once

#include "IParameter.h"
#include "IPresetSlot.h"
#include "IStateChunk.h"
#include "RecursiveLock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct MidiMessage;
class IGraphics;

struct ChannelIOPair {
    int32_t inputs = 0;
    int32_t outputs = 0;
};

struct InputChannel {
    bool connected = false;
    double** pointerSlot = nullptr; // this channel's entry in inputPointers
    std::vector<double> scratch;
    char label[kParamTextSize] = {};
};

struct OutputChannel {
    bool connected = false;
    double** pointerSlot = nullptr; // this channel's entry in outputPointers
    float* hostBuffer = nullptr;    // the host's float output of the current block
    std::vector<double> scratch;
    char label[kParamTextSize] = {};
};

struct SysExMessage {
    int32_t offset = 0;
    int32_t size = 0;
    const uint8_t* data = nullptr; // owned by the host for the duration of the call
};

struct TimeInfo {
    double tempo = 0.0;
    double samplePosition = 0.0;
    double quarterNotePosition = 0.0;
    double barStart = 0.0;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    int32_t numerator = 0;
    int32_t denominator = 0;
    bool playing = false;
    bool looping = false;
};

constexpr int kIdentityTextSize = 128;
constexpr uint32_t kChunkMagic = 0x70666674; // "tffp" as stored little-endian
constexpr int32_t kChunkVersion = 0x00010000;

struct PluginIdentity {
    const char* effectName;
    const char* productName;
    const char* makerName;
    int32_t uniqueId;
    int32_t version;
    const char* channelIO; // "0-1 0-2": legal input-output pairs
    int paramCount;
    int presetCount;
    bool isInstrument;
    bool handlesMidi;
};

class IPluginBase {
public:
    explicit IPluginBase(const PluginIdentity& identity);
    // Deleted by the host's effClose on the thread that sent it, without stateLock: the
    // dispatcher waits for calls in flight and releases the lock first.
    virtual ~IPluginBase();
    IPluginBase(const IPluginBase&) = delete;
    IPluginBase& operator=(const IPluginBase&) = delete;

    // --- Hooks, in slot order ---
    // Each says who calls it, from which thread, and whether stateLock is held. A host thread is
    // any thread the host sends dispatcher or parameter calls from; the audio thread is the one
    // it calls processing on; the window thread runs the open editor's window (win32: the thread
    // that opened it; x11: the editor's own event thread, or the host's main thread when its
    // loop runs the editor's events). Construction runs under the module's creation lock,
    // before any host call.

    // Host thread, stateLock held (effSetSampleRate, effSetBlockSize, effMainsChanged off).
    // Takes the lock again itself, so it may also be called without it.
    virtual void ResetDsp();
    // After parameter `index`'s plain value changed, on the thread that changed it, stateLock
    // held: a host thread (parameter callback, text entry; effOpen, programs and chunks through
    // the base's NotifyAllParamsChanged) or the window thread (SetParamFromEditor). Takes the
    // lock again itself.
    virtual void ParamChanged(int index);
    // Audio thread, stateLock held by the process callback, which entered it ahead of every
    // other waiting thread after asking the host for MIDI without it. The base copies inputs to
    // outputs and zeroes the rest.
    virtual void RenderBlock(double** inputs, double** outputs, int frameCount);
    // Host thread, stateLock held: right after the window opened (effEditOpen) and right before
    // it closes (effEditClose).
    virtual void EditorOpened() {}
    virtual void EditorClosing() {}
    // Host thread, stateLock held (effMainsChanged). The base takes the lock again itself.
    virtual void ActivationChanged(bool active);
    // Event delivery (effProcessEvents, usually the audio thread), stateLock held. The base
    // passes the message on to the host, with the lock still held.
    virtual void QueueMidi(const MidiMessage* message);
    virtual void HandleSysEx(const SysExMessage*) {} // as QueueMidi
    // Host thread, stateLock held (effGetMidiKeyName).
    virtual bool MidiNoteName(int note, char* text);
    // Any thread; both take stateLock themselves. Called by the program operations and the
    // chunk requests, which already hold it, and during construction.
    virtual bool SerializeParams(IStateChunk* chunk);
    virtual int32_t UnserializeParams(const IStateChunk* chunk, int32_t pos);
    // No caller in this product; reads the parameters, so call it with stateLock held.
    virtual bool ParamsMatchValues(const double* values, int startIndex);
    // From EditorSizeChanged, on its caller's thread with stateLock held.
    virtual void EditorResized() {}
    // Host thread, stateLock held: once, when effOpen has identified the host.
    virtual void HostIdentified() {}
    // Window thread, during a gesture: takes stateLock itself, stores the value from a control,
    // automates it (the host is called with the lock held) and runs ParamChanged.
    virtual void SetParamFromEditor(int index, double normalized);
    // Window thread: the begin-edit and end-edit around a gesture. The graphics core sends them
    // outside its own hold of stateLock; the x11 window layer takes the lock (TryEnter, never
    // blocking) around each whole input event, so there they arrive with it held, and on win32
    // without it. They only call the host.
    virtual void HostEditBegin(int index) = 0;
    // From SetParamFromEditor: window thread, stateLock held (on x11 also the window layer's).
    virtual void HostAutomate(int index, double normalized) = 0;
    virtual void HostEditEnd(int index) = 0;
    // Host queries. No caller in this product; each only calls the host, so any thread may ask,
    // with or without stateLock.
    virtual void HostRefreshDisplay() = 0;
    virtual bool IsOfflineRendering() { return false; }
    virtual int HostSamplePosition() = 0;
    virtual double HostTempo() = 0;
    virtual void HostTimeSignature(int* numerator, int* denominator) = 0;
    virtual void HostTimeInfo(TimeInfo* info) = 0;
    // Host thread, stateLock held: effOpen asks it (through HostSpecificSetup) before anything
    // else; the answer is kept, so later calls from any thread only read it.
    virtual int HostKind() { return hostKind; }
    // Any thread, no lock needed: a constant.
    virtual int PluginApiKind() { return apiKind; }
    // Called by the editor when its size changes (no caller in this product), with stateLock
    // held: the editor rectangle it updates is read by the dispatcher.
    virtual void EditorSizeChanged(int width, int height) = 0;
    // Host thread, stateLock held: once, on effOpen, before the parameters are announced.
    virtual void HostSpecificSetup() {}
    // Construction thread, from the editor layout: takes stateLock itself and shows every
    // parameter in the editor (which makes its drawing surface only when its window opens).
    virtual void AttachEditor(IGraphics* graphics);
    // No caller in this product; call it with stateLock held.
    virtual void SetLatencySamples(int samples);
    // From QueueMidi: event delivery with stateLock held. Calls the host.
    virtual bool SendMidiToHost(const MidiMessage* message) = 0;
    // No caller in this product; calls the host, so any thread with or without stateLock.
    virtual bool SendSysExToHost(const SysExMessage*) { return false; }
    // Host thread, stateLock held: after a program was selected or a chunk loaded.
    virtual void RefreshControlsFromParams();
    // Host thread, stateLock held: after a program was renamed or selected.
    virtual void ProgramsChanged() {}
    // Host thread, stateLock held (effSetBlockSize).
    virtual void SetMaxBlockFrames(int frames);

    // --- Parameters ---
    int ParamCount() const { return static_cast<int>(params.size()); }
    // Null outside 0..count-1. Inline: the engine and the dimming read parameters often.
    IParameter* Param(int index) {
        return index >= 0 && index < ParamCount() ? &params[static_cast<size_t>(index)] : nullptr;
    }
    const IParameter* Param(int index) const {
        return index >= 0 && index < ParamCount() ? &params[static_cast<size_t>(index)] : nullptr;
    }
    // A hook: after every parameter may have changed, on the host thread of effOpen, a program
    // selection or a chunk load, stateLock held. The base runs ParamChanged for every index in
    // order; a product may do that work at once (Kolvane runs its dimming once).
    virtual void NotifyAllParamsChanged();

    // --- Programs ---
    int PresetCount() const { return static_cast<int>(presets.size()); }
    int FirstFreePresetSlot() const; // -1 when none
    void FillEmptyPresets(const char* name, int count);
    // pairs: one entry per parameter index given; values of integer kinds are whole numbers.
    struct PresetValue {
        int index;
        double value;
    };
    void DefinePreset(const char* name, int count, const PresetValue* pairs);
    bool SelectPreset(int index);
    const char* PresetName(int index) const; // "" outside 0..127
    void ModifyCurrentPreset(const char* name);
    const IPresetSlot* Preset(int index) const;
    int CurrentPreset() const { return currentPreset; }

    // --- State chunks ---
    static void WriteChunkHeader(IStateChunk* chunk);
    static int32_t ReadChunkHeader(const IStateChunk* chunk, int32_t* pos);
    bool SerializePresets(IStateChunk* chunk);
    int32_t UnserializePresets(const IStateChunk* chunk, int32_t pos);
    // buffer is the wrapper's programChunk or bankChunk; its bytes stay valid until the next
    // request of the same kind. Host thread (effGetChunk), stateLock held by the dispatcher.
    int32_t GetStateChunk(bool isProgram, IStateChunk* buffer, void** data);
    // Host thread (effSetChunk), without stateLock: copies the host's bytes and reads a bank
    // (its slot states built here too) before taking the lock, then applies them in one step
    // under it (a program chunk's values are read there): it holds the lock only for that step,
    // and no block is rendered from a half-loaded bank. A bank load tells the parameters' hooks
    // the values of the last program it read and then those of the current program; what the
    // programs read before left in the parameters is overwritten by those two, so they are not
    // played through it.
    int SetStateChunk(bool isProgram, IStateChunk* buffer, const void* bytes, int32_t count);

    // --- Channels ---
    bool LegalIO(int inputs, int outputs) const; // outputs < 0: any number
    void SetInputConnections(int start, int count, bool connected);
    void SetOutputConnections(int start, int count, bool connected);
    int InputCount() const { return static_cast<int>(inputChannels.size()); }
    int OutputCount() const { return static_cast<int>(outputChannels.size()); }

    IGraphics* Editor() const { return editor; }
    RecursiveLock& StateLock() { return stateLock; }

protected:
    std::vector<ChannelIOPair> channelIOPairs;
    RecursiveLock stateLock;
    char effectName[kIdentityTextSize] = {};
    char productName[kIdentityTextSize] = {};
    char makerName[kIdentityTextSize] = {};
    int32_t uniqueId = 0;
    int32_t version = 0;
    int32_t apiKind = 0;
    int32_t hostKind = -1;
    int32_t hostVersion = 0;
    bool usesStateChunks = false;
    bool isInstrument = true;
    bool handlesMidi = true;
    int32_t currentPreset = 0;
    double sampleRate = 44100.0;
    int32_t maxBlockFrames = 0;
    int32_t latencySamples = 0;
    int32_t tailSize = 0;
    IGraphics* editor = nullptr;
    std::vector<IParameter> params;
    std::vector<IPresetSlot> presets;
    std::vector<double*> inputPointers;
    std::vector<double*> outputPointers;
    std::vector<InputChannel> inputChannels;
    std::vector<OutputChannel> outputChannels;

private:
    struct StagedBank;
    struct StagedRecord;
    // The reading half of UnserializePresets, into staging: reads the bytes and the parameters'
    // ranges only, so it runs without the lock. Returns the position after the last record.
    int32_t StageBank(const IStateChunk& chunk, int32_t pos, StagedBank* bank) const;
    // The applying half, lock held: names, flags and states in one step (the states are swapped
    // in, the slots' old ones left in `bank`), then the parameters.
    void ApplyStagedBank(StagedBank& bank);
    void LoadStagedValues(const StagedRecord& record);

    // Reads "%d-%d" tokens separated by single spaces into channelIOPairs and makes one
    // unconnected channel record per input and output up to the largest counts seen.
    void ParseChannelIO(const char* text);
};
