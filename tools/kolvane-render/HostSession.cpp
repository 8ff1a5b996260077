// HostSession: module loading, instance set-up, event delivery and block processing.
#include "HostSession.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

using EntryPoint = AEffect*(VSTCALLBACK*)(audioMasterCallback);

constexpr char kHostProduct[] = "kolvane-render";
constexpr char kHostVendor[] = "Kolvane";
constexpr VstIntPtr kHostVersion = 10000;
constexpr double kHostTempo = 120.0;
constexpr size_t kTextBuffer = 512; // more than any text a plug-in should write

// The callback answers creation-time calls before the instance's user field can be set.
HostSession* sessionBeingCreated = nullptr;

static_assert(offsetof(VstEvents, events) == 2 * sizeof(VstIntPtr),
              "the event batch keeps the header in two pointer-sized words");

// The size test comes first because std::equal walks b for the length of a. Taking the characters
// as unsigned char matters since std::tolower is undefined for negative values other than EOF.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The destination's size is not known here, so the text must fit what the plug-in provides; the
// longer of the two host strings takes 15 bytes with its terminator.
void CopyText(void* destination, const char* text) {
    if (destination) std::strcpy(static_cast<char*>(destination), text);
}

} // namespace

// Undoes Start in reverse order, then closes the instance. The effect must not be used after
// effClose, and the module is released after this body, so the plug-in's code is still loaded for
// these calls.
HostSession::~HostSession() {
    if (!effect) return;
    if (processing) {
        Dispatch(effStopProcess);
        Dispatch(effMainsChanged, 0, 0);
    }
    Dispatch(effClose);
}

bool HostSession::Open(const std::string& modulePath, double sampleRate, int frames,
                       std::string& error) {
    if (!CreateInstance(modulePath, error)) return false;
    // Render reads the first output pointer without a check, so an instance without outputs is
    // refused before any buffers are set up.
    if (effect->numOutputs < 1) {
        error = modulePath + " has no audio outputs";
        return false;
    }
    Configure(sampleRate, frames);
    return true;
}

bool HostSession::CreateInstance(const std::string& modulePath, std::string& error) {
    struct stat info;
    if (stat(modulePath.c_str(), &info) != 0) {
        error = "module not found: " + modulePath;
        return false;
    }
    module = std::make_unique<ModuleLoader>(modulePath);
    if (!module->Loaded()) {
        error = "cannot load module " + modulePath + ": " + module->Error();
        return false;
    }
    auto entry = reinterpret_cast<EntryPoint>(module->Symbol("VSTPluginMain"));
    // Older VST 2 plug-ins export their entry point under this name.
    if (!entry) entry = reinterpret_cast<EntryPoint>(module->Symbol("main"));
    if (!entry) {
        error = modulePath + " is not a VST 2.4 plug-in: it exports neither VSTPluginMain "
                             "nor main";
        return false;
    }
    // The plug-in may call the host from inside its entry point, when it has no AEffect to pass or
    // one whose user field is still empty. Callback then falls back on this pointer. Being a
    // single global, it supports one creation at a time.
    sessionBeingCreated = this;
    AEffect* created = entry(&HostSession::Callback);
    sessionBeingCreated = nullptr;
    // The magic is checked before any function pointer in the structure is used. The member is set
    // only afterwards, so the destructor leaves a rejected instance alone.
    if (!created || created->magic != kEffectMagic) {
        error = modulePath + (created ? " is not a VST 2.4 plug-in: its AEffect has a bad magic"
                                      : " created no instance");
        return false;
    }
    effect = created;
    // From here on, Callback finds the session through this field.
    effect->user = this;
    return true;
}

// Needs the instance from CreateInstance and a positive frame count, since Render advances by
// blockSize. The time info and buffers are filled in first, so a plug-in that asks for the time
// during effOpen already gets the sample rate and tempo.
void HostSession::Configure(double sampleRate, int frames) {
    blockSize = frames;
    timeInfo = {};
    timeInfo.sampleRate = sampleRate;
    timeInfo.tempo = kHostTempo;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags =
        kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;

    const std::vector<float> silence(static_cast<size_t>(frames), 0.0f);
    inputBuffers.assign(static_cast<size_t>(effect->numInputs), silence);
    outputBuffers.assign(static_cast<size_t>(effect->numOutputs), silence);
    inputPointers.clear();
    outputPointers.clear();
    // The pointers are collected once all buffers exist. Resizing a buffer later would leave them
    // dangling, so Process only refills the contents.
    for (auto& buffer : inputBuffers)
        inputPointers.push_back(buffer.data());
    for (auto& buffer : outputBuffers)
        outputPointers.push_back(buffer.data());

    Dispatch(effOpen);
    // The rate travels in the float argument of the dispatcher, while timeInfo keeps it as a
    // double.
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    Dispatch(effSetBlockSize, 0, frames);
}

VstIntPtr HostSession::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::string HostSession::ProgramName(int index) {
    char text[kTextBuffer] = {};
    Dispatch(effGetProgramNameIndexed, index, 0, text);
    // The length is bounded by the buffer: a plug-in that writes nothing yields an empty string,
    // and text without a terminator ends at 512 characters.
    return std::string(text, strnlen(text, sizeof text));
}

std::string HostSession::ParamName(int index) {
    char text[kTextBuffer] = {};
    Dispatch(effGetParamName, index, 0, text);
    return std::string(text, strnlen(text, sizeof text));
}

bool HostSession::SelectProgram(int index, std::string& error) {
    if (index < 0 || index >= ProgramCount()) {
        error = "program " + std::to_string(index) + " does not exist (the plug-in has " +
                std::to_string(ProgramCount()) + " programs, 0 to " +
                std::to_string(ProgramCount() - 1) + ")";
        return false;
    }
    Dispatch(effBeginSetProgram);
    Dispatch(effSetProgram, 0, index);
    Dispatch(effEndSetProgram);
    return true;
}

// An exact match anywhere wins over a match that ignores case: with "mix" at 2 and "Mix" at 5,
// asking for "Mix" gives 5 and "MIX" gives 2. Among duplicates the lowest index is taken. The
// result -1 is an index that SetParam refuses.
int HostSession::FindParam(const std::string& name) {
    std::vector<std::string> names;
    for (int index = 0; index < ParamCount(); ++index)
        names.push_back(ParamName(index));
    for (size_t index = 0; index < names.size(); ++index) {
        if (names[index] == name) return static_cast<int>(index);
    }
    for (size_t index = 0; index < names.size(); ++index) {
        if (SameIgnoringCase(names[index], name)) return static_cast<int>(index);
    }
    return -1;
}

bool HostSession::SetParam(int index, float normalized, std::string& error) {
    if (index < 0 || index >= ParamCount()) {
        error = "parameter " + std::to_string(index) + " does not exist (the plug-in has " +
                std::to_string(ParamCount()) + " parameters)";
        return false;
    }
    // Only the index has been checked; the value reaches the plug-in as given.
    effect->setParameter(effect, index, normalized);
    return true;
}

// Safe to repeat, so Render calls it every time. The plug-in is switched on before processing is
// announced, and the flag tells the destructor to undo both.
void HostSession::Start() {
    if (processing) return;
    Dispatch(effMainsChanged, 0, 1);
    Dispatch(effStartProcess);
    processing = true;
}

// Events must be sorted by frame, counted from the start of this call, whereas timeInfo runs on
// across calls. With a block size of 512, 1000 frames become blocks of 512 and 488. Events at or
// beyond the last frame are not sent. A sink that returns false ends the render early and leaves
// the plug-in processing.
bool HostSession::Render(const EventList& events, int64_t frames, const BlockSink& sink) {
    Start();
    size_t next = 0;
    for (int64_t start = 0; start < frames; start += blockSize) {
        int count = static_cast<int>(std::min<int64_t>(blockSize, frames - start));
        // Events go first because their offsets refer to the block about to be processed. Time
        // advances last, so that a plug-in asking during Process sees the block's start.
        DeliverEvents(events, next, start, count);
        Process(count);
        AdvanceTime(count);
        const float* left = outputPointers[0];
        // A mono plug-in is heard on both sides; outputs beyond the second are ignored.
        const float* right = outputPointers.size() > 1 ? outputPointers[1] : left;
        if (!sink(left, right, count)) return false;
    }
    return true;
}

void HostSession::DeliverEvents(const EventList& events, size_t& next, int64_t blockStart,
                                int frames) {
    midiEvents.clear();
    // For a block of 512 frames starting at 512, an event at 700 gets offset 188 and one at 1024
    // waits for the next block. An event listed too late, with a frame before this block, is
    // clamped to offset 0.
    for (; next < events.size() && events[next].frame < blockStart + frames; ++next) {
        const TimedEvent& timed = events[next];
        VstMidiEvent event = {};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = static_cast<VstInt32>(std::max<int64_t>(0, timed.frame - blockStart));
        event.midiData[0] = static_cast<char>(timed.status);
        event.midiData[1] = static_cast<char>(timed.data1);
        event.midiData[2] = static_cast<char>(timed.data2);
        midiEvents.push_back(event);
    }
    if (midiEvents.empty()) return;
    // Two words for the header plus one per pointer, as asserted at the top: three events take
    // five words.
    eventBatch.assign(2 + midiEvents.size(), 0);
    auto* batch = reinterpret_cast<VstEvents*>(eventBatch.data());
    batch->numEvents = static_cast<VstInt32>(midiEvents.size());
    // Pointers are taken in a second pass because push_back can move the events while the vector
    // grows. Both vectors are members, so the batch outlives the dispatcher call and stays intact
    // through Process.
    for (size_t i = 0; i < midiEvents.size(); ++i) {
        batch->events[i] = reinterpret_cast<VstEvent*>(&midiEvents[i]);
    }
    Dispatch(effProcessEvents, 0, 0, batch);
}

void HostSession::Process(int frames) {
    // Refilled for each block because the plug-in receives writable pointers and could have
    // changed the silence.
    for (auto& buffer : inputBuffers)
        std::fill(buffer.begin(), buffer.end(), 0.0f);
    // Both the flag and the pointer are required before the replacing call is used; it overwrites
    // the outputs, so they need no clearing.
    bool replacing = (effect->flags & effFlagsCanReplacing) && effect->processReplacing;
    if (replacing) {
        effect->processReplacing(effect, inputPointers.data(), outputPointers.data(), frames);
        return;
    }
    // The old accumulating call adds to what the buffers hold.
    for (auto& buffer : outputBuffers)
        std::fill(buffer.begin(), buffer.end(), 0.0f);
    effect->process(effect, inputPointers.data(), outputPointers.data(), frames);
}

void HostSession::AdvanceTime(int frames) {
    timeInfo.samplePos += frames;
    // Derived from the total sample count, so rounding does not build up over the blocks. At 44100
    // Hz and tempo 120, sample 22050 is 0.5 s * 2 = 1 quarter note.
    timeInfo.ppqPos = timeInfo.samplePos / timeInfo.sampleRate * (timeInfo.tempo / 60.0);
    // A 4/4 bar is four quarter notes long: position 5.5 lies in the bar that starts at 4.0.
    timeInfo.barStartPos = timeInfo.ppqPos - std::fmod(timeInfo.ppqPos, 4.0);
}

VstIntPtr VSTCALLBACK HostSession::Callback(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr,
                                            void* ptr, float) {
    auto* session =
        effect && effect->user ? static_cast<HostSession*>(effect->user) : sessionBeingCreated;
    // The version needs no session, so it is answered even when none can be found; other requests
    // then get 0.
    if (opcode == audioMasterVersion) return kVstVersion;
    return session ? session->Answer(opcode, ptr) : 0;
}

VstIntPtr HostSession::Answer(VstInt32 opcode, void* ptr) {
    switch (opcode) {
    case audioMasterGetTime:
        // The plug-in receives a pointer to the session's own structure, whose values change with
        // each AdvanceTime.
        return reinterpret_cast<VstIntPtr>(&timeInfo);
    case audioMasterGetCurrentProcessLevel:
        return kVstProcessLevelOffline;
    case audioMasterGetProductString:
        CopyText(ptr, kHostProduct);
        return 1;
    case audioMasterGetVendorString:
        CopyText(ptr, kHostVendor);
        return 1;
    case audioMasterGetVendorVersion:
        return kHostVersion;
    case audioMasterWantMidi:
        return 1;
    default:
        return 0;
    }
}
