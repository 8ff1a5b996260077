// The reference instance of the VST 2.4 module.
#include "Vst2Reference.h"

#include <cstring>

namespace {
// Drives one VST 2.4 effect through the function pointers of its AEffect. The constructor finds
// the entry point and opens the effect, Start sets it up and switches it on, and Render passes on
// the MIDI before asking for sound. The other calls use `effect` unchecked, so Usable must be true
// first. The callback here tells the effect that the host speaks version 2.4 and answers 0 to
// other requests.
VstIntPtr VSTCALLBACK ReferenceHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

using Entry = AEffect*(VSTCALLBACK*)(audioMasterCallback);

// Room for the displays of every text opcode; the module writes far less.
constexpr size_t kTextRoom = 256;
} // namespace

Vst2Reference::Vst2Reference() : loader(KOLVANE_VST_MODULE) {
    auto entry = reinterpret_cast<Entry>(loader.Symbol("VSTPluginMain"));
    if (!entry) return;
    effect = entry(&ReferenceHost);
    if (effect) Dispatch(effOpen);
}

Vst2Reference::~Vst2Reference() {
    if (!effect) return;
    // The effect is switched off and closed here because `loader`, a member, is destroyed after
    // this body.
    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effClose);
}

void Vst2Reference::Start(double rate, int maxBlock) {
    // Rate and block size are set before the effect is switched on.
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    Dispatch(effSetBlockSize, 0, maxBlock);
    Dispatch(effMainsChanged, 0, 1);
}

VstIntPtr Vst2Reference::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void Vst2Reference::Deliver(const std::vector<VstMidiEvent>& midi) {
    if (midi.empty()) return;
    // VstEvents declares two entries; the list a host passes holds as many as it needs.
    std::vector<VstIntPtr> list(2 + midi.size(), 0);
    // The count with its padding and the reserved field take two pointer-sized slots, then comes
    // one slot per event: three events need five.
    auto* events = reinterpret_cast<VstEvents*>(list.data());
    events->numEvents = static_cast<VstInt32>(midi.size());
    VstEvent** entries = events->events;
    for (size_t i = 0; i < midi.size(); ++i)
        entries[i] = reinterpret_cast<VstEvent*>(const_cast<VstMidiEvent*>(&midi[i]));
    Dispatch(effProcessEvents, 0, 0, events);
}

void Vst2Reference::Render(int frames, float* left, float* right,
                           const std::vector<VstMidiEvent>& midi) {
    // The events apply to the next process call, so they go first.
    Deliver(midi);
    float* outputs[2] = {left, right};
    effect->processReplacing(effect, nullptr, outputs, frames);
}

void Vst2Reference::Render(int frames, double* left, double* right,
                           const std::vector<VstMidiEvent>& midi) {
    Deliver(midi);
    double* outputs[2] = {left, right};
    effect->processDoubleReplacing(effect, nullptr, outputs, frames);
}

std::string Vst2Reference::Text(VstInt32 opcode, int index) {
    // Zeroed, so an opcode that writes nothing gives an empty string.
    char text[kTextRoom] = {};
    Dispatch(opcode, index, 0, text);
    return text;
}

std::vector<uint8_t> Vst2Reference::Bank() {
    void* data = nullptr;
    // Index 0 asks for the whole bank. The memory belongs to the effect, so the bytes are copied.
    const VstIntPtr size = Dispatch(effGetChunk, 0, 0, &data);
    if (size <= 0 || !data) return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}
