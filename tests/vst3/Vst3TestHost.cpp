// Loading the bundle's binary, making an instance, and the calls a host makes on it.
#include "Vst3TestHost.h"

#include <cstring>

namespace {
// Loads a VST 3 binary, makes one instance of its audio class and carries out a host's calls on
// it. Vst3Module enters the binary and gets the factory; Vst3Instance creates the component and
// asks it for its other interfaces through Query. Query gives null for a null object or a refused
// interface, so lookups can be chained. Start must succeed before blocks are processed, and
// teardown goes in the reverse order, ending with the module's exit call.
template <typename Interface> Interface* Query(vst3::FUnknown* object) {
    void* found = nullptr;
    if (!object || object->queryInterface(Interface::iid.bytes, &found) != vst3::kResultOk)
        return nullptr;
    return static_cast<Interface*>(found);
}

// Takes the pointer by reference to clear it, so a second call does nothing.
template <typename Interface> void Release(Interface*& object) {
    if (object) object->release();
    object = nullptr;
}

#if defined(_WIN32)
using EntryCall = bool(VST3_API*)();
constexpr const char* kEntryName = "InitDll";
constexpr const char* kExitName = "ExitDll";
#else
using EntryCall = bool (*)(void*);
using ExitCall = bool (*)();
constexpr const char* kEntryName = "ModuleEntry";
constexpr const char* kExitName = "ModuleExit";
#endif
using FactoryCall = vst3::IPluginFactory*(VST3_API*)();
} // namespace

#if defined(_WIN32)
const char* const kHostWindowType = "HWND";
#else
const char* const kHostWindowType = "X11EmbedWindowID";
#endif

std::string BundleBinary() {
#if defined(_WIN32)
    // The size of a pointer tells how this test was built; a process can load only a binary of its
    // own architecture.
    const char* folder = sizeof(void*) == 8 ? "x86_64-win" : "x86-win";
    return std::string(KOLVANE_VST3_BUNDLE) + "/Contents/" + folder + "/Kolvane.vst3";
#else
    return std::string(KOLVANE_VST3_BUNDLE) + "/Contents/x86_64-linux/Kolvane.so";
#endif
}

Vst3Module::Vst3Module(const std::string& binary) : loader(binary) {
    if (!loader.Loaded()) {
        error = loader.Error();
        return;
    }
    auto entry = reinterpret_cast<EntryCall>(loader.Symbol(kEntryName));
    auto getFactory = reinterpret_cast<FactoryCall>(loader.Symbol("GetPluginFactory"));
#if defined(_WIN32)
    const bool entered = entry && entry();
#else
    // The Linux entry takes the library's handle, the Windows one nothing. If the symbol is
    // missing, && skips the call.
    const bool entered = entry && entry(loader.NativeHandle());
#endif
    if (!entered || !getFactory) {
        error = "no module entry or GetPluginFactory";
        return;
    }
    factory = getFactory();
    if (!factory) error = "GetPluginFactory gave no factory";
}

Vst3Module::~Vst3Module() {
    if (!factory) return;
    // The factory's code is in the module, so it is released before the exit call, and both come
    // before `loader` is destroyed.
    factory->release();
#if defined(_WIN32)
    // The exit function has the same signature as the entry on Windows, hence the shared type.
    auto leave = reinterpret_cast<EntryCall>(loader.Symbol(kExitName));
#else
    auto leave = reinterpret_cast<ExitCall>(loader.Symbol(kExitName));
#endif
    if (leave) leave();
}

// Takes the first class of the audio category, skipping those whose info cannot be read. `cid` is
// written only when the result is true; a null factory gives false.
bool FindAudioClass(vst3::IPluginFactory* factory, char cid[16]) {
    for (int32_t i = 0; factory && i < factory->countClasses(); ++i) {
        vst3::PClassInfo info = {};
        if (factory->getClassInfo(i, &info) != vst3::kResultOk) continue;
        if (std::strcmp(info.category, "Audio Module Class") != 0) continue;
        std::memcpy(cid, info.cid, 16);
        return true;
    }
    return false;
}

Vst3Instance::Vst3Instance(Vst3Module& module) {
    char cid[16] = {};
    if (!module.Loaded() || !FindAudioClass(module.Factory(), cid)) return;
    void* made = nullptr;
    if (module.Factory()->createInstance(cid, vst3::IComponent::iid.bytes, &made) !=
        vst3::kResultOk)
        return;
    component = static_cast<vst3::IComponent*>(made);
    if (component->initialize(nullptr) != vst3::kResultOk) return;
    processor = Query<vst3::IAudioProcessor>(component);
    // The controller is asked of the component itself, so this works for a plug-in whose component
    // and controller are one object. A separate controller class would not be found.
    controller = Query<vst3::IEditController>(component);
    units = Query<vst3::IUnitInfo>(controller);
    mapping = Query<vst3::IMidiMapping>(controller);
    if (controller) controller->setComponentHandler(&handler);
}

Vst3Instance::~Vst3Instance() {
    // Processing ends first, then the handler is taken back while the controller is still held.
    // The component goes last because terminate needs it.
    Stop();
    if (controller) controller->setComponentHandler(nullptr);
    Release(mapping);
    Release(units);
    Release(controller);
    Release(processor);
    if (component) component->terminate();
    Release(component);
}

bool Vst3Instance::Start(double rate, int maxBlock, int32_t sampleSize) {
    // Buses are arranged and switched on before the setup, and the setup comes before activation,
    // since the plug-in refuses a setup while active.
    vst3::SpeakerArrangement stereo = vst3::kStereo;
    processor->setBusArrangements(nullptr, 0, &stereo, 1);
    component->activateBus(vst3::kAudio, vst3::kOutput, 0, 1);
    component->activateBus(vst3::kEvent, vst3::kInput, 0, 1);
    vst3::ProcessSetup setup = {0, sampleSize, maxBlock, rate};
    if (processor->setupProcessing(&setup) != vst3::kResultOk) return false;
    if (component->setActive(1) != vst3::kResultOk) return false;
    // Set before setProcessing, so that Stop still deactivates the component when that last call
    // fails.
    active = true;
    return processor->setProcessing(1) == vst3::kResultOk;
}

void Vst3Instance::Stop() {
    if (!active) return;
    // Undoes Start in reverse, processing before activation. Stop may be called twice; the second
    // call returns at once.
    processor->setProcessing(0);
    component->setActive(0);
    active = false;
}

// Serves both sample sizes; `sampleSize` must agree with Sample, as it does in the two callers
// below. `events` and `changes` may be null, which means the block has none.
template <typename Sample>
vst3::tresult Vst3Instance::ProcessBlock(int32_t sampleSize, int frames, Sample* left,
                                         Sample* right, EventList* events,
                                         ParameterChanges* changes) {
    Sample* channels[2] = {left, right};
    vst3::AudioBusBuffers output = {};
    output.numChannels = 2;
    if constexpr (sizeof(Sample) == 8)
        output.channelBuffers64 = channels;
    else
        output.channelBuffers32 = channels;
    // Both channels' bits, 1 and 2, are set beforehand, so the plug-in receives flags that call
    // the output silent.
    output.silenceFlags = 3;
    // Zeroing leaves no input bus and no lists for outgoing events or changes.
    vst3::ProcessData data = {};
    data.symbolicSampleSize = sampleSize;
    data.numSamples = frames;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputParameterChanges = changes;
    data.inputEvents = events;
    return processor->process(&data);
}

vst3::tresult Vst3Instance::Process(int frames, float* left, float* right, EventList* events,
                                    ParameterChanges* changes) {
    return ProcessBlock(vst3::kSample32, frames, left, right, events, changes);
}

vst3::tresult Vst3Instance::ProcessDouble(int frames, double* left, double* right,
                                          EventList* events, ParameterChanges* changes) {
    return ProcessBlock(vst3::kSample64, frames, left, right, events, changes);
}

std::vector<uint8_t> Vst3Instance::State() {
    MemoryStream stream;
    // A failed save gives an empty vector, the same as a state of no bytes.
    if (component->getState(&stream) != vst3::kResultOk) return {};
    return stream.bytes;
}

vst3::tresult Vst3Instance::LoadState(const std::vector<uint8_t>& bytes, int32_t pieceLimit) {
    // With a small `pieceLimit` the component has to read in a loop: 10 bytes at a limit of 4 take
    // reads of 4, 4 and 2.
    MemoryStream stream(bytes, pieceLimit);
    return component->setState(&stream);
}

vst3::IPlugView* Vst3Instance::OpenView(void* parent, vst3::IPlugFrame* frame) {
    vst3::IPlugView* view = controller->createView("editor");
    if (!view) return nullptr;
    // The view gets its frame before it is attached. If attaching fails, the frame is taken away
    // and the view released here; otherwise the caller holds the reference and gives it back
    // through CloseView.
    view->setFrame(frame);
    if (view->attached(parent, kHostWindowType) == vst3::kResultOk) return view;
    view->setFrame(nullptr);
    view->release();
    return nullptr;
}

bool Vst3Instance::CloseView(vst3::IPlugView* view) {
    // The result is kept because the view must not be used after its release.
    const bool removed = view->removed() == vst3::kResultOk;
    view->setFrame(nullptr);
    view->release();
    return removed;
}

std::string Vst3Instance::ParamText(vst3::ParamID id, double normalized) {
    vst3::String128 text = {};
    if (controller->getParamStringByValue(id, normalized, text) != vst3::kResultOk) return "?";
    return FromUtf16(text);
}

std::string Vst3Instance::ProgramName(int program) {
    vst3::String128 name = {};
    // Asks for program list 1. A refusal gives "?", as in ParamText.
    if (units->getProgramName(1, program, name) != vst3::kResultOk) return "?";
    return FromUtf16(name);
}

std::string FromUtf16(const vst3::char16* text) {
    std::string out;
    // Reads up to the terminating 0. A unit outside ASCII becomes "?", so a character stored as a
    // surrogate pair gives two.
    for (; *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

std::vector<vst3::char16> ToUtf16(const std::string& text) {
    // Each byte becomes one unit, which is right for ASCII text. The added 0 ends the string, so
    // the vector is one longer than the text.
    std::vector<vst3::char16> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}
