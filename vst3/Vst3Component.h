// Kolvane's VST 3 plug-in as one object: component, processor and controller over one core
// instance, so the processor's values, programs and bank are the controller's without copies.
#pragma once

#include "BlockPieces.h"
#include "IHostServices.h"
#include "Vst3Interfaces.h"

#include <atomic>

class IPluginBase;
class Vst3View;

// IComponent and IEditController both declare setState and getState, for different states: each
// half forwards its pair under its own names.
class ComponentHalf : public vst3::IComponent {
public:
    vst3::tresult VST3_API setState(vst3::IBStream* state) final { return LoadWholeState(state); }
    vst3::tresult VST3_API getState(vst3::IBStream* state) final { return SaveWholeState(state); }
    virtual vst3::tresult LoadWholeState(vst3::IBStream* state) = 0;
    virtual vst3::tresult SaveWholeState(vst3::IBStream* state) = 0;
};

class ControllerHalf : public vst3::IEditController {
public:
    vst3::tresult VST3_API setState(vst3::IBStream* state) final {
        return LoadControllerState(state);
    }
    vst3::tresult VST3_API getState(vst3::IBStream* state) final {
        return SaveControllerState(state);
    }
    virtual vst3::tresult LoadControllerState(vst3::IBStream* state) = 0;
    virtual vst3::tresult SaveControllerState(vst3::IBStream* state) = 0;
};

class Vst3Component final : public ComponentHalf,
                            public vst3::IAudioProcessor,
                            public vst3::IProcessContextRequirements,
                            public ControllerHalf,
                            public vst3::IMidiMapping,
                            public vst3::IUnitInfo,
                            private IHostServices {
public:
    // Host main thread, under the module's creation lock; throws std::bad_alloc.
    Vst3Component();
    Vst3Component(const Vst3Component&) = delete;
    Vst3Component& operator=(const Vst3Component&) = delete;

    // FUnknown: one reference count for every interface of the object.
    vst3::tresult VST3_API queryInterface(const char* asked, void** object) override;
    uint32_t VST3_API addRef() override;
    uint32_t VST3_API release() override;

    // IPluginBase, reached through the component and the controller alike.
    vst3::tresult VST3_API initialize(vst3::FUnknown* context) override;
    vst3::tresult VST3_API terminate() override;

    // IComponent (Vst3Component.cpp).
    vst3::tresult VST3_API getControllerClassId(char* classId) override;
    vst3::tresult VST3_API setIoMode(vst3::IoMode mode) override;
    int32_t VST3_API getBusCount(vst3::MediaType type, vst3::BusDirection direction) override;
    vst3::tresult VST3_API getBusInfo(vst3::MediaType type, vst3::BusDirection direction,
                                      int32_t index, vst3::BusInfo* info) override;
    vst3::tresult VST3_API getRoutingInfo(vst3::RoutingInfo* in, vst3::RoutingInfo* out) override;
    vst3::tresult VST3_API activateBus(vst3::MediaType type, vst3::BusDirection direction,
                                       int32_t index, vst3::TBool state) override;
    vst3::tresult VST3_API setActive(vst3::TBool state) override;
    // The whole state: the bank chunk's bytes, then the current program.
    vst3::tresult LoadWholeState(vst3::IBStream* state) override;
    vst3::tresult SaveWholeState(vst3::IBStream* state) override;

    // IAudioProcessor (Vst3ComponentProcess.cpp).
    vst3::tresult VST3_API setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t numIns,
                                              vst3::SpeakerArrangement* outputs,
                                              int32_t numOuts) override;
    vst3::tresult VST3_API getBusArrangement(vst3::BusDirection direction, int32_t index,
                                             vst3::SpeakerArrangement* arrangement) override;
    vst3::tresult VST3_API canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t VST3_API getLatencySamples() override { return 0; }
    vst3::tresult VST3_API setupProcessing(vst3::ProcessSetup* setup) override;
    vst3::tresult VST3_API setProcessing(vst3::TBool state) override;
    vst3::tresult VST3_API process(vst3::ProcessData* data) override;
    uint32_t VST3_API getTailSamples() override;
    uint32_t VST3_API getProcessContextRequirements() override { return 0; }

    // IEditController (Vst3ComponentController.cpp). The component state is the controller's
    // too, so the controller's own state is empty.
    vst3::tresult VST3_API setComponentState(vst3::IBStream* state) override;
    vst3::tresult LoadControllerState(vst3::IBStream* state) override;
    vst3::tresult SaveControllerState(vst3::IBStream* state) override;
    int32_t VST3_API getParameterCount() override;
    vst3::tresult VST3_API getParameterInfo(int32_t index, vst3::ParameterInfo* info) override;
    vst3::tresult VST3_API getParamStringByValue(vst3::ParamID id, vst3::ParamValue normalized,
                                                 vst3::char16* text) override;
    vst3::tresult VST3_API getParamValueByString(vst3::ParamID id, vst3::char16* text,
                                                 vst3::ParamValue* normalized) override;
    vst3::ParamValue VST3_API normalizedParamToPlain(vst3::ParamID id,
                                                     vst3::ParamValue normalized) override;
    vst3::ParamValue VST3_API plainParamToNormalized(vst3::ParamID id,
                                                     vst3::ParamValue plain) override;
    vst3::ParamValue VST3_API getParamNormalized(vst3::ParamID id) override;
    vst3::tresult VST3_API setParamNormalized(vst3::ParamID id,
                                              vst3::ParamValue normalized) override;
    vst3::tresult VST3_API setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* VST3_API createView(vst3::FIDString name) override;

    // IMidiMapping and IUnitInfo (Vst3ComponentPrograms.cpp).
    vst3::tresult VST3_API getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                       vst3::CtrlNumber controller,
                                                       vst3::ParamID* id) override;
    int32_t VST3_API getUnitCount() override { return 1; }
    vst3::tresult VST3_API getUnitInfo(int32_t index, vst3::UnitInfo* info) override;
    int32_t VST3_API getProgramListCount() override { return 1; }
    vst3::tresult VST3_API getProgramListInfo(int32_t index, vst3::ProgramListInfo* info) override;
    vst3::tresult VST3_API getProgramName(vst3::ProgramListID list, int32_t program,
                                          vst3::char16* name) override;
    vst3::tresult VST3_API getProgramInfo(vst3::ProgramListID list, int32_t program,
                                          const char* attribute, vst3::char16* value) override;
    vst3::tresult VST3_API hasProgramPitchNames(vst3::ProgramListID list, int32_t program) override;
    vst3::tresult VST3_API getProgramPitchName(vst3::ProgramListID list, int32_t program,
                                               int16_t pitch, vst3::char16* name) override;
    vst3::UnitID VST3_API getSelectedUnit() override { return vst3::kRootUnitId; }
    vst3::tresult VST3_API selectUnit(vst3::UnitID unit) override;
    vst3::tresult VST3_API getUnitByBus(vst3::MediaType type, vst3::BusDirection direction,
                                        int32_t bus, int32_t channel, vst3::UnitID* unit) override;
    vst3::tresult VST3_API setUnitProgramData(int32_t listOrUnit, int32_t program,
                                              vst3::IBStream* data) override;

    // For the view, host main thread.
    ::IPluginBase& Core() { return *core; }
    void ViewClosed(Vst3View* closed);
    // Tells the host what changed since its last call: program names and every value after a
    // program change. Host main thread, without stateLock.
    void NotifyHost();

private:
    ~Vst3Component();

    // IHostServices: editor gestures to the component handler; notices for NotifyHost.
    void BeginEdit(int index) override;
    void Automate(int index, double normalized) override;
    void EndEdit(int index) override;
    void ProgramsChanged() override;

    // A parameter change from the host, on the audio thread or the host main thread.
    void ApplyParameter(vst3::ParamID id, vst3::ParamValue normalized);
    // Renders the pieces of one block into the host's buffers (Vst3ComponentProcess.cpp).
    template <typename Sample> void RenderPieces(Sample** outputs, int frames);
    void RenderPiece(float** outputs, int frames, const MidiMessage* midi, int count);
    void RenderPiece(double** outputs, int frames, const MidiMessage* midi, int count);

    std::atomic<uint32_t> references{1};
    ::IPluginBase* core = nullptr; // the core's IPluginBase, not the VST 3 interface
    std::atomic<vst3::IComponentHandler*> handler{nullptr};
    vst3::IUnitHandler* unitHandler = nullptr; // host main thread only
    Vst3View* view = nullptr;                  // host main thread only
    std::atomic<bool> programsChanged{false};
    bool initialized = false;
    bool active = false;
    int maxBlock = 1024;
    BlockPieces pieces;
};
