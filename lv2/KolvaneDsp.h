// Kolvane's LV2 plug-in: ports, run, activation, state and programs over one core instance.
#pragma once

#include "CoreInstance.h"
#include "EditorAccess.h"
#include "IPresetSlot.h"
#include "Lv2Names.h"
#include "MidiMessage.h"
#include "ProgramsExtension.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <mutex>

class IPluginBase;

class KolvaneDsp {
public:
    // Instantiation thread. `map` is the host's URID map; `maxBlock` the longest run() the host
    // announced, 0 when it did not; `programsHost` the host's programs feature, if any. Throws
    // std::bad_alloc when memory is short.
    KolvaneDsp(double sampleRate, const LV2_URID_Map* map, int maxBlock,
               const lv2_programs::Host* programsHost);

    LV2_Handle Handle() { return &handle; }
    static KolvaneDsp* FromHandle(LV2_Handle handle);

    void ConnectPort(uint32_t port, void* data);
    // Host main thread: a fresh sound state, then processing on; processing off.
    void Activate();
    void Deactivate();
    // Audio thread. Holds no lock around the core's calls; each takes stateLock itself.
    void Run(uint32_t frames);

    // Host main thread. The state is the whole bank and the current program.
    LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle state);
    LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle state);

    // The programs extension, host main thread: the list (bank 0, programs 0 to 127 with their
    // current names) and a selection, which the control ports then show.
    const lv2_programs::Descriptor* Program(uint32_t index);
    void SelectProgram(uint32_t bank, uint32_t program);

private:
    // Control ports whose value differs from the last run's become parameter changes.
    void ApplyControlPorts();
    // Renders [start, start + frames) with that part's MIDI events, taken from `next` on.
    void RenderPart(uint32_t start, uint32_t frames, bool lastPart, const LV2_Atom_Event*& next);
    // The part's MIDI events as messages: those beyond one piece are queued ahead; returns how
    // many of the last piece are in `midi`.
    int GatherMidi(uint32_t start, uint32_t frames, bool lastPart, const LV2_Atom_Event*& next);
    // Tells the host a program's name, or (-1) the whole list, changed.
    void ProgramsChanged(int32_t index) const;

    struct Uris {
        LV2_URID atomChunk;
        LV2_URID atomInt;
        LV2_URID atomSequence;
        LV2_URID midiEvent;
        LV2_URID bankKey;
        LV2_URID programKey;
    };

    // A run longer than this is rendered in parts: the instance's buffers are sized for it.
    static constexpr uint32_t kDefaultBlockLimit = 4096;
    // MIDI messages are handed to the instance in pieces of this many.
    static constexpr int kMidiPiece = 1024;

    CoreInstance instance;
    IPluginBase& core;
    DspHandle handle;
    Uris uris = {};
    uint32_t blockLimit = kDefaultBlockLimit;
    const lv2_programs::Host* programsHost;
    float* controls[kolvane_lv2::kControlPorts] = {};
    const LV2_Atom_Sequence* midiIn = nullptr;
    float* outputs[2] = {};
    MidiMessage midi[kMidiPiece] = {};

    // Held by a selection while it writes the control ports, and tried by run() for its look
    // at them: run() never waits, and the two never touch the ports at once.
    std::mutex portLock;
    float lastControl[kolvane_lv2::kControlPorts]; // the ports' values as run() last saw them
    // After a restore, run()'s next look at the ports takes a value that repeats the restored
    // one to a saved text's precision as that value.
    bool restoreToCompare = false;

    lv2_programs::Descriptor descriptor = {}; // what the last Program call returned
    char programName[kPresetNameSize] = {};
};
