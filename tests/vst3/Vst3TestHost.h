// A small VST 3 host: loads the real bundle's binary as a host does, through the module entry
// and GetPluginFactory, and drives one instance through its interfaces.
#pragma once

#include "HostObjects.h"
#include "ModuleLoader.h"
#include "Vst3Interfaces.h"

#include <memory>
#include <string>
#include <vector>

// The bundle's binary for this platform, under KOLVANE_VST3_BUNDLE.
std::string BundleBinary();

class Vst3Module {
public:
    explicit Vst3Module(const std::string& binary = BundleBinary());
    ~Vst3Module(); // releases the factory, then the module's exit call
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    bool Loaded() const { return factory != nullptr; }
    const std::string& Error() const { return error; }
    vst3::IPluginFactory* Factory() const { return factory; }
    void* Symbol(const char* name) const { return loader.Symbol(name); }

private:
    ModuleLoader loader;
    vst3::IPluginFactory* factory = nullptr;
    std::string error;
};

// The window type this platform's hosts attach views with: "HWND" or "X11EmbedWindowID".
extern const char* const kHostWindowType;

// The audio class's id from the factory's listing.
bool FindAudioClass(vst3::IPluginFactory* factory, char cid[16]);

// One instance: the component, the interfaces a host asks it for, and the host's handler.
class Vst3Instance {
public:
    explicit Vst3Instance(Vst3Module& module);
    ~Vst3Instance(); // processing off, inactive, terminated, released
    Vst3Instance(const Vst3Instance&) = delete;
    Vst3Instance& operator=(const Vst3Instance&) = delete;

    bool Usable() const { return component && processor && controller; }
    // setupProcessing with `sampleSize`, then setActive and setProcessing; false on a refusal.
    bool Start(double rate, int maxBlock, int32_t sampleSize = vst3::kSample32);
    void Stop();

    // One process call into `left` and `right` (floats or doubles by `sampleSize` of Start).
    vst3::tresult Process(int frames, float* left, float* right, EventList* events = nullptr,
                          ParameterChanges* changes = nullptr);
    vst3::tresult ProcessDouble(int frames, double* left, double* right,
                                EventList* events = nullptr, ParameterChanges* changes = nullptr);

    std::vector<uint8_t> State();
    vst3::tresult LoadState(const std::vector<uint8_t>& bytes, int32_t pieceLimit = 1 << 30);
    // The editor as a host opens it: createView, setFrame and attached into `parent` (an XID
    // or an HWND); null, with nothing left over, when the plug-in refused.
    vst3::IPlugView* OpenView(void* parent, vst3::IPlugFrame* frame);
    // removed, the frame taken back, then the view released; false when removed refused.
    bool CloseView(vst3::IPlugView* view);

    std::string ParamText(vst3::ParamID id, double normalized);
    std::string ProgramName(int program);

    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;
    vst3::IUnitInfo* units = nullptr;
    vst3::IMidiMapping* mapping = nullptr;
    RecordingHandler handler;

private:
    template <typename Sample>
    vst3::tresult ProcessBlock(int32_t sampleSize, int frames, Sample* left, Sample* right,
                               EventList* events, ParameterChanges* changes);
    bool active = false;
};

std::string FromUtf16(const vst3::char16* text);
std::vector<vst3::char16> ToUtf16(const std::string& text);
