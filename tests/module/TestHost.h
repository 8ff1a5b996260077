// A recording VST 2.4 host for tests: loads the module, creates instances, logs every callback.
#pragma once

#include "ModuleLoader.h"
#include "VstAbi.h"

#include <mutex>
#include <string>
#include <vector>

struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

// The path of the module under test: $KOLVANE_MODULE, else the one this build made.
std::string ModulePath();

// Shared by every test of a run: the module stays loaded, as in a real host.
ModuleLoader& SharedModule();

// A private copy of the module under a new file name, loaded on its own: its process-wide
// state (the drift generator among it) starts afresh, so two copies render identically.
class FreshModule {
public:
    FreshModule();
    ~FreshModule();
    ModuleLoader& Module() { return *loader; }

private:
    std::string path;
    ModuleLoader* loader = nullptr;
};

class TestHost {
public:
    explicit TestHost(ModuleLoader& module = SharedModule());
    ~TestHost(); // closes the instance if a test did not

    // Creates an instance through VSTPluginMain; null on failure.
    AEffect* Create();
    AEffect* effect = nullptr;

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    void Close(); // effClose

    // The usual start-up a host performs: open, rate, block size, processing on.
    void Start(float sampleRate = 44100.0f, int blockSize = 256);

    // Sends one MIDI event at a delta.
    void SendMidi(int delta, int status, int data1, int data2);
    // Renders frames through processDoubleReplacing into left/right.
    void RenderDouble(int frames, std::vector<double>& left, std::vector<double>& right);

    // Answers the host gives.
    std::string productString;
    VstIntPtr vendorVersion = 0;
    VstTimeInfo* timeInfo = nullptr;
    VstIntPtr processLevel = 0;

    // Everything the plug-in called, in order.
    std::vector<HostCall> Calls();
    std::vector<HostCall> CallsOf(VstInt32 opcode);
    void ClearCalls();

    static VstIntPtr VSTCALLBACK Callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr value, void* ptr, float opt);

private:
    VstIntPtr Answer(VstInt32 opcode, VstIntPtr value, void* ptr);

    ModuleLoader& module;
    std::mutex callsLock;
    std::vector<HostCall> calls;
};

// A text buffer whose bytes past `promised` hold a canary, to catch writes past the policy.
class GuardedText {
public:
    explicit GuardedText(size_t promised, size_t slack = 512);
    char* Data() { return bytes.data(); }
    std::string Text() const { return std::string(bytes.data()); }
    bool CanaryIntact() const;

private:
    size_t promised;
    std::vector<char> bytes;
};
