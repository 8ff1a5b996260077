// Our declarations of the VST 3 records, flags and constants an instrument exchanges with a host.
#pragma once

#include "Vst3Types.h"

#include <cstddef>

namespace vst3 {

// Plain records laid out byte for byte as the VST 3 binary interface expects, so plug-in and host
// can fill and read the same memory. Field order, field widths and natural padding are the
// contract, and the assertions at the end stop the build when a compiler or an edit moves a
// checked field. Processing data hangs together by raw pointers: ProcessData points to the bus
// buffers, parameter changes and event lists of one block, and no record frees what it points to.
class IParameterChanges;
class IEventList;

// Offsets and sizes differ only where a pointer sits in the record.
constexpr size_t By32Or64(size_t bits32, size_t bits64) {
    // Evaluated at compile time inside the assertions: ProcessData must be 48 bytes with 4-byte
    // pointers and 80 with 8-byte ones.
    return sizeof(void*) == 4 ? bits32 : bits64;
}

struct PFactoryInfo {
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};
constexpr int32_t kFactoryUnicode = 1 << 4;

struct PClassInfo {
    // Sixteen raw bytes without a terminator. A zero byte may occur anywhere, so compare all 16
    // rather than using string functions.
    char cid[16];
    int32_t cardinality;
    char category[32];
    char name[64];
};

// The first 116 bytes match PClassInfo field for field; the additions start at classFlags.
struct PClassInfo2 {
    char cid[16];
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

// Agrees with PClassInfo2 only up to name. The 16-bit text doubles that field to 128 bytes, which
// moves classFlags from 116 to 180.
struct PClassInfoW {
    char cid[16];
    int32_t cardinality;
    char category[32];
    char16 name[64];
    uint32_t classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};
constexpr int32_t kManyInstances = 0x7FFFFFFF;

struct BusInfo {
    MediaType mediaType;
    BusDirection direction;
    int32_t channelCount;
    String128 name;
    BusType busType;
    uint32_t flags;
};
constexpr MediaType kAudio = 0;
constexpr MediaType kEvent = 1;
constexpr BusDirection kInput = 0;
constexpr BusDirection kOutput = 1;
constexpr BusType kMain = 0;
constexpr uint32_t kDefaultActive = 1 << 0;

struct RoutingInfo {
    MediaType mediaType;
    int32_t busIndex;
    int32_t channel;
};

struct ParameterInfo {
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32_t stepCount; // 0: continuous; n: n + 1 values
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};
constexpr int32_t kCanAutomate = 1 << 0;
constexpr int32_t kIsList = 1 << 3;
constexpr int32_t kIsHidden = 1 << 4;
constexpr int32_t kIsProgramChange = 1 << 15;

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};
constexpr UnitID kRootUnitId = 0;
// Differs from kRootUnitId because 0 is a real unit: the root has id 0 and parent -1.
constexpr UnitID kNoParentUnitId = -1;

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32_t programCount;
};

struct ViewRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    SampleRate sampleRate;
};
constexpr int32_t kSample32 = 0;
constexpr int32_t kSample64 = 1;

struct AudioBusBuffers {
    int32_t numChannels;
    // One bit per channel: 0x3 marks channels 0 and 1 as silent.
    uint64_t silenceFlags;
    // Both members share one pointer, so symbolicSampleSize decides which to read: kSample32 means
    // channelBuffers32, kSample64 means channelBuffers64.
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

struct ProcessContext; // read by no part of ours: only its pointer is declared

struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

struct NoteOnEvent {
    int16_t channel;
    int16_t pitch; // 60 is the MIDI middle C
    float tuning;  // cents
    float velocity;
    int32_t length;
    int32_t noteId;
};

// Not a prefix of NoteOnEvent: tuning comes last here, so velocity sits at offset 4 instead of 8.
struct NoteOffEvent {
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};

struct PolyPressureEvent {
    int16_t channel;
    int16_t pitch;
    float pressure;
    int32_t noteId;
};

struct DataEvent {
    uint32_t size;
    uint32_t type;
    const uint8_t* bytes;
};

struct Event {
    int32_t busIndex;
    int32_t sampleOffset;
    double ppqPosition;
    uint16_t flags;
    uint16_t type;
    // The type field tells which member is valid. DataEvent must stay even if unused, since its
    // pointer gives the union 8-byte alignment on 64-bit builds; without it the union would start
    // at 20 instead of 24.
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
    };
};
constexpr uint16_t kNoteOnEvent = 0;
constexpr uint16_t kNoteOffEvent = 1;

// Speaker arrangements and MIDI controller numbers of IMidiMapping.
constexpr SpeakerArrangement kStereo = 0x3;
// Lies above the MIDI controller range of 0 to 127, so it can't index a 128-entry table.
constexpr CtrlNumber kCtrlPitchBend = 129;

// Restart flags a plug-in sends its component handler.
constexpr int32_t kParamValuesChanged = 1 << 2;

static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116 &&
              offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, vendor) == 312 && offsetof(PClassInfoW, sdkVersion) == 568);
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, busType) == 268);
static_assert(sizeof(RoutingInfo) == 12);
// Three 256-byte titles after the 4-byte id put stepCount at 4 + 768 = 772, and the double lands
// on 776, a multiple of 8, without padding.
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
              offsetof(ParameterInfo, flags) == 788);
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);
static_assert(sizeof(ViewRect) == 16);
// Three ints end at 12 and four bytes of padding bring sampleRate to 16. This needs doubles
// aligned to 8 inside structs; an ABI that aligns them to 4 fails here.
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8 &&
              offsetof(AudioBusBuffers, channelBuffers32) == 16);
// Five ints end at 20. With 8-byte pointers, padding moves inputs to 24, and seven pointers then
// give 24 + 56 = 80.
static_assert(sizeof(ProcessData) == By32Or64(48, 80) &&
              offsetof(ProcessData, inputs) == By32Or64(20, 24) &&
              offsetof(ProcessData, outputs) == By32Or64(24, 32) &&
              offsetof(ProcessData, inputParameterChanges) == By32Or64(28, 40) &&
              offsetof(ProcessData, inputEvents) == By32Or64(36, 56) &&
              offsetof(ProcessData, processContext) == By32Or64(44, 72));
static_assert(sizeof(NoteOnEvent) == 20 && offsetof(NoteOnEvent, velocity) == 8 &&
              offsetof(NoteOnEvent, noteId) == 16);
static_assert(sizeof(NoteOffEvent) == 16 && offsetof(NoteOffEvent, tuning) == 12);
static_assert(sizeof(PolyPressureEvent) == 12);
static_assert(sizeof(DataEvent) == By32Or64(12, 16));
// On 64-bit the largest member, 20 bytes, is rounded up to 24, giving 24 + 24 = 48.
static_assert(sizeof(Event) == By32Or64(40, 48) && offsetof(Event, flags) == 16 &&
              offsetof(Event, type) == 18 && offsetof(Event, noteOn) == By32Or64(20, 24));

} // namespace vst3
