// IPluginVST: construction of the AEffect, host calls, host queries and editor attachment.
#include "IPluginVST.h"

#include "IGraphics.h"
#include "MidiMessage.h"

#include <cstring>

namespace {
// Fills in the AEffect struct through which a host sees the plug-in, and carries calls the other
// way, from plug-in to host. The constructor copies counts, flags and callbacks from the base's
// data into the struct, and the object pointer stored there lets the static callbacks find their
// instance again. Outgoing notifications, time queries and MIDI go through one callback wrapper
// that answers 0 when there is no host, so each query needs a fallback for a missing answer.
// Latency and editor size are held again in host-readable form, so changes to them must pass
// through the overrides here.
VstInt32 ArrangementType(int channels) {
    if (channels == 0) return kSpeakerArrEmpty;
    if (channels == 1) return kSpeakerArrMono;
    if (channels == 2) return kSpeakerArrStereo;
    return kSpeakerArrUserDefined;
}

// Turns the packed major, minor and bugfix fields into decimal digits: 0x00010203 gives 1 * 10000
// + 2 * 100 + 3 = 10203. HostKind does the reverse with the host's own version.
VstInt32 VendorVersion(int32_t version) {
    return (version >> 16) * 10000 + ((version >> 8) & 0xFF) * 100 + (version & 0xFF);
}

bool HasFlag(const VstTimeInfo* info, VstInt32 flag) {
    return (info->flags & flag) != 0;
}
} // namespace

IPluginVST::IPluginVST(const PluginIdentity& identity, audioMasterCallback host)
    : IPluginBase(identity), hostCallback(host) {
    effect.magic = kEffectMagic;
    effect.dispatcher = &IPluginVST::VSTDispatcher;
    effect.process = &IPluginVST::EntryProcessAccumulating;
    effect.setParameter = &IPluginVST::EntrySetParameter;
    effect.getParameter = &IPluginVST::EntryGetParameter;
    effect.numPrograms = PresetCount();
    effect.numParams = ParamCount();
    effect.numInputs = InputCount();
    effect.numOutputs = OutputCount();
    effect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
    if (LegalIO(1, -1)) effect.flags |= effFlagsMonoLegacy;
    if (isInstrument) effect.flags |= effFlagsIsSynth;
    effect.initialDelay = latencySamples;
    effect.ioRatio = 1.0f;
    // FromEffect casts this void pointer straight back to IPluginVST*, so it must be stored as
    // exactly that type.
    effect.object = this;
    effect.uniqueID = uniqueId;
    effect.version = VendorVersion(version);
    effect.processReplacing = &IPluginVST::EntryProcessReplacing;
    effect.processDoubleReplacing = &IPluginVST::EntryProcessDoubleReplacing;

    inputArrangement.type = ArrangementType(InputCount());
    inputArrangement.numChannels = InputCount();
    outputArrangement.type = ArrangementType(OutputCount());
    outputArrangement.numChannels = OutputCount();

    // Every channel starts connected; HostSpecificSetup may later disconnect those after the
    // second for certain hosts.
    SetInputConnections(0, InputCount(), true);
    SetOutputConnections(0, OutputCount(), true);
    // Only a starting size: PrepareBlock grows the scratch buffers when a process call brings more
    // frames.
    if (maxBlockFrames != 1024) SetMaxBlockFrames(1024);
}

IPluginVST::~IPluginVST() = default;

IPluginVST* IPluginVST::FromEffect(AEffect* effect) {
    return effect ? static_cast<IPluginVST*>(effect->object) : nullptr;
}

// Returns 0 without a callback, which callers read as a null time info, a refusal or a process
// level other than offline.
VstIntPtr IPluginVST::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) {
    if (!hostCallback) return 0;
    return hostCallback(&effect, opcode, index, value, ptr, opt);
}

void IPluginVST::HostEditBegin(int index) {
    CallHost(audioMasterBeginEdit, index);
}

void IPluginVST::HostAutomate(int index, double normalized) {
    CallHost(audioMasterAutomate, index, 0, nullptr, static_cast<float>(normalized));
}

void IPluginVST::HostEditEnd(int index) {
    CallHost(audioMasterEndEdit, index);
}

void IPluginVST::HostRefreshDisplay() {
    CallHost(audioMasterUpdateDisplay);
}

bool IPluginVST::IsOfflineRendering() {
    return CallHost(audioMasterGetCurrentProcessLevel) == kVstProcessLevelOffline;
}

// Adding 0.5 before the cast rounds to the nearest sample, so 99.6 becomes 100. A missing answer
// or a negative position gives 0.
int IPluginVST::HostSamplePosition() {
    auto* info = reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, 0));
    if (!info || info->samplePos < 0.0) return 0;
    return static_cast<int>(info->samplePos + 0.5);
}

// The mask in the request only asks for the tempo; the returned flag tells whether the field was
// filled. 0.0 means that the tempo is unknown.
double IPluginVST::HostTempo() {
    if (!hostCallback) return 0.0;
    auto* info = reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, kVstTempoValid));
    if (info && HasFlag(info, kVstTempoValid) && info->tempo >= 0.0) return info->tempo;
    return 0.0;
}

// Both results are zeroed before the host is asked, so 0/0 means no valid signature. If either
// pointer is null, neither is written.
void IPluginVST::HostTimeSignature(int* numerator, int* denominator) {
    if (!numerator || !denominator) return;
    *numerator = 0;
    *denominator = 0;
    auto* info = reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, kVstTimeSigValid));
    if (info && HasFlag(info, kVstTimeSigValid) && info->timeSigNumerator >= 0 &&
        info->timeSigDenominator >= 0) {
        *numerator = info->timeSigNumerator;
        *denominator = info->timeSigDenominator;
    }
}

// Overwrites only what the host marks valid and in range; other fields keep the caller's values,
// so initialise the struct first. With none of the five requested flags set, nothing is written,
// not even the transport state.
void IPluginVST::HostTimeInfo(TimeInfo* out) {
    constexpr VstInt32 kFullMask =
        kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid;
    if (!out) return;
    auto* info = reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, kFullMask));
    if (!info || (info->flags & kFullMask) == 0) return;
    out->samplePosition = info->samplePos;
    if (HasFlag(info, kVstPpqPosValid) && info->ppqPos >= 0.0)
        out->quarterNotePosition = info->ppqPos;
    if (HasFlag(info, kVstTempoValid) && info->tempo > 0.0) out->tempo = info->tempo;
    if (HasFlag(info, kVstBarsValid) && info->barStartPos >= 0.0) out->barStart = info->barStartPos;
    // Both loop ends are checked together so that a new start is never paired with an old end.
    if (HasFlag(info, kVstCyclePosValid) && info->cycleStartPos >= 0.0 &&
        info->cycleEndPos >= 0.0) {
        out->loopStart = info->cycleStartPos;
        out->loopEnd = info->cycleEndPos;
    }
    if (HasFlag(info, kVstTimeSigValid) && info->timeSigNumerator > 0 &&
        info->timeSigDenominator > 0) {
        out->numerator = info->timeSigNumerator;
        out->denominator = info->timeSigDenominator;
    }
    out->playing = HasFlag(info, kVstTransportPlaying);
    out->looping = HasFlag(info, kVstTransportCycleActive);
}

void IPluginVST::EditorSizeChanged(int, int) {
    if (!editor) return;
    // ERect runs top, left, bottom, right, so height comes before width: an editor 600 wide and
    // 400 high gives {0, 0, 400, 600}. The size comes from the editor, not from the arguments.
    editorRect = {0, 0, static_cast<VstInt16>(editor->Height()),
                  static_cast<VstInt16>(editor->Width())};
    EditorResized();
}

void IPluginVST::AttachEditor(IGraphics* graphics) {
    IPluginBase::AttachEditor(graphics);
    // A null editor still reaches the base, but leaves the flag and the rectangle as they were.
    if (!graphics) return;
    effect.flags |= effFlagsHasEditor;
    editorRect = {0, 0, static_cast<VstInt16>(graphics->Height()),
                  static_cast<VstInt16>(graphics->Width())};
}

void IPluginVST::SetLatencySamples(int samples) {
    IPluginBase::SetLatencySamples(samples);
    // The host reads the delay from the struct, so this copy must follow the base's value.
    effect.initialDelay = samples;
}

bool IPluginVST::SendMidiToHost(const MidiMessage* message) {
    if (!message) return false;
    // The event and its list live on this stack frame, so the pointers handed to the host are good
    // only during the call.
    VstMidiEvent event = {};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = message->offset;
    event.midiData[0] = static_cast<char>(message->status);
    event.midiData[1] = static_cast<char>(message->data1);
    event.midiData[2] = static_cast<char>(message->data2);
    VstEvents events = {};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    // Only an answer of exactly 1 counts as accepted; without a callback the result is false.
    return CallHost(audioMasterProcessEvents, 0, 0, &events) == 1;
}

bool IPluginVST::SendSysExToHost(const SysExMessage* message) {
    if (!message) return false;
    VstMidiSysexEvent event = {};
    event.type = kVstSysExType;
    event.byteSize = sizeof(VstMidiSysexEvent);
    event.deltaFrames = message->offset;
    event.dumpBytes = message->size;
    // The dump is passed by pointer, not copied, so the message's bytes must stay alive until the
    // host call returns. The cast is there because the struct's field is not const.
    event.sysexDump = reinterpret_cast<char*>(const_cast<uint8_t*>(message->data));
    VstEvents events = {};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    return CallHost(audioMasterProcessEvents, 0, 0, &events) == 1;
}
