// The LV2 face's plug-in: control ports to plain parameter values, MIDI atoms to the core's
// process calls, the bank and current program as LV2 state, and the programs extension.
#include "KolvaneDsp.h"

#include "IPluginBase.h"
#include "IStateChunk.h"
#include "Lv2Features.h"
#include "PortValues.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace {
using kolvane_lv2::FindFeature;
using kolvane_lv2::kControlPorts;

// The host's bufsz:maxBlockLength, 0 when it gives none.
int MaxBlockLength(const LV2_Options_Option* options, const LV2_URID_Map* map) {
    if (!options) return 0;
    const LV2_URID key = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID atomInt = map->map(map->handle, LV2_ATOM__Int);
    for (const LV2_Options_Option* o = options; o->key != 0; ++o)
        if (o->key == key && o->type == atomInt && o->size == sizeof(int32_t))
            return *static_cast<const int32_t*>(o->value);
    return 0;
}

// NaN differs from every value, so the next run looks at each port once.
void ForgetPortValues(float* values) {
    std::fill(values, values + kControlPorts, std::nanf(""));
}
} // namespace

KolvaneDsp::KolvaneDsp(double sampleRate, const LV2_URID_Map* map, int maxBlock,
                       const lv2_programs::Host* programs)
    : core(instance.Core()), programsHost(programs) {
    handle.editor = &instance;
    handle.face = this;
    uris.atomChunk = map->map(map->handle, LV2_ATOM__Chunk);
    uris.atomInt = map->map(map->handle, LV2_ATOM__Int);
    uris.atomSequence = map->map(map->handle, LV2_ATOM__Sequence);
    uris.midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    uris.bankKey = map->map(map->handle, KOLVANE_LV2_BANK_KEY);
    uris.programKey = map->map(map->handle, KOLVANE_LV2_PROGRAM_KEY);
    ForgetPortValues(lastControl);
    // A garbled length would leave the core's buffers short: runs then go in default parts.
    if (maxBlock > 0 && maxBlock <= kMaxBlockFrames) blockLimit = static_cast<uint32_t>(maxBlock);
    core.SetSampleRate(sampleRate);
    core.SetMaxBlock(static_cast<int>(blockLimit));
}

// The LV2 handle points at the `handle` member, not at the start of the KolvaneDsp, so a direct
// cast would give a wrong address. `face` leads back to the object.
KolvaneDsp* KolvaneDsp::FromHandle(LV2_Handle lv2Handle) {
    return static_cast<KolvaneDsp*>(static_cast<DspHandle*>(lv2Handle)->face);
}

void KolvaneDsp::ConnectPort(uint32_t port, void* data) {
    if (port < static_cast<uint32_t>(kControlPorts))
        controls[port] = static_cast<float*>(data);
    else if (port == kolvane_lv2::kMidiPort)
        midiIn = static_cast<const LV2_Atom_Sequence*>(data);
    else if (port == kolvane_lv2::kLeftPort || port == kolvane_lv2::kRightPort)
        outputs[port - kolvane_lv2::kLeftPort] = static_cast<float*>(data);
}

void KolvaneDsp::Activate() {
    // LV2 activation starts from silence: notes held before a deactivation do not sound on.
    core.ResetSound();
    core.SetActive(true);
}

void KolvaneDsp::Deactivate() {
    core.SetActive(false);
}

void KolvaneDsp::Run(uint32_t frames) {
    core.MarkAudioThread();
    if (!outputs[0] || !outputs[1]) return;
    ApplyControlPorts();
    const LV2_Atom_Event* next = nullptr;
    if (midiIn && midiIn->atom.type == uris.atomSequence)
        next = lv2_atom_sequence_begin(&midiIn->body);
    for (uint32_t start = 0; start < frames; start += blockLimit) {
        const uint32_t part = std::min(frames - start, blockLimit);
        RenderPart(start, part, start + part == frames, next);
    }
}

void KolvaneDsp::ApplyControlPorts() {
    std::unique_lock<std::mutex> hold(portLock, std::try_to_lock);
    // A selection is writing the ports: what the host changed waits for the next run.
    if (!hold.owns_lock()) return;
    for (int i = 0; i < kControlPorts; ++i) {
        if (!controls[i]) continue;
        const float value = *controls[i];
        // Bitwise, so that an unchanged port (NaN included) costs one comparison.
        if (std::memcmp(&value, &lastControl[i], sizeof value) == 0) continue;
        lastControl[i] = value;
        if (!std::isfinite(value)) continue; // the parameter keeps its value
        const double held = core.ParamPlainValue(i);
        const bool repeats = restoreToCompare ? kolvane_lv2::RepeatsAsText(value, held)
                                              : kolvane_lv2::RepeatsAsFloat(value, held);
        if (!repeats) core.SetParamPlain(i, value);
    }
    restoreToCompare = false;
}

void KolvaneDsp::RenderPart(uint32_t start, uint32_t frames, bool lastPart,
                            const LV2_Atom_Event*& next) {
    const int count = GatherMidi(start, frames, lastPart, next);
    float* parts[2] = {outputs[0] + start, outputs[1] + start};
    core.ProcessFloat(nullptr, parts, static_cast<int>(frames), midi, count, false);
}

int KolvaneDsp::GatherMidi(uint32_t start, uint32_t frames, bool lastPart,
                           const LV2_Atom_Event*& next) {
    int count = 0;
    const int64_t end = int64_t{start} + frames;
    for (; next && !lv2_atom_sequence_is_end(&midiIn->body, midiIn->atom.size, next);
         next = lv2_atom_sequence_next(next)) {
        const int64_t time = std::max<int64_t>(next->time.frames, start);
        if (time >= end && !lastPart) break;
        const LV2_Atom& body = next->body;
        if (body.type != uris.midiEvent || body.size < 1 || body.size > 3) continue;
        if (count == kMidiPiece) {
            core.QueueMidiMessages(midi, count);
            count = 0;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(&body + 1);
        MidiMessage& message = midi[count++];
        // An event stamped past the run's end is played on its last frame.
        message.offset = static_cast<int32_t>(std::min(time, end - 1) - start);
        message.status = bytes[0];
        message.data1 = body.size > 1 ? bytes[1] : 0;
        message.data2 = body.size > 2 ? bytes[2] : 0;
    }
    return count;
}

LV2_State_Status KolvaneDsp::Save(LV2_State_Store_Function store, LV2_State_Handle state) {
    // The bank and the program in one read, stored as the two properties sessions hold.
    IStateChunk saved;
    if (!core.SaveBankAndProgram(&saved) || saved.Size() < 4) return LV2_STATE_ERR_UNKNOWN;
    const int32_t bankSize = saved.Size() - 4;
    int32_t program = 0;
    saved.ReadInt32(&program, bankSize);
    const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    LV2_State_Status status = store(state, uris.bankKey, saved.Data(),
                                    static_cast<size_t>(bankSize), uris.atomChunk, flags);
    if (status != LV2_STATE_SUCCESS) return status;
    return store(state, uris.programKey, &program, sizeof program, uris.atomInt, flags);
}

LV2_State_Status KolvaneDsp::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle state) {
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* bank = retrieve(state, uris.bankKey, &size, &type, &flags);
    if (!bank) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != uris.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    int32_t program = -1; // a state without its program keeps the current one
    size_t programSize = 0;
    const void* saved = retrieve(state, uris.programKey, &programSize, &type, &flags);
    if (saved) {
        if (type != uris.atomInt || programSize != sizeof program) return LV2_STATE_ERR_BAD_TYPE;
        std::memcpy(&program, saved, sizeof program);
        if (program < 0) return LV2_STATE_ERR_UNKNOWN;
    }
    if (size > INT32_MAX || !core.LoadBank(bank, static_cast<int32_t>(size), program))
        return LV2_STATE_ERR_UNKNOWN;
    {
        // The next run compares every port with the restored values: one that agrees (a
        // project saved with its ports, set before or after this restore) keeps the exact
        // restored value; a port that differs wins, as the host shows it.
        std::lock_guard<std::mutex> hold(portLock);
        ForgetPortValues(lastControl);
        restoreToCompare = true;
    }
    ProgramsChanged(-1);
    return LV2_STATE_SUCCESS;
}

const lv2_programs::Descriptor* KolvaneDsp::Program(uint32_t index) {
    if (index >= static_cast<uint32_t>(core.PresetCount())) return nullptr;
    core.CopyProgramName(static_cast<int>(index), programName);
    descriptor = {0, index, programName};
    return &descriptor;
}

void KolvaneDsp::SelectProgram(uint32_t bank, uint32_t program) {
    if (bank != 0 || program >= static_cast<uint32_t>(core.PresetCount())) return;
    const int index = static_cast<int>(program);
    char before[kPresetNameSize] = {};
    core.CopyProgramName(index, before);
    if (!core.SelectProgram(index)) return;
    {
        // The ports show the program's values; run() takes them as its own, not as changes.
        std::lock_guard<std::mutex> hold(portLock);
        for (int i = 0; i < kControlPorts; ++i) {
            if (!controls[i]) continue;
            *controls[i] = static_cast<float>(core.ParamPlainValue(i));
            lastControl[i] = *controls[i];
        }
    }
    // Selecting a free slot makes it a user program with a name of its own.
    char after[kPresetNameSize] = {};
    core.CopyProgramName(index, after);
    if (std::strcmp(before, after) != 0) ProgramsChanged(static_cast<int32_t>(program));
}

void KolvaneDsp::ProgramsChanged(int32_t index) const {
    if (programsHost && programsHost->program_changed)
        programsHost->program_changed(programsHost->handle, index);
}

namespace {
LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(FindFeature(features, LV2_URID__map));
    if (!map) return nullptr;
    const auto* options =
        static_cast<const LV2_Options_Option*>(FindFeature(features, LV2_OPTIONS__options));
    const auto* programs =
        static_cast<const lv2_programs::Host*>(FindFeature(features, KOLVANE_LV2_PROGRAMS_HOST));
    try {
        auto* dsp = new KolvaneDsp(rate, map, MaxBlockLength(options, map), programs);
        return dsp->Handle();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data) {
    KolvaneDsp::FromHandle(handle)->ConnectPort(port, data);
}

void Activate(LV2_Handle handle) {
    KolvaneDsp::FromHandle(handle)->Activate();
}

void Run(LV2_Handle handle, uint32_t frames) {
    KolvaneDsp::FromHandle(handle)->Run(frames);
}

void Deactivate(LV2_Handle handle) {
    KolvaneDsp::FromHandle(handle)->Deactivate();
}

void Cleanup(LV2_Handle handle) {
    delete KolvaneDsp::FromHandle(handle);
}

LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                      uint32_t, const LV2_Feature* const*) {
    return KolvaneDsp::FromHandle(handle)->Save(store, state);
}

LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle state, uint32_t, const LV2_Feature* const*) {
    return KolvaneDsp::FromHandle(handle)->Restore(retrieve, state);
}

const lv2_programs::Descriptor* GetProgram(LV2_Handle handle, uint32_t index) {
    return KolvaneDsp::FromHandle(handle)->Program(index);
}

void SelectProgram(LV2_Handle handle, uint32_t bank, uint32_t program) {
    KolvaneDsp::FromHandle(handle)->SelectProgram(bank, program);
}

const void* ExtensionData(const char* uri) {
    static const LV2_State_Interface state = {Save, Restore};
    static const lv2_programs::Interface programs = {GetProgram, SelectProgram};
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
    if (std::strcmp(uri, KOLVANE_LV2_PROGRAMS_INTERFACE) == 0) return &programs;
    return nullptr;
}

const LV2_Descriptor kDescriptor = {
    KOLVANE_LV2_URI, Instantiate, ConnectPort, Activate, Run, Deactivate, Cleanup, ExtensionData,
};
} // namespace

// The host looks this symbol up by name and raises the index from 0 until it gets null, so one
// plug-in is offered.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor*
lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
