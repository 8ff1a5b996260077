// The dispatcher: one small case per host command or query, each a translation onto the core.
#include "IPluginVST.h"

#include "FloatMode.h"
#include "HostText.h"
#include "IGraphics.h"
#include "MidiMessage.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// Receives the host's opcodes and turns them into calls on the plug-in core. VSTDispatcher finds
// the instance and settles the locking: a few opcodes go directly to their helper without
// stateLock, the rest reach Dispatch with it held. Dispatch answers simple queries itself and
// hands groups of related opcodes to helpers. Text for the host goes through CopyHostText with a
// byte limit that depends on the kind of text. An opcode without a case gets 0.
constexpr VstIntPtr kIdentifyAnswer = 0x4E764566; // 'NvEf'
constexpr VstIntPtr kVendorYes = 0xBEEF;
constexpr VstIntPtr kVendorCanDo = 0xBEEF0000;
// Compared with hostKind in ProgramNameBytes to choose the larger limit for program names.
constexpr int kHostWithLongProgramNames = 1;

// One canDo string and its reply. With needsMidi set, the reply is given only by a plug-in that
// handles MIDI.
struct Capability {
    const char* text;
    VstIntPtr answer;
    bool needsMidi;
};

constexpr Capability kCapabilities[] = {
    {"receiveVstTimeInfo", 1, false},
    {"sendVstEvents", 1, true},
    {"sendVstMidiEvent", 1, true},
    {"receiveVstEvents", 1, true},
    {"receiveVstMidiEvent", 1, true},
    {"hasCockosExtensions", kVendorCanDo, false},
    {"hasCockosViewAsConfig", kVendorCanDo, false},
};
} // namespace

VstIntPtr VSTCALLBACK IPluginVST::VSTDispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                VstIntPtr value, void* ptr, float opt) {
    FloatModeScope mode; // programs, chunks and texts set engine values: our arithmetic mode
    IPluginVST* plugin = FromEffect(effect);
    if (!plugin) return 0;
    if (opcode == effClose) {
        // Wait for any call in flight, then delete without the lock: the lock dies with it.
        { LockGuard drain(plugin->stateLock); }
        // The AEffect is a member of the instance, so neither `effect` nor `plugin` may be touched
        // after this. The float mode scope lives on the stack and still ends normally.
        delete plugin;
        return 0;
    }
    // A chunk load reads the host's bytes first and takes the lock only to apply them.
    if (opcode == effSetChunk) return plugin->SetChunk(index, value, ptr);
    if (opcode == effGetParamDisplay) return plugin->ParamDisplay(index, ptr);
    // The editor's window opens and closes without the lock; the core takes it for the hooks.
    if (opcode == effEditOpen || opcode == effEditClose) return plugin->DispatchEditor(opcode, ptr);
    LockGuard hold(plugin->stateLock);
    return plugin->Dispatch(opcode, index, value, ptr, opt);
}

// Runs with stateLock held, so a case added here must not wait for another thread that needs the
// lock. Work that has to run without it belongs in VSTDispatcher, ahead of the lock.
VstIntPtr IPluginVST::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) {
    switch (opcode) {
    case effOpen:
        // Host setup comes before Open, so hostKind is already known when Open runs.
        HostSpecificSetup();
        Open();
        return 0;
    case effSetProgram:
    case effGetProgram:
    case effSetProgramName:
    case effGetProgramName:
    case effGetProgramNameIndexed:
        return DispatchProgram(opcode, index, value, ptr);
    case effGetParamLabel:
    case effGetParamName:
        return DispatchParameterText(opcode, index, ptr);
    case effSetSampleRate:
        SetSampleRate(opt);
        return 0;
    case effSetBlockSize:
        SetMaxBlock(static_cast<int>(value));
        return 0;
    case effMainsChanged:
        // The host passes its on/off switch as an integer; any value other than 0 means on.
        SetActive(value != 0);
        return 0;
    case effEditGetRect:
        return DispatchEditor(opcode, ptr);
    case effIdentify:
        return kIdentifyAnswer;
    case effGetChunk:
        if (!ptr) return 0;
        // A nonzero index asks for the current program alone, 0 for the whole bank. The two chunks
        // are separate members, so they outlive this call and a program request does not overwrite
        // the bank's chunk.
        return GetStateChunk(index != 0, index != 0 ? &programChunk : &bankChunk,
                             static_cast<void**>(ptr));
    case effProcessEvents:
        return ProcessEvents(static_cast<const VstEvents*>(ptr));
    case effCanBeAutomated:
        return 1;
    case effString2Parameter:
        return StringToParameter(index, static_cast<const char*>(ptr));
    case effGetInputProperties:
    case effGetOutputProperties:
        return PinProperties(opcode == effGetInputProperties, index,
                             static_cast<VstPinProperties*>(ptr));
    case effGetPlugCategory:
        return isInstrument ? kPlugCategSynth : kPlugCategEffect;
    case effSetSpeakerArrangement:
        // The input arrangement arrives as a pointer packed into the integer `value`, the output
        // arrangement in `ptr`.
        return SetSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr));
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString:
        return DispatchIdentity(opcode, ptr);
    case effGetVendorVersion:
        return effect.version;
    case effVendorSpecific:
        return VendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return CanDo(static_cast<const char*>(ptr));
    case effGetTailSize:
        return tailSize;
    case effGetVstVersion:
        return kVstVersion;
    case effGetMidiKeyName:
        return MidiKeyNameQuery(static_cast<MidiKeyName*>(ptr));
    case effGetSpeakerArrangement:
        // The host gets pointers to the members themselves, not copies, so they stay good only as
        // long as the instance lives. Either destination may be null and is then skipped.
        if (value) *reinterpret_cast<VstSpeakerArrangement**>(value) = &inputArrangement;
        if (ptr) *static_cast<VstSpeakerArrangement**>(ptr) = &outputArrangement;
        return 1;
    default: // effEditIdle, effIdle, effProcessVarIo and everything we do not answer
        return 0;
    }
}

// `value` is the byte count and `index` selects program or bank as in effGetChunk. On a 64-bit
// build a count of 3000000000 is above INT32_MAX (2147483647) and returns 0 before any byte is
// read.
VstIntPtr IPluginVST::SetChunk(VstInt32 index, VstIntPtr value, void* ptr) {
    // A size that does not fit the chunk's 32-bit count is refused rather than cut.
    if (!ptr || value < 0 || value > INT32_MAX) return 0;
    return SetStateChunk(index != 0, index != 0 ? &programChunk : &bankChunk, ptr,
                         static_cast<int32_t>(value));
}

VstIntPtr IPluginVST::DispatchProgram(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effSetProgram:
        // A plug-in that keeps its state in chunks ignores program changes from the host.
        // Otherwise a value outside the int range becomes -1: a plain cast of 4294967296 would
        // typically give 0 and pick the first program by mistake.
        if (!usesStateChunks)
            SelectProgram(value >= 0 && value <= INT_MAX ? static_cast<int>(value) : -1);
        return 0;
    case effGetProgram:
        return currentPreset;
    case effSetProgramName:
        RenameCurrentProgram(text);
        return 0;
    case effGetProgramName:
        CopyHostText(text, PresetName(currentPreset), ProgramNameBytes());
        return 0;
    default: // effGetProgramNameIndexed
        if (!text) return 0;
        CopyHostText(text, PresetName(index), ProgramNameBytes());
        // The return value reports whether there is a name, so an empty one counts as no answer
        // even though the text was written.
        return text[0] != '\0' ? 1 : 0;
    }
}

// Both program name queries must use this limit. The larger one is for the one host kind known to
// take long names; with another host it could write past the host's buffer.
size_t IPluginVST::ProgramNameBytes() const {
    return hostKind == kHostWithLongProgramNames ? kHostLongProgramNameBytes
                                                 : kHostProgramNameBytes;
}

// Returns 0 even when it succeeds, since the answer is the text itself. An unknown parameter index
// or a null buffer leaves the host's memory untouched.
VstIntPtr IPluginVST::DispatchParameterText(VstInt32 opcode, VstInt32 index, void* ptr) {
    const IParameter* param = Param(index);
    char* text = static_cast<char*>(ptr);
    if (!param || !text) return 0;
    if (opcode == effGetParamLabel)
        CopyHostText(text, param->HostLabel(), kHostParamTextBytes);
    else // effGetParamName
        CopyHostText(text, param->Name(), kHostParamTextBytes);
    return 0;
}

VstIntPtr IPluginVST::ParamDisplay(VstInt32 index, void* ptr) {
    char* text = static_cast<char*>(ptr);
    if (!Param(index) || !text) return 0;
    // The text is built at the core's full size first, then cut to the host's shorter limit by the
    // copy below.
    char display[kParamTextSize] = {};
    FormatParam(index, ParamPlainValue(index), display);
    CopyHostText(text, display, kHostParamTextBytes);
    return 0;
}

// Entered in two lock states: effEditGetRect comes through Dispatch with stateLock held, while
// open and close come straight from VSTDispatcher without it. Code shared by the cases must
// therefore neither take the lock nor rely on it.
VstIntPtr IPluginVST::DispatchEditor(VstInt32 opcode, void* ptr) {
    switch (opcode) {
    case effEditGetRect:
        // The host receives the address of editorRect, so later changes to the member show through
        // a pointer it has kept.
        if (!ptr || !editor) return 0;
        *static_cast<ERect**>(ptr) = &editorRect;
        return 1;
    case effEditOpen:
        return OpenEditor(ptr, false) ? 1 : 0;
    default: // effEditClose
        if (!HasEditor()) return 0;
        CloseEditor();
        return 1;
    }
}

// The three opcodes exclude one another, so at most one copy runs. The effect name has its own
// limit, apart from the one shared by vendor and product text.
VstIntPtr IPluginVST::DispatchIdentity(VstInt32 opcode, void* ptr) {
    char* text = static_cast<char*>(ptr);
    if (!text) return 0;
    if (opcode == effGetEffectName) CopyHostText(text, effectName, kHostEffectNameBytes);
    if (opcode == effGetVendorString) CopyHostText(text, makerName, kHostVendorTextBytes);
    if (opcode == effGetProductString) CopyHostText(text, productName, kHostVendorTextBytes);
    return 1;
}

VstIntPtr IPluginVST::StringToParameter(VstInt32 index, const char* text) {
    if (!Param(index)) return 0;
    // In VST 2.4 a null text only asks whether this parameter can be set from text, so nothing is
    // changed and a valid index is answered with 1.
    if (!text) return 1;
    return SetParamFromText(index, text) ? 1 : 0;
}

VstIntPtr IPluginVST::PinProperties(bool isInput, VstInt32 index, VstPinProperties* properties) {
    int count = isInput ? InputCount() : OutputCount();
    if (!properties || index < 0 || index >= count) return 0;
    properties->flags = kVstPinIsActive;
    // Only the first pin of a pair is marked stereo, and only if it has a partner. With 3
    // channels, pin 0 gets the flag, pin 1 does not because it is odd, and pin 2 does not because
    // 2 < 2 fails.
    if (index % 2 == 0 && index < count - 1) properties->flags |= kVstPinIsStereo;
    const size_t channel = static_cast<size_t>(index);
    const char* label = isInput ? inputChannels[channel].label : outputChannels[channel].label;
    if (label[0] != '\0') {
        CopyHostText(properties->label, label, kHostVendorTextBytes);
    } else {
        // Channels without a label are numbered from 1 for the user, so input index 0 reads "Input
        // 1".
        std::snprintf(properties->label, kHostVendorTextBytes, isInput ? "Input %d" : "Output %d",
                      index + 1);
    }
    return 1;
}

// A null pointer leaves the connections on that side as they are.
VstIntPtr IPluginVST::SetSpeakerArrangement(VstSpeakerArrangement* input,
                                            VstSpeakerArrangement* output) {
    if (input) {
        int n = input->numChannels;
        SetInputConnections(0, n, true);
        SetInputConnections(n, InputCount() - n, false);
    }
    if (output) {
        int n = output->numChannels;
        SetOutputConnections(0, n, true);
        SetOutputConnections(n, OutputCount() - n, false);
    }
    return 1;
}

// Matches the whole string, case included. An unknown string returns 0, which in VST 2.4 means
// "don't know"; an explicit no would be -1.
VstIntPtr IPluginVST::CanDo(const char* text) const {
    if (!text) return 0;
    for (const Capability& capability : kCapabilities) {
        if (std::strcmp(text, capability.text) != 0) continue;
        return (!capability.needsMidi || handlesMidi) ? capability.answer : 0;
    }
    return 0;
}

// Here `index` carries a second opcode saying what is asked, `value` the parameter index and `opt`
// a parameter value.
VstIntPtr IPluginVST::VendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // The range is checked at full pointer width before the cast to int, so an oversized value
    // cannot be cut down to a valid index.
    const IParameter* param =
        (value >= 0 && value < ParamCount()) ? Param(static_cast<int>(value)) : nullptr;
    if (index == effGetParamDisplay) {
        char* text = static_cast<char*>(ptr);
        if (!text) return 0;
        if (param) {
            char display[kParamTextSize] = {};
            // Formats the value passed in `opt`, not the parameter's current one, so a host can
            // ask how any value would read without changing the parameter.
            param->FormatValue(opt, true, display, true);
            CopyHostText(text, display, kHostParamTextBytes);
        }
        // Also reached with an unknown parameter: the reply is still yes, but the text is left
        // alone.
        return kVendorYes;
    }
    if (index == effGetParamName) return (param && param->UsesIntegerSteps()) ? kVendorYes : 0;
    return 0;
}

VstIntPtr IPluginVST::MidiKeyNameQuery(MidiKeyName* key) {
    if (!key) return 0;
    // Zeroed first, so the copy below gets a valid empty string even if no name is written.
    char name[kHostVendorTextBytes] = {};
    bool named = MidiNoteName(key->thisKeyNumber, name);
    CopyHostText(key->keyName, name, kHostVendorTextBytes);
    return named ? 1 : 0;
}

// Passes events on one by one in the host's order. Null entries and types other than MIDI and
// SysEx are skipped, and any non-null list is answered with 1.
VstIntPtr IPluginVST::ProcessEvents(const VstEvents* events) {
    if (!events) return 0;
    // The array is declared with two entries but holds numEvents: index it through a pointer,
    // not as the declared array.
    VstEvent* const* entries = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = entries[i];
        if (!event) continue;
        // All event kinds begin with the same header, so the type can be read before the cast; the
        // cast is valid only after this check.
        if (event->type == kVstMidiType) {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            MidiMessage message;
            message.offset = midi->deltaFrames;
            // midiData holds plain chars, which may be signed: a note-on status 0x90 would read as
            // -112. The cast restores 144.
            message.status = static_cast<uint8_t>(midi->midiData[0]);
            message.data1 = static_cast<uint8_t>(midi->midiData[1]);
            message.data2 = static_cast<uint8_t>(midi->midiData[2]);
            QueueMidiMessages(&message, 1);
        } else if (event->type == kVstSysExType) {
            const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
            SysExMessage message;
            message.offset = sysex->deltaFrames;
            message.size = sysex->dumpBytes;
            // Points at the host's dump without copying it. The host owns those bytes, so they can
            // be relied on only during this call.
            message.data = reinterpret_cast<const uint8_t*>(sysex->sysexDump);
            HandleSysEx(&message);
        }
    }
    return 1;
}
