// Our own declarations of the VST 2.4 binary interface: records, opcodes, flags and callbacks.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// Fixes the memory layout and the numbers shared by a plug-in and its host, which are built
// separately and agree only on bytes. The plug-in hands the host an AEffect; the host calls
// through its function pointers with AEffectOpcodes, and the plug-in calls back through
// audioMasterCallback with AudioMasterOpcodes. The other records travel behind the ptr or value
// argument of those calls. The static_asserts at the end pin sizes and offsets for 32-bit and
// 64-bit builds, so fields must not be reordered, resized or inserted.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

using VstInt16 = int16_t;
using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

// Declared ahead because the callback types below take an AEffect pointer while AEffect itself
// holds pointers of those types.
struct AEffect;

using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode,
                                                    VstInt32 index, VstIntPtr value, void* ptr,
                                                    float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode,
                                                      VstInt32 index, VstIntPtr value, void* ptr,
                                                      float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs,
                                                    double** outputs, VstInt32 sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, VstInt32 index,
                                                   float parameter);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, VstInt32 index);

// Written as a number because the value of a multi-character literal such as 'VstP' is left to the
// compiler.
constexpr VstInt32 kEffectMagic = 0x56737450; // 'VstP'

// One instance as the host sees it. Both sides read it directly, so counts and flags have to be
// right before the host receives the pointer.
struct AEffect {
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    // The older call, which adds its output to what the buffers already hold; processReplacing
    // overwrites them instead.
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // A combination of VstAEffectFlags bits.
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    // The plug-in's latency in sample frames, which hosts use to line up its output with other
    // tracks.
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    // Left to the plug-in, commonly used to get from this record back to its own object.
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Brings the record to its full size: 136 + 56 = 192 bytes on 64-bit and 88 + 56 = 144 on
    // 32-bit.
    char future[56];
};

// Each value is a separate bit, so they are joined with | and tested with &. The gaps in the
// shifts belong to the interface and must not be closed up.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsMonoLegacy = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Commands from host to plug-in. The numbers are part of the binary interface, so the gaps have to
// stay and new names need their exact number. Being listed does not mean being answered:
// effSetBypass and effStartProcess, for example, fall to the dispatcher's default and return 0.
enum AEffectOpcodes : VstInt32 {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Requests in the other direction, from plug-in to host. The numbers overlap with AEffectOpcodes:
// 8 is audioMasterProcessEvents here but effGetParamName there, so the two sets must not be mixed.
enum AudioMasterOpcodes : VstInt32 {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// Tells which record a VstEvent pointer leads to. ProcessEvents skips events of other types.
enum VstEventTypes : VstInt32 {
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// The common head of every event. Check type first, then cast to VstMidiEvent or
// VstMidiSysexEvent, whose first four fields match these.
struct VstEvent {
    VstInt32 type;
    VstInt32 byteSize;
    // Position of the event in sample frames from the start of the audio block.
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

// A header followed by a run of pointers. Since numEvents may exceed 2, sizeof(VstEvents) does not
// give the real size, and a sender with more events must allocate extra room.
struct VstEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2]; // really numEvents entries long
};

// Fills exactly the 32 bytes of VstEvent: 16 of shared head, 8 for the two note fields, 4 MIDI
// bytes and 4 single bytes.
struct VstMidiEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // Status byte first, then up to two data bytes. The element type is plain char, so convert to
    // unsigned before comparing with values of 0x80 and above.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// Larger than VstEvent on 64-bit (48 bytes against 32), so it cannot be copied through a VstEvent
// variable. The message itself lies outside the record, dumpBytes long at sysexDump.
struct VstMidiSysexEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

// Bits for VstTimeInfo::flags. The Transport bits describe what the host is doing; the Valid bits
// say which fields were filled in, so test the matching bit before reading a field such as tempo.
enum VstTimeInfoFlags : VstInt32 {
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

// The host's transport position. The doubles come first and the 32-bit fields last, so no padding
// arises: 8 * 8 + 6 * 4 = 88 bytes on both pointer sizes.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};

// Edges in the order top, left, bottom, right, which differs from the Windows RECT order. The
// 16-bit fields limit a coordinate to 32767.
struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

enum VstPinPropertiesFlags : VstInt32 {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

// Filled in by PinProperties for one channel. The parts add up to 64 + 4 + 4 + 8 + 48 = 128 bytes.
struct VstPinProperties {
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};

// Describes one speaker; VstSpeakerArrangement holds these inline, so a change in size here would
// shift each later speaker.
struct VstSpeakerProperties {
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[64];
    VstInt32 type;
    char future[28];
};

// Two of the values are negative, so the underlying type must stay signed.
enum VstSpeakerArrangementType : VstInt32 {
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
};

// Has room for 8 speakers inline, giving 8 + 8 * 112 = 904 bytes. numChannels is a separate field,
// so check it against 8 before using it to index speakers.
struct VstSpeakerArrangement {
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

// Both question and answer: the host sets thisKeyNumber, and the plug-in writes keyName into the
// same record.
struct MidiKeyName {
    VstInt32 thisProgramIndex;
    VstInt32 thisKeyNumber;
    char keyName[64];
    VstInt32 reserved;
    VstInt32 flags;
};

enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

// Compared with the host's answer to audioMasterGetCurrentProcessLevel to recognise offline
// rendering.
constexpr VstInt32 kVstProcessLevelOffline = 4;
constexpr VstInt32 kVstVersion = 2400;

constexpr int kVstMaxProgNameLen = 24;
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxNameLen = 64;
constexpr int kVstMaxLabelLen = 64;
constexpr int kVstMaxShortLabelLen = 8;

// A layout slip must fail the build, not crash a host.
namespace vstabi {
constexpr bool k64 = sizeof(void*) == 8;
// Returns the expected figure for the pointer size being built. Being constexpr, it can stand
// inside a static_assert: Pick(4, 8) is 8 on a 64-bit build.
constexpr size_t Pick(size_t at32, size_t at64) {
    return k64 ? at64 : at32;
}
} // namespace vstabi

// Pick treats whatever is not 64-bit as 32-bit, so other pointer sizes are ruled out first.
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "only 32-bit and 64-bit builds");
static_assert(offsetof(AEffect, magic) == 0);
// On 64-bit the pointer must start at a multiple of 8, which leaves 4 bytes of padding after
// magic.
static_assert(offsetof(AEffect, dispatcher) == vstabi::Pick(4, 8));
static_assert(offsetof(AEffect, process) == vstabi::Pick(8, 16));
static_assert(offsetof(AEffect, setParameter) == vstabi::Pick(12, 24));
static_assert(offsetof(AEffect, getParameter) == vstabi::Pick(16, 32));
static_assert(offsetof(AEffect, numPrograms) == vstabi::Pick(20, 40));
static_assert(offsetof(AEffect, numParams) == vstabi::Pick(24, 44));
static_assert(offsetof(AEffect, numInputs) == vstabi::Pick(28, 48));
static_assert(offsetof(AEffect, numOutputs) == vstabi::Pick(32, 52));
static_assert(offsetof(AEffect, flags) == vstabi::Pick(36, 56));
// On 64-bit, flags ends at 60 and the pointer-sized field moves up to 64; on 32-bit it follows
// directly at 40.
static_assert(offsetof(AEffect, resvd1) == vstabi::Pick(40, 64));
static_assert(offsetof(AEffect, resvd2) == vstabi::Pick(44, 72));
static_assert(offsetof(AEffect, initialDelay) == vstabi::Pick(48, 80));
static_assert(offsetof(AEffect, realQualities) == vstabi::Pick(52, 84));
static_assert(offsetof(AEffect, offQualities) == vstabi::Pick(56, 88));
static_assert(offsetof(AEffect, ioRatio) == vstabi::Pick(60, 92));
static_assert(offsetof(AEffect, object) == vstabi::Pick(64, 96));
static_assert(offsetof(AEffect, user) == vstabi::Pick(68, 104));
static_assert(offsetof(AEffect, uniqueID) == vstabi::Pick(72, 112));
static_assert(offsetof(AEffect, version) == vstabi::Pick(76, 116));
static_assert(offsetof(AEffect, processReplacing) == vstabi::Pick(80, 120));
static_assert(offsetof(AEffect, processDoubleReplacing) == vstabi::Pick(84, 128));
static_assert(offsetof(AEffect, future) == vstabi::Pick(88, 136));
static_assert(sizeof(AEffect) == vstabi::Pick(144, 192));

static_assert(offsetof(VstEvents, numEvents) == 0);
static_assert(offsetof(VstEvents, reserved) == vstabi::Pick(4, 8));
static_assert(offsetof(VstEvents, events) == vstabi::Pick(8, 16));
static_assert(sizeof(VstEvent) == 32);
static_assert(offsetof(VstEvent, deltaFrames) == 8);
static_assert(offsetof(VstEvent, data) == 16);
// Equal to sizeof(VstEvent), so a MIDI event fits wherever a VstEvent does.
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, noteOffset) == 20);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(offsetof(VstMidiEvent, reserved1) == 30);
static_assert(offsetof(VstMidiEvent, reserved2) == 31);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
// dumpBytes ends at 20; a 64-bit build pads to 24, and the fields after it shift with it.
static_assert(offsetof(VstMidiSysexEvent, resvd1) == vstabi::Pick(20, 24));
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == vstabi::Pick(24, 32));
static_assert(offsetof(VstMidiSysexEvent, resvd2) == vstabi::Pick(28, 40));
static_assert(sizeof(VstMidiSysexEvent) == vstabi::Pick(32, 48));

// One figure serves both builds because the record holds no pointers or pointer-sized integers;
// the same goes for the records checked below.
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24);
static_assert(offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, barStartPos) == 40);
static_assert(offsetof(VstTimeInfo, cycleStartPos) == 48);
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68);
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(VstTimeInfo, flags) == 84);

static_assert(sizeof(ERect) == 8);
static_assert(offsetof(ERect, left) == 2);
static_assert(offsetof(ERect, bottom) == 4);
static_assert(offsetof(ERect, right) == 6);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, arrangementType) == 68);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(offsetof(VstPinProperties, future) == 80);
static_assert(sizeof(VstSpeakerProperties) == 112);
static_assert(offsetof(VstSpeakerProperties, name) == 16);
static_assert(offsetof(VstSpeakerProperties, type) == 80);
static_assert(offsetof(VstSpeakerProperties, future) == 84);
// Depends on VstSpeakerProperties being 112 bytes, so if both checks fail, look at that record
// first.
static_assert(sizeof(VstSpeakerArrangement) == 904);
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8);
static_assert(sizeof(MidiKeyName) == 80);
static_assert(offsetof(MidiKeyName, keyName) == 8);
static_assert(offsetof(MidiKeyName, reserved) == 72);
static_assert(offsetof(MidiKeyName, flags) == 76);
