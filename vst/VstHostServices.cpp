// The VST 2.4 host services: editor gestures, MIDI requests, time queries and MIDI output.
#include "VstHostServices.h"

#include "IPluginBase.h"
#include "MidiMessage.h"

namespace {
// Turns the services the plug-in core asks for into calls of the host's audioMaster callback. All
// of them go through CallHost, so without a callback queries fall back to 0 or false and
// notifications do nothing. Time queries pass a mask of the wanted fields and read the VstTimeInfo
// that comes back, using an optional field only if its flag is set and its value is in range. MIDI
// output wraps one event at a time in a list on the stack.
bool HasFlag(const VstTimeInfo* info, VstInt32 flag) {
    return (info->flags & flag) != 0;
}
} // namespace

VstIntPtr VstHostServices::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                    float opt) {
    if (!callback) return 0;
    return callback(effect, opcode, index, value, ptr, opt);
}

void VstHostServices::WantMidi() {
    CallHost(audioMasterWantMidi);
}

void VstHostServices::BeginEdit(int index) {
    CallHost(audioMasterBeginEdit, index);
}

// The value travels in the `opt` argument, so it is narrowed to float.
void VstHostServices::Automate(int index, double normalized) {
    CallHost(audioMasterAutomate, index, 0, nullptr, static_cast<float>(normalized));
}

void VstHostServices::EndEdit(int index) {
    CallHost(audioMasterEndEdit, index);
}

void VstHostServices::RefreshDisplay() {
    CallHost(audioMasterUpdateDisplay);
}

bool VstHostServices::IsOfflineRendering() {
    return CallHost(audioMasterGetCurrentProcessLevel) == kVstProcessLevelOffline;
}

// No flag is requested because VST 2.4 defines samplePos as always valid. It is rounded to the
// nearest sample: 100.6 + 0.5 is cut to 101. A missing answer or a negative position gives 0.
int VstHostServices::SamplePosition() {
    auto* info = reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, 0));
    if (!info || info->samplePos < 0.0) return 0;
    return static_cast<int>(info->samplePos + 0.5);
}

double VstHostServices::Tempo() {
    auto* info = reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, kVstTempoValid));
    // The host may answer without the field it was asked for, so the flag is tested again. A
    // result of 0 tells the caller there is no usable tempo.
    if (info && HasFlag(info, kVstTempoValid) && info->tempo >= 0.0) return info->tempo;
    return 0.0;
}

// Both outputs are cleared before the host is asked, so the caller sees 0/0, never half a
// signature, when the host gives no usable answer.
void VstHostServices::TimeSignature(int* numerator, int* denominator) {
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

// Fills in only what the host reports as valid; other fields keep the caller's values, so the
// caller must set defaults first.
void VstHostServices::GetTimeInfo(TimeInfo* out) {
    constexpr VstInt32 kFullMask =
        kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid;
    if (!out) return;
    auto* info = reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, kFullMask));
    // When none of the requested fields is valid, the whole answer is dropped, including the
    // position and the transport state.
    if (!info || (info->flags & kFullMask) == 0) return;
    out->samplePosition = info->samplePos;
    if (HasFlag(info, kVstPpqPosValid) && info->ppqPos >= 0.0)
        out->quarterNotePosition = info->ppqPos;
    if (HasFlag(info, kVstTempoValid) && info->tempo > 0.0) out->tempo = info->tempo;
    if (HasFlag(info, kVstBarsValid) && info->barStartPos >= 0.0) out->barStart = info->barStartPos;
    // Loop start and end are taken together or not at all, so a new start is never paired with an
    // old end.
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

bool VstHostServices::SendMidi(const MidiMessage* message) {
    if (!message) return false;
    VstMidiEvent event = {};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = message->offset;
    event.midiData[0] = static_cast<char>(message->status);
    event.midiData[1] = static_cast<char>(message->data1);
    event.midiData[2] = static_cast<char>(message->data2);
    // The cast relies on VstMidiEvent starting with the same fields as VstEvent; the host reads
    // the type to find the real layout.
    return SendEvent(reinterpret_cast<VstEvent*>(&event));
}

bool VstHostServices::SendSysEx(const SysExMessage* message) {
    if (!message) return false;
    VstMidiSysexEvent event = {};
    event.type = kVstSysExType;
    event.byteSize = sizeof(VstMidiSysexEvent);
    event.deltaFrames = message->offset;
    event.dumpBytes = message->size;
    // The const is cast away only because the VST field lacks it. The bytes are not copied, so the
    // message's data must stay valid until the host call returns.
    event.sysexDump = reinterpret_cast<char*>(const_cast<uint8_t*>(message->data));
    return SendEvent(reinterpret_cast<VstEvent*>(&event));
}

// The list and the event live on the stack, so the host has to take what it needs before
// returning. Only a reply of exactly 1 counts as accepted.
bool VstHostServices::SendEvent(VstEvent* event) {
    VstEvents events = {};
    events.numEvents = 1;
    events.events[0] = event;
    return CallHost(audioMasterProcessEvents, 0, 0, &events) == 1;
}
