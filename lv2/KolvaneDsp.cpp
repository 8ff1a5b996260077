// The LV2 face's plug-in: control ports to setParameter, MIDI atoms to VstMidiEvents, runs to
// processReplacing, and the bank chunk and current program as LV2 state.
#include "KolvaneDsp.h"

#include "IPluginVST.h"
#include "RecursiveLock.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {
using kolvane_lv2::kControlPorts;

// The array ends at a null pointer, and a null array counts as empty. A feature the host lists
// with null data gives the same result as one it lacks.
const void* FindFeature(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features && features[i]; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
    return nullptr;
}

// The host's bufsz:maxBlockLength, 0 when it gives none.
int MaxBlockLength(const LV2_Options_Option* options, const LV2_URID_Map* map) {
    if (!options) return 0;
    // The option's value is an untyped pointer, so key, type and size must all match before it is
    // read as an int32_t. A list with no such entry gives 0, and the constructor then keeps
    // kDefaultBlockLimit.
    const LV2_URID key = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID atomInt = map->map(map->handle, LV2_ATOM__Int);
    for (const LV2_Options_Option* o = options; o->key != 0; ++o)
        if (o->key == key && o->type == atomInt && o->size == sizeof(int32_t))
            return *static_cast<const int32_t*>(o->value);
    return 0;
}
} // namespace

// Maps each URI once, so that Run compares integers instead of calling the host's map on the audio
// thread. The handle is filled first: FromHandle needs `face`, and a UI with instance access needs
// `product`.
KolvaneDsp::KolvaneDsp(double sampleRate, const LV2_URID_Map* map, int maxBlock) {
    handle.product = &product;
    handle.face = this;
    uris.atomChunk = map->map(map->handle, LV2_ATOM__Chunk);
    uris.atomInt = map->map(map->handle, LV2_ATOM__Int);
    uris.atomSequence = map->map(map->handle, LV2_ATOM__Sequence);
    uris.midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    uris.bankKey = map->map(map->handle, KOLVANE_LV2_BANK_KEY);
    uris.programKey = map->map(map->handle, KOLVANE_LV2_PROGRAM_KEY);
    // NaN differs from every value, so the first run looks at each port once.
    for (float& last : lastControl)
        last = std::nanf("");
    // These pointers are set once and stay valid because both arrays live in this object.
    // DeliverMidi afterwards only rewrites midiEvents and the count.
    for (int i = 0; i < kMaxEventsPerPart; ++i)
        eventList.events[i] = reinterpret_cast<VstEvent*>(&midiEvents[i]);
    // Run splits by this same limit, so the product never gets a block longer than the size
    // announced to it here.
    if (maxBlock > 0) blockLimit = maxBlock;
    product.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    product.Dispatch(effSetBlockSize, 0, blockLimit);
}

// The LV2 handle points at the `handle` member, not at the start of the KolvaneDsp, so a direct
// cast would give a wrong address. `face` leads back to the object.
KolvaneDsp* KolvaneDsp::FromHandle(LV2_Handle lv2Handle) {
    return static_cast<KolvaneDsp*>(static_cast<DspHandle*>(lv2Handle)->face);
}

// Only the pointers are kept; their contents are read in Run. With 38 control ports, MIDI is port
// 38, and ports 39 and 40 become outputs 0 and 1. Other numbers are ignored.
void KolvaneDsp::ConnectPort(uint32_t port, void* data) {
    if (port < static_cast<uint32_t>(kControlPorts))
        controls[port] = static_cast<const float*>(data);
    else if (port == kolvane_lv2::kMidiPort)
        midiIn = static_cast<const LV2_Atom_Sequence*>(data);
    else if (port == kolvane_lv2::kLeftPort || port == kolvane_lv2::kRightPort)
        outputs[port - kolvane_lv2::kLeftPort] = static_cast<float*>(data);
}

void KolvaneDsp::Activate() {
    product.Dispatch(effMainsChanged, 0, 1);
}

void KolvaneDsp::Deactivate() {
    product.Dispatch(effMainsChanged, 0, 0);
}

void KolvaneDsp::Run(uint32_t frames) {
    if (!outputs[0] || !outputs[1]) return;
    // Held over all parts, so a Restore cannot change the bank midway through a run.
    // ApplyPortValue takes the same lock again inside it, which needs the lock to be recursive.
    LockGuard hold(product.Plugin().StateLock());
    ApplyControlPorts();
    const LV2_Atom_Event* next = nullptr;
    if (midiIn && midiIn->atom.type == uris.atomSequence)
        next = lv2_atom_sequence_begin(&midiIn->body);
    // With a limit of 4096, a run of 10000 frames becomes parts of 4096, 4096 and 1808. `next`
    // carries over between them, so each part resumes at the first event not yet consumed. A run
    // of 0 frames renders nothing but has already applied the control ports.
    for (uint32_t start = 0; start < frames; start += static_cast<uint32_t>(blockLimit)) {
        const uint32_t part = std::min(frames - start, static_cast<uint32_t>(blockLimit));
        DeliverMidi(start, part, start + part == frames, next);
        RenderPart(start, part);
    }
}

void KolvaneDsp::ApplyControlPorts() {
    for (int i = 0; i < kControlPorts; ++i) {
        if (!controls[i]) continue;
        const float value = *controls[i];
        // Bitwise, so that an unchanged port (NaN included) costs one comparison.
        if (std::memcmp(&value, &lastControl[i], sizeof value) == 0) continue;
        // The comparison is with the port's last value, not the parameter's current one, so a port
        // that stays put does not undo a change made in the editor.
        lastControl[i] = value;
        product.ApplyPortValue(i, value);
    }
}

void KolvaneDsp::DeliverMidi(uint32_t start, uint32_t frames, bool lastPart,
                             const LV2_Atom_Event*& next) {
    if (!next) return;
    int count = 0;
    const int64_t end = start + frames;
    while (!lv2_atom_sequence_is_end(&midiIn->body, midiIn->atom.size, next)) {
        // An event stamped before this part is played on its first frame. One at or past `end`
        // waits for the next part, unless this is the last: for a part from 8192 to 10000, a stamp
        // of 10050 becomes offset 9999 - 8192 = 1807.
        const int64_t time = std::max<int64_t>(next->time.frames, start);
        if (time >= end && !lastPart) break;
        const LV2_Atom& body = next->body;
        // Other atom types, messages longer than 3 bytes and events over the limit are skipped,
        // yet `next` still moves past them, so they do not come back in a later part.
        if (body.type == uris.midiEvent && body.size >= 1 && body.size <= 3 &&
            count < kMaxEventsPerPart) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&body + 1);
            VstMidiEvent& event = midiEvents[count++];
            // The slots are reused by every part, so clearing removes an earlier event's fields
            // and leaves unused data bytes zero.
            event = {};
            event.type = kVstMidiType;
            event.byteSize = sizeof(VstMidiEvent);
            // An event stamped past the run's end is played on its last frame.
            event.deltaFrames = static_cast<VstInt32>(std::min(time, end - 1) - start);
            for (uint32_t b = 0; b < body.size; ++b)
                event.midiData[b] = static_cast<char>(bytes[b]);
        }
        next = lv2_atom_sequence_next(next);
    }
    if (count == 0) return;
    eventList.numEvents = count;
    // Must come before RenderPart for the same part, since the offsets count from that part's
    // start.
    product.Dispatch(effProcessEvents, 0, 0, &eventList);
}

void KolvaneDsp::RenderPart(uint32_t start, uint32_t frames) {
    float* parts[2] = {outputs[0] + start, outputs[1] + start};
    AEffect* effect = product.Effect();
    effect->processReplacing(effect, nullptr, parts, static_cast<VstInt32>(frames));
}

LV2_State_Status KolvaneDsp::Save(LV2_State_Store_Function store, LV2_State_Handle state) {
    void* bank = nullptr;
    // Index 0 asks for the bank: every program, the current one holding the current values.
    const auto size = static_cast<uint32_t>(product.Dispatch(effGetChunk, 0, 0, &bank));
    // The bank's memory belongs to the product and is not freed here.
    if (size == 0 || !bank) return LV2_STATE_ERR_UNKNOWN;
    const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    LV2_State_Status status = store(state, uris.bankKey, bank, size, uris.atomChunk, flags);
    if (status != LV2_STATE_SUCCESS) return status;
    const auto program = static_cast<int32_t>(product.Dispatch(effGetProgram));
    return store(state, uris.programKey, &program, sizeof program, uris.atomInt, flags);
}

LV2_State_Status KolvaneDsp::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle state) {
    // One lock covers the bank, the program and the reset of lastControl, so no run sees the new
    // bank with the old program.
    LockGuard hold(product.Plugin().StateLock());
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* bank = retrieve(state, uris.bankKey, &size, &type, &flags);
    if (!bank) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != uris.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    if (!product.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(size), const_cast<void*>(bank)))
        return LV2_STATE_ERR_UNKNOWN;
    const void* program = retrieve(state, uris.programKey, &size, &type, &flags);
    // The program is optional: if it is missing or of another type, the bank alone is restored and
    // the result is still success.
    if (program && type == uris.atomInt && size == sizeof(int32_t)) {
        int32_t index = 0;
        std::memcpy(&index, program, sizeof index);
        // Stores the loaded values into the slot they came from, then loads the saved program.
        product.Dispatch(effSetProgram, 0, index);
    }
    // The next run compares every port with the restored values: the ones that agree (a
    // project saved with its ports, set before or after this restore) keep the exact restored
    // value; a port that differs wins, as the host shows it.
    for (float& last : lastControl)
        last = std::nanf("");
    return LV2_STATE_SUCCESS;
}

namespace {
LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(FindFeature(features, LV2_URID__map));
    // The constructor cannot work without the URID map, so its absence makes instantiation fail.
    if (!map) return nullptr;
    const auto* options =
        static_cast<const LV2_Options_Option*>(FindFeature(features, LV2_OPTIONS__options));
    try {
        auto* dsp = new KolvaneDsp(rate, map, MaxBlockLength(options, map));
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

const void* ExtensionData(const char* uri) {
    // Static, because the host uses the interface after this call returns.
    static const LV2_State_Interface state = {Save, Restore};
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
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
