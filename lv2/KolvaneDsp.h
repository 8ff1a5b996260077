// Kolvane's LV2 plug-in: ports, run, activation and state over one product instance.
#pragma once

#include "Lv2Names.h"
#include "ProductInstance.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>

class KolvaneDsp {
public:
    // Instantiation thread. `map` is the host's URID map; `maxBlock` the longest run() the host
    // announced, 0 when it did not.
    KolvaneDsp(double sampleRate, const LV2_URID_Map* map, int maxBlock);

    LV2_Handle Handle() { return &handle; }
    static KolvaneDsp* FromHandle(LV2_Handle handle);

    void ConnectPort(uint32_t port, void* data);
    void Activate();
    void Deactivate();
    // Audio thread. Takes stateLock for the block, as the VST face's process calls do.
    void Run(uint32_t frames);

    LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle state);
    LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle state);

private:
    // Control ports whose value differs from the last run's become parameter changes.
    void ApplyControlPorts();
    // Hands the sequence's MIDI events in [start, start + frames) to the instance.
    void DeliverMidi(uint32_t start, uint32_t frames, bool lastPart, const LV2_Atom_Event*& next);
    void RenderPart(uint32_t start, uint32_t frames);

    struct Uris {
        LV2_URID atomChunk;
        LV2_URID atomInt;
        LV2_URID atomSequence;
        LV2_URID midiEvent;
        LV2_URID bankKey;
        LV2_URID programKey;
    };

    // A run longer than this is rendered in parts: the instance's buffers are sized for it.
    static constexpr int kDefaultBlockLimit = 4096;
    // Events past this count in one part are dropped rather than stored in growing memory.
    static constexpr int kMaxEventsPerPart = 1024;

    DspHandle handle;
    ProductInstance product;
    Uris uris = {};
    int blockLimit = kDefaultBlockLimit;
    const float* controls[kolvane_lv2::kControlPorts] = {};
    float lastControl[kolvane_lv2::kControlPorts]; // under stateLock
    const LV2_Atom_Sequence* midiIn = nullptr;
    float* outputs[2] = {};
    VstMidiEvent midiEvents[kMaxEventsPerPart] = {};
    struct EventList {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[kMaxEventsPerPart];
    } eventList = {};
};
