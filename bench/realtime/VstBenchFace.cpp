// The real-time benchmark's VST 2.4 face: the module loaded as a host loads it, driven through
// its AEffect.
#include "BenchFace.h"
#include "MidiEvents.h"
#include "ModuleLoader.h"
#include "VstAbi.h"

#include <algorithm>
#include <cstdlib>

namespace {
// A host that answers nothing but its version; every thread may call it at once.
VstIntPtr VSTCALLBACK QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    // Zero is the answer to every other opcode. The version must not be zero, since a VST 2 entry
    // point commonly gives up on a host that reports none.
    return opcode == audioMasterVersion ? 2400 : 0;
}

// $KOLVANE_MODULE, else the module of this build.
ModuleLoader& Module() {
    // The variable is read at each call, but only the first call's path counts: the static loader
    // is built once and shared by all instances. An empty variable is treated like an unset one.
    const char* path = std::getenv("KOLVANE_MODULE");
    static ModuleLoader module(path && *path ? path : KOLVANE_MODULE_PATH);
    return module;
}

// Every action goes straight into the plug-in through its AEffect, either by a function pointer or
// by an opcode through Dispatch. The constructor brings the effect to its running state and saves
// its bank and program, which the host thread's calls later load back through CopyAndSet. Chord
// fills member buffers and hands them over before Process renders the block. When the entry point
// is missing or returns null, effect stays null and Loaded is the only method to call.
class VstInstance final : public BenchInstance {
public:
    VstInstance(double sampleRate, int frames) {
        using EntryPoint = AEffect*(VSTCALLBACK*)(audioMasterCallback);
        auto entry = reinterpret_cast<EntryPoint>(Module().Symbol("VSTPluginMain"));
        effect = entry ? entry(&QuietHost) : nullptr;
        if (!effect) return;
        // The order matters: a VST 2 host opens the effect first, sets sample rate and block size
        // while it is suspended, and only then switches it on with effMainsChanged.
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
        Dispatch(effSetBlockSize, 0, frames);
        Dispatch(effMainsChanged, 0, 1);
        effect->setParameter(effect, 35, 0.0f); // polyphonic: every chord note sounds
        // Saved after parameter 35 is set, so that loading either chunk later does not undo that
        // setting.
        bank = SavedChunk(false);
        program = SavedChunk(true);
        // These pointers lead into this same object, so it must stay where it was built; copying
        // or moving it would leave them aimed at the old one.
        for (int i = 0; i < kMaxEvents; ++i)
            list.events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    ~VstInstance() override {
        // The effect frees itself on effClose, so nothing may use the pointer afterwards.
        if (effect) Dispatch(effClose);
    }

    bool Loaded() const override { return effect != nullptr; }

    void Automate(int index, float position) override {
        // VST 2 parameters run from 0 to 1, so the position needs no scaling.
        effect->setParameter(effect, index, position);
    }

    // Offs and ons share eight slots. Four keys fill them exactly, with offs in 0 to 3 and ons in
    // 4 to 7; with five keys, the five offs leave room for only three ons. The buffers are members
    // because the events must stay valid until the process call that follows.
    void Chord(const int* offKeys, const int* onKeys, int count) override {
        int n = 0;
        for (int i = 0; i < count && n < kMaxEvents; ++i)
            events[n++] = MakeMidiEvent(0, 0x80, offKeys[i], 0);
        for (int i = 0; i < count && n < kMaxEvents; ++i)
            events[n++] = MakeMidiEvent(i * 3, 0x90, onKeys[i], 100);
        list.numEvents = n;
        Dispatch(effProcessEvents, 0, 0, &list);
    }

    void Process(float** outputs, int frames) override {
        // No input buffers are passed, so this suits only a plug-in that reads none.
        effect->processReplacing(effect, nullptr, outputs, frames);
    }

    bool OpenEditor(void* parent) override { return Dispatch(effEditOpen, 0, 0, parent) == 1; }
    void CloseEditor() override { Dispatch(effEditClose); }

    void LoadBank(CallTimes& times) override { SetChunk(times, false); }

    void HostRound(CallTimes& times, unsigned paramIndex) override {
        const auto index = static_cast<VstInt32>(paramIndex);
        // Reading and writing back are two calls, so a change made in between would be undone.
        // HostThread avoids that by passing only indices the automation leaves alone.
        const float value = effect->getParameter(effect, index);
        times.Time("setParameter", [&] { effect->setParameter(effect, index, value); });
        const VstIntPtr slot = Dispatch(effGetProgram);
        times.Time("effSetProgram", [&] { Dispatch(effSetProgram, 0, slot); });
        SetChunk(times, true);
        SetChunk(times, false);
    }

    // These calls may change the sound, for example by setting parameters to 0.3, which is why
    // they are separate from HostRound. The remainders keep the index in range over many repeats:
    // n = 40 addresses parameter 2.
    std::vector<HostCall> HostCalls() override {
        return {
            {"setParameter", [this](int n) { effect->setParameter(effect, n % 38, 0.3f); }},
            {"getParameter", [this](int n) { effect->getParameter(effect, n % 38); }},
            {"effSetProgram", [this](int n) { Dispatch(effSetProgram, 0, n % 24); }},
            {"effSetChunk(program)", [this](int) { CopyAndSet(true); }},
            {"effSetChunk(bank)", [this](int) { CopyAndSet(false); }},
            {"effGetChunk(program)", [this](int) { Dispatch(effGetChunk, 1, 0, &data); }},
            {"effGetChunk(bank)", [this](int) { Dispatch(effGetChunk, 0, 0, &data); }},
            {"effGetProgramNameIndexed",
             [this](int n) { Dispatch(effGetProgramNameIndexed, n % 128, 0, text); }},
            {"effGetParamDisplay",
             [this](int n) { Dispatch(effGetParamDisplay, n % 38, 0, text); }},
        };
    }

    void ProbeCall() override { effect->getParameter(effect, 0); }

private:
    static constexpr int kMaxEvents = 8;

    // Dereferences effect unchecked, so callers need a loaded instance.
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // Copies the bytes at once, because the plug-in owns the memory and may reuse it for the next
    // effGetChunk. A size of zero or less gives an empty vector.
    std::vector<unsigned char> SavedChunk(bool isProgram) {
        void* saved = nullptr;
        VstIntPtr size = Dispatch(effGetChunk, isProgram ? 1 : 0, 0, &saved);
        auto* bytes = static_cast<unsigned char*>(saved);
        return size > 0 ? std::vector<unsigned char>(bytes, bytes + size)
                        : std::vector<unsigned char>();
    }

    // A fresh copy each time, as a host hands over bytes from its project.
    void CopyAndSet(bool isProgram) {
        // The plug-in receives a writable pointer, so handing it the copy keeps bank and program
        // intact for later loads. The copying falls within the timed call.
        copy = isProgram ? program : bank;
        Dispatch(effSetChunk, isProgram ? 1 : 0, static_cast<VstIntPtr>(copy.size()), copy.data());
    }

    void SetChunk(CallTimes& times, bool isProgram) {
        times.Time(isProgram ? "effSetChunk(program)" : "effSetChunk(bank)",
                   [&] { CopyAndSet(isProgram); });
    }

    AEffect* effect = nullptr;
    std::vector<unsigned char> bank;
    std::vector<unsigned char> program;
    std::vector<unsigned char> copy;
    VstMidiEvent events[kMaxEvents] = {};
    // Passed as an untyped pointer and read as VstEvents, so the order and types of the fields
    // must match that struct; only the pointer array is longer.
    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[kMaxEvents];
    } list = {};
    // Receives the address of the plug-in's own chunk memory, which is not freed here.
    void* data = nullptr;
    char text[512] = {};
};
} // namespace

BenchFace VstFace() {
    return {"VST 2.4", [](double sampleRate, int frames) {
                return std::unique_ptr<BenchInstance>(new VstInstance(sampleRate, frames));
            }};
}
