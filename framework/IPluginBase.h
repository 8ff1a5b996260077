// The host-independent core of a plug-in instance: lock, parameters, programs, state, channels.
#pragma once

#include "IParameter.h"
#include "IPresetSlot.h"
#include "IStateChunk.h"
#include "RecursiveLock.h"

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
    virtual ~IPluginBase();
    IPluginBase(const IPluginBase&) = delete;
    IPluginBase& operator=(const IPluginBase&) = delete;

    // --- Hooks, in slot order. Unless said otherwise they run with stateLock held. ---

    // After the host sets sample rate or block size, or switches processing off. Takes the lock.
    virtual void ResetDsp();
    // After parameter `index`'s plain value changed, on whichever thread changed it. Takes the
    // lock.
    virtual void ParamChanged(int index);
    // Audio thread, lock held by the caller. The base copies inputs to outputs, zeroes the rest.
    virtual void RenderBlock(double** inputs, double** outputs, int frameCount);
    virtual void EditorOpened() {}
    virtual void EditorClosing() {}
    virtual void ActivationChanged(bool active);
    // Event delivery, lock held. The base passes the message on to the host.
    virtual void QueueMidi(const MidiMessage* message);
    virtual void HandleSysEx(const SysExMessage*) {}
    virtual bool MidiNoteName(int note, char* text);
    virtual bool SerializeParams(IStateChunk* chunk);
    virtual int32_t UnserializeParams(const IStateChunk* chunk, int32_t pos);
    virtual bool ParamsMatchValues(const double* values, int startIndex);
    virtual void EditorResized() {}
    virtual void HostIdentified() {}
    // Editor thread: stores a value from a control, automates it and runs ParamChanged.
    virtual void SetParamFromEditor(int index, double normalized);
    // Editor thread, no lock: the host-notification side of an editor gesture.
    virtual void HostEditBegin(int index) = 0;
    virtual void HostAutomate(int index, double normalized) = 0;
    virtual void HostEditEnd(int index) = 0;
    virtual void HostRefreshDisplay() = 0;
    virtual bool IsOfflineRendering() { return false; }
    virtual int HostSamplePosition() = 0;
    virtual double HostTempo() = 0;
    virtual void HostTimeSignature(int* numerator, int* denominator) = 0;
    virtual void HostTimeInfo(TimeInfo* info) = 0;
    virtual int HostKind() { return hostKind; }
    virtual int PluginApiKind() { return apiKind; }
    virtual void EditorSizeChanged(int width, int height) = 0;
    virtual void HostSpecificSetup() {}
    // Construction thread: binds the editor, shows every parameter in it, gives it a surface.
    virtual void AttachEditor(IGraphics* graphics);
    virtual void SetLatencySamples(int samples);
    virtual bool SendMidiToHost(const MidiMessage* message) = 0;
    virtual bool SendSysExToHost(const SysExMessage*) { return false; }
    virtual void RefreshControlsFromParams();
    virtual void ProgramsChanged() {}
    virtual void SetMaxBlockFrames(int frames);

    // --- Parameters ---
    int ParamCount() const { return static_cast<int>(params.size()); }
    // Null outside 0..count-1. Inline: the engine and the dimming read parameters often.
    IParameter* Param(int index) {
        return index >= 0 && index < ParamCount() ? &params[index] : nullptr;
    }
    const IParameter* Param(int index) const {
        return index >= 0 && index < ParamCount() ? &params[index] : nullptr;
    }
    // After every parameter may have changed (open, a program or chunk load), lock held. The
    // base runs ParamChanged for every index in order; a product may do that work at once.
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
    // request of the same kind. Both take stateLock themselves.
    int32_t GetStateChunk(bool isProgram, IStateChunk* buffer, void** data);
    // Copies and reads the host's bytes before taking stateLock, then applies them in one step
    // under it: called without the lock, it holds it only for that step, and no block is
    // rendered from a half-loaded bank. A bank load tells ParamChanged the values of the last
    // program it read and then those of the current program; what the programs read before
    // left in the parameters is overwritten by those two, so they are not played through it.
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
    // The applying half, lock held: names, flags and states in one step, then the parameters.
    void ApplyStagedBank(const StagedBank& bank);
    void LoadStagedValues(const StagedRecord& record);

    // Reads "%d-%d" tokens separated by single spaces into channelIOPairs and makes one
    // unconnected channel record per input and output up to the largest counts seen.
    void ParseChannelIO(const char* text);
};
