// What a test host needs of the VST 2.4 binary interface, declared from the host's side.
// Kept apart from the module's own declarations so that a layout slip in either shows up.
#pragma once

#include <cstddef>
#include <cstdint>

// Fixes the memory layout and call signatures that a host and a plug-in share. The entry procedure
// takes the host's callback and returns an AEffect, whose function pointers the host then calls
// with that same AEffect as first argument. MIDI goes through the dispatcher as a list of event
// pointers. Static assertions stop the build when a checked size or offset moves.
struct AEffect;

using HostCallback = intptr_t (*)(AEffect*, int32_t opcode, int32_t index, intptr_t value,
                                  void* ptr, float opt);
using DispatcherProc = intptr_t (*)(AEffect*, int32_t opcode, int32_t index, intptr_t value,
                                    void* ptr, float opt);
using ProcessProc = void (*)(AEffect*, float** inputs, float** outputs, int32_t frames);
using ProcessDoubleProc = void (*)(AEffect*, double** inputs, double** outputs, int32_t frames);
using SetParameterProc = void (*)(AEffect*, int32_t index, float value);
using GetParameterProc = float (*)(AEffect*, int32_t index);
using EntryProc = AEffect* (*)(HostCallback);

// Field order and widths are the interface itself, so nothing may be reordered or resized.
struct AEffect {
    int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process;
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t resvd1;
    intptr_t resvd2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};
// With 8-byte pointers, padding after `magic` puts `dispatcher` at 8, the five counts and flags
// start at 40, `resvd1` at 64, `object` at 96 and `processReplacing` at 120, which leaves 128
// here.
static_assert(offsetof(AEffect, processDoubleReplacing) == (sizeof(void*) == 4 ? 84 : 128),
              "AEffect fields must sit where hosts look for them");
static_assert(sizeof(AEffect) == (sizeof(void*) == 4 ? 144 : 192), "AEffect has the host's size");

struct VstMidiEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
// It holds no pointers, so its size is the same everywhere: six 4-byte integers and eight single
// bytes.
static_assert(sizeof(VstMidiEvent) == 32, "a MIDI event is 32 bytes on every platform");

// The list a host hands to effProcessEvents, with room for a few events.
constexpr int kHostMaxEvents = 8;
struct HostEvents {
    int32_t numEvents;
    intptr_t reserved;
    VstMidiEvent* events[kHostMaxEvents];
};
// With 8-byte pointers, `numEvents` is padded to 8, so the array starts at 16; with 4-byte
// pointers it starts at 8.
static_assert(offsetof(HostEvents, events) == 2 * sizeof(void*), "event pointers follow the count");

constexpr int32_t kEffectMagic = 0x56737450; // 'VstP'
constexpr int32_t kVstMidiType = 1;

enum HostDispatcherOpcode : int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effProcessEvents = 25,
};

// Goes the other way, from plug-in to HostCallback, so sharing the value 1 with effClose causes no
// clash.
constexpr int32_t audioMasterVersion = 1;
