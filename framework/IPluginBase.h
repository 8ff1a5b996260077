// The host-independent core of a plug-in instance: lock, parameters, programs, state, channels.
#pragma once

#include "IHostServices.h"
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
// Far beyond any whole state the core writes (about 50 KB): a face reading a host's stream
// refuses one that goes on past it rather than read until memory runs out.
constexpr int32_t kLargestStateBytes = 16 << 20;
// The longest block a host may announce: about 24 seconds at 44.1 kHz, 16 MB of scratch. A
// larger count is a garbled one, which would have the core allocate and zero gigabytes.
constexpr int kMaxBlockFrames = 1 << 20;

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
    // `services` answer the instance's calls on its host (it must outlive the instance); null: a
    // host that offers nothing.
    IPluginBase(const PluginIdentity& identity, IHostServices* services = nullptr);
    // Deleted by its face on the host main thread, without stateLock, once no other call is in
    // flight.
    virtual ~IPluginBase();
    IPluginBase(const IPluginBase&) = delete;
    IPluginBase& operator=(const IPluginBase&) = delete;

    // ===== The core: what every face calls =====
    // Thread roles: the host main thread (instantiation, activation, state, programs, texts, the
    // editor's opening and closing), the audio thread (processing, and the MIDI and parameter
    // changes of a block) and the window thread (the open editor's input: on win32 the thread
    // that opened it; on x11 the editor's own event thread, or the host main thread when the
    // host's loop runs the editor's events). Each operation takes stateLock itself for as long
    // as it touches the instance; a face never holds the lock around one. Each runs in the
    // plug-in's own floating-point mode (FloatMode.h).

    // --- Lifecycle, host main thread ---
    // Once, before anything else: announces every parameter to the engine.
    void Open();
    // The host's sample rate; false, keeping the previous one, for a rate below 1000 Hz or not
    // finite (the engine's fastest smoothing would overshoot). Resets the time step.
    bool SetSampleRate(double rate);
    // The longest block the host will process; a longer one still renders whole.
    void SetMaxBlock(int frames);
    // Processing switched on or off (off also resets the time step), as a VST 2.4 host does.
    void SetActive(bool active);
    // A fresh sound state: every voice silent, the MIDI queue empty; parameters, programs and
    // the time step stay. Host main thread while not processing, or the audio thread.
    void ResetSound();

    // --- Processing, audio thread ---
    // Each asks the host for MIDI first (IHostServices::WantMidi, without the lock), takes the
    // lock's audio entry, queues `midi` (offsets within this block) and renders `frames`
    // samples into the host's buffers; accumulate adds to them instead. A malformed call (no
    // frames, a missing buffer the connected channels need) renders nothing.
    void ProcessFloat(float** inputs, float** outputs, int frames, const MidiMessage* midi,
                      int midiCount, bool accumulate);
    void ProcessDouble(double** inputs, double** outputs, int frames, const MidiMessage* midi,
                       int midiCount);
    // Messages for the next process call, in order; what a block brings beyond a queue's
    // storage is kept too.
    void QueueMidiMessages(const MidiMessage* messages, int count);
    // Ends every note of key `note` (0..127; negative: every key) at once, without a release,
    // as a host's choke. Audio thread, between process calls: the next one starts without it.
    void ChokeNote(int note);
    // Audio thread, first in a call whose parameter changes a face applies before its first
    // process call: from then on the thread's entries go ahead of other threads'.
    void MarkAudioThread() { stateLock.MarkAudioThread(); }

    // --- Parameters, any thread ---
    // Each clamps and stores the value, shows it in the editor and runs ParamChanged; the host
    // hears no automation of it. False, changing nothing, for an unknown index or a value that
    // is not finite. A plain value of a stepped parameter goes to its nearest step.
    bool SetParamNormalized(int index, double normalized);
    bool SetParamPlain(int index, double plain);
    // A host's text entry: a display text or a leading number, clamped (not stepped).
    bool SetParamFromText(int index, const char* text);
    double ParamPlainValue(int index);      // 0 for an unknown index
    double ParamNormalizedValue(int index); // 0 for an unknown index
    // What a host shows for `plain` (at most kParamTextSize bytes, terminated); false for an
    // unknown index.
    bool FormatParam(int index, double plain, char* text) const;
    // The plain value a host's text stands for; false when it stands for none.
    bool ParseParam(int index, const char* text, double* plain) const;

    // --- Programs, host main thread ---
    // As a host's program change: the current program keeps its edits, then `index`'s values
    // load. False outside 0..count-1, where the program stays.
    bool SelectProgram(int index);
    // Renames the current program, which also takes the current values.
    void RenameCurrentProgram(const char* name);
    // Copies program `index`'s name (kPresetNameSize bytes); false outside 0..count-1.
    bool CopyProgramName(int index, char* name);
    // The current program, read under stateLock: a block's program change may move it.
    int CurrentProgram();

    // --- State, host main thread ---
    // The program chunk (the current values) or the bank chunk (every program, the current one
    // holding the current values), into `out`.
    bool SaveState(bool isProgram, IStateChunk* out);
    // The bank chunk, then the current program as a 32-bit little-endian number: the whole
    // state as the LV2, CLAP and VST3 faces keep it.
    bool SaveBankAndProgram(IStateChunk* out);
    // Reads and checks a headered bank, as SaveState writes it, without the lock, then installs
    // it and selects `program` (< 0: the current one) in one hold. False, with nothing changed,
    // for bytes that are not exactly one whole bank, or a program outside the range.
    bool LoadBank(const void* bytes, int32_t count, int program);
    // What SaveBankAndProgram wrote; false, with nothing changed, for anything else.
    bool LoadBankAndProgram(const void* bytes, int32_t count);

    // --- Editor, host main thread ---
    bool HasEditor() const { return editor != nullptr; }
    void EditorSize(int* width, int* height) const; // 0 x 0 without an editor
    // Opens the editor inside the host's window `parent` (an XID or HWND); hostRunsEvents: the
    // host's loop serves the window (IEditorBinding::SetHostRunsEvents). The editor's own
    // window, null when none opened.
    void* OpenEditor(void* parent, bool hostRunsEvents);
    void CloseEditor();
    // With the host's loop: the descriptor to watch, the timer to run, and what both call.
    int EditorEventDescriptor() const;
    int EditorTimerMilliseconds() const;
    void RunEditorEvents();

    // ===== Hooks =====
    // Each says from which thread role it is called and whether stateLock is held.
    // Construction runs under the module's creation lock, before any other call.

    // Host main thread, stateLock held (sample rate, block size, processing off). Takes the
    // lock again itself, so it may also be called without it.
    virtual void ResetDsp();
    // After parameter `index`'s plain value changed, on the thread that changed it, stateLock
    // held: the host main thread (open, text entry, programs, chunks through
    // NotifyAllParamsChanged), the audio thread (automation) or the window thread
    // (SetParamFromEditor). Takes the lock again itself.
    virtual void ParamChanged(int index);
    // Audio thread, stateLock held by the process call, which entered it ahead of every other
    // waiting thread after asking the host for MIDI without it. The base copies inputs to
    // outputs and zeroes the rest.
    virtual void RenderBlock(double** inputs, double** outputs, int frameCount);
    // Host main thread, stateLock held: right after the window opened and right before it
    // closes.
    virtual void EditorOpened() {}
    virtual void EditorClosing() {}
    // Host main thread, stateLock held (SetActive). The base takes the lock again itself.
    virtual void ActivationChanged(bool active);
    // Audio thread (or whichever thread delivers a block's events), stateLock held. The base
    // passes the message on to the host, with the lock still held.
    virtual void QueueMidi(const MidiMessage* message);
    virtual void HandleSysEx(const SysExMessage*) {} // as QueueMidi
    // Host main thread, stateLock held.
    virtual bool MidiNoteName(int note, char* text);
    // Any thread; both take stateLock themselves. Called by the program operations and the
    // chunk requests, which already hold it, and during construction.
    virtual bool SerializeParams(IStateChunk* chunk);
    virtual int32_t UnserializeParams(const IStateChunk* chunk, int32_t pos);
    // Host main thread, stateLock held: once, when the VST 2.4 face has identified its host.
    virtual void HostIdentified() {}
    // Window thread, during a gesture: takes stateLock itself, stores the value from a control,
    // automates it (the host is called with the lock held) and runs ParamChanged.
    virtual void SetParamFromEditor(int index, double normalized);
    // Window thread: the begin-edit and end-edit around a gesture. The graphics core sends them
    // outside its own hold of stateLock; the x11 window layer takes the lock (TryEnter, never
    // blocking) around each whole input event, so there they arrive with it held, and on win32
    // without it. They only call the host.
    virtual void HostEditBegin(int index);
    // From SetParamFromEditor: window thread, stateLock held (on x11 also the window layer's).
    virtual void HostAutomate(int index, double normalized);
    virtual void HostEditEnd(int index);
    // Host main thread, stateLock held: once, when the VST 2.4 face opens, before the
    // parameters are announced. Its answer is kept, so later calls from any thread only read it.
    virtual int HostKind() { return hostKind; }
    virtual void HostSpecificSetup() {}
    // Construction thread, from the editor layout: takes stateLock itself and shows every
    // parameter in the editor (which makes its drawing surface only when its window opens).
    virtual void AttachEditor(IGraphics* graphics);
    // From the base's QueueMidi: as QueueMidi, stateLock held. Calls the host.
    virtual bool SendMidiToHost(const MidiMessage* message);
    // Host main thread, stateLock held: after a program was selected or a chunk loaded.
    virtual void RefreshControlsFromParams();
    // Host main thread, stateLock held: after a program was renamed or selected. Tells the host.
    virtual void ProgramsChanged();
    // Host main thread, stateLock held (SetMaxBlock).
    virtual void SetMaxBlockFrames(int frames);
    // From ResetSound, stateLock held: silences the product's sound state.
    virtual void ResetSoundState() {}
    // From ChokeNote, stateLock held: silences the product's voices of `note` (negative: all).
    virtual void ChokeNoteState(int /*note*/) {}

    // --- Hooks no product here calls ---
    // Each serves products built on the framework. The host queries and sends only call the
    // host: any thread, with or without stateLock. The others read or change the instance:
    // call them with stateLock held.
    virtual bool ParamsMatchValues(const double* values, int startIndex);
    virtual void EditorResized() {}
    virtual void HostRefreshDisplay();
    virtual bool IsOfflineRendering();
    virtual int HostSamplePosition();
    virtual double HostTempo();
    virtual void HostTimeSignature(int* numerator, int* denominator);
    virtual void HostTimeInfo(TimeInfo* info);
    virtual int PluginApiKind() { return apiKind; }
    // Called by the editor when its size changes: the editor rectangle it updates is read by
    // the VST 2.4 face's dispatcher.
    virtual void EditorSizeChanged(int width, int height);
    virtual void SetLatencySamples(int samples);
    virtual bool SendSysExToHost(const SysExMessage* message);

    // --- Parameters ---
    int ParamCount() const { return static_cast<int>(params.size()); }
    // Null outside 0..count-1. Inline: the engine and the dimming read parameters often.
    IParameter* Param(int index) {
        return index >= 0 && index < ParamCount() ? &params[static_cast<size_t>(index)] : nullptr;
    }
    const IParameter* Param(int index) const {
        return index >= 0 && index < ParamCount() ? &params[static_cast<size_t>(index)] : nullptr;
    }
    // A hook: after every parameter may have changed, on the host main thread (open, a program
    // selection, a chunk load), stateLock held. The base runs ParamChanged for every index in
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
    // The same with the values ready-made, one double per parameter in the layout SerializeParams
    // writes (programs built once per process and copied into each instance); a state of another
    // size fills nothing.
    void DefinePreset(const char* name, const IStateChunk& values);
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
    // buffer keeps the chunk's bytes until the next request with it. Host main thread, stateLock
    // held by the caller (the VST 2.4 dispatcher) or taken here.
    int32_t GetStateChunk(bool isProgram, IStateChunk* buffer, void** data);
    // Host main thread, without stateLock: copies the host's bytes and reads and checks them (a
    // bank's slot states built here too) before taking the lock, then applies them in one step
    // under it, so no block is rendered from a half-loaded bank. Bytes that do not load change
    // nothing and give 0. A bank without the chunk header is read as a program chunk, as stored
    // VST 2.4 projects may hold. A bank load tells the parameters' hooks the values of the last
    // program it read and then those of the current program; what the programs read before left
    // in the parameters is overwritten by those two, so they are not played through it. buffer
    // (may be null) keeps the bytes.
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

    IHostServices* hostServices; // never null

private:
    struct StagedBank;
    struct StagedRecord;
    // The reading half of UnserializePresets, into staging: reads the bytes and the parameters'
    // ranges only, so it runs without the lock. Returns the position after the last record, -1
    // when the data ends inside one.
    int32_t StageBank(const IStateChunk& chunk, int32_t pos, StagedBank* bank) const;
    // The applying half, lock held: names, flags and states in one step (the states are swapped
    // in, the slots' old ones left in `bank`), then program selectIndex is selected.
    void ApplyStagedBank(StagedBank& bank, int selectIndex);
    // Takes the lock and applies a staged bank, selecting `program` (< 0: the current one).
    void InstallBank(StagedBank& bank, int program);
    void LoadStagedValues(const StagedRecord& record);
    // A headered bank from `bytes` into staging; the position after it, -1 when it is not one.
    int32_t StageHeaderedBank(const void* bytes, int32_t count, IStateChunk* copy,
                              StagedBank* bank) const;

    // Processing (IPluginBaseProcess.cpp), audio thread. ProcessBlock asks the host for MIDI,
    // takes the lock's audio entry, queues `midi`, checks the host's arrays and runs `render`
    // when the block can be rendered; the rest run with stateLock held.
    template <typename Sample, typename Render>
    void ProcessBlock(Sample** inputs, Sample** outputs, int frames, const MidiMessage* midi,
                      int midiCount, Render&& render);
    void AskForMidi();
    bool PrepareBlock(int frames, bool outputsUsable);
    void EnsureScratchFrames(int frames);
    // The host's double buffers stand in the connected channels' entries; float ones are
    // copied into (inputs) or rendered into (outputs) the channels' scratch.
    void AttachDoubleBuffers(double** inputs, double** outputs);
    void AttachFloatBuffers(float** inputs, float** outputs, int frames);
    void RenderChannels(int frames);
    void CopyScratchToHost(int frames, bool accumulate);

    // Reads "%d-%d" tokens separated by single spaces into channelIOPairs and makes one
    // unconnected channel record per input and output up to the largest counts seen.
    void ParseChannelIO(const char* text);
};
