// A small offline VST 2.4 host: loads one instrument module, prepares an instance the way a
// host does, and renders it block by block with sample-accurate MIDI.
#pragma once

#include "ModuleLoader.h"
#include "TimedEvent.h"
#include "VstAbi.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class HostSession {
public:
    // Receives each rendered block: the first two outputs, or a mono module's output twice.
    // Returning false stops the render.
    using BlockSink = std::function<bool(const float* left, const float* right, int frames)>;

    HostSession() = default;
    ~HostSession(); // stops processing and closes the instance
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Loads the module, checks that it is a VST 2.4 plug-in, creates and opens an instance
    // and sets the sample rate and block size. False with a reason on any failure.
    bool Open(const std::string& modulePath, double sampleRate, int blockSize, std::string& error);

    // The queries and settings below need a successful Open.
    int ProgramCount() const { return effect->numPrograms; }
    int ParamCount() const { return effect->numParams; }
    std::string ProgramName(int index);
    std::string ParamName(int index);

    bool SelectProgram(int index, std::string& error);
    // The index of the parameter called name: an exact match first, then one that ignores
    // letter case; -1 when there is none.
    int FindParam(const std::string& name);
    bool SetParam(int index, float normalized, std::string& error);

    // Switches processing on; Render does it itself when it has not been done.
    void Start();
    // Renders frames from the start of the timeline. Each event is delivered before the block
    // it falls in, with its offset in that block as deltaFrames.
    bool Render(const EventList& events, int64_t frames, const BlockSink& sink);

private:
    bool CreateInstance(const std::string& modulePath, std::string& error);
    void Configure(double sampleRate, int blockSize);
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    void DeliverEvents(const EventList& events, size_t& next, int64_t blockStart, int frames);
    void Process(int frames);
    void AdvanceTime(int frames);

    static VstIntPtr VSTCALLBACK Callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr value, void* ptr, float opt);
    VstIntPtr Answer(VstInt32 opcode, void* ptr);

    std::unique_ptr<ModuleLoader> module;
    AEffect* effect = nullptr;
    bool processing = false;
    int blockSize = 0;
    VstTimeInfo timeInfo = {};

    std::vector<std::vector<float>> inputBuffers;
    std::vector<std::vector<float>> outputBuffers;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;

    // VstEvents with a pointer array as long as the block needs: two pointer-sized header
    // words, then the event pointers.
    std::vector<VstIntPtr> eventBatch;
    std::vector<VstMidiEvent> midiEvents;
};
