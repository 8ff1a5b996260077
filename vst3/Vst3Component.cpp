// The plug-in object's identity, lifetime, buses, activation and state, and its host services.
#include "Vst3Component.h"

#include "IPluginBase.h"
#include "IStateChunk.h"
#include "PluginInstance.h"
#include "Vst3Names.h"
#include "Vst3Streams.h"
#include "Vst3Text.h"
#include "Vst3View.h"

namespace {
// `object` as the interface `iid` names, when it is one of `Interfaces`.
template <typename Interface, typename... Others>
bool Offer(Vst3Component* self, const char* asked, void** object) {
    if (Interface::iid.Matches(asked)) {
        *object = static_cast<Interface*>(self);
        return true;
    }
    if constexpr (sizeof...(Others) > 0) return Offer<Others...>(self, asked, object);
    return false;
}
} // namespace

Vst3Component::Vst3Component() : core(BuildPluginInstance(*this)) {}

Vst3Component::~Vst3Component() {
    // The last reference is gone, so no call of the host's is in flight.
    { LockGuard drain(core->StateLock()); }
    delete core;
}

vst3::tresult VST3_API Vst3Component::queryInterface(const char* asked, void** object) {
    if (!object) return vst3::kInvalidArgument;
    // FUnknown and IPluginBase through the component, as hosts expect of the first interface.
    if (vst3::FUnknown::iid.Matches(asked) || vst3::IPluginBase::iid.Matches(asked)) {
        *object = static_cast<vst3::IComponent*>(this);
    } else if (!Offer<vst3::IComponent, vst3::IAudioProcessor, vst3::IProcessContextRequirements,
                      vst3::IEditController, vst3::IMidiMapping, vst3::IUnitInfo>(this, asked,
                                                                                  object)) {
        *object = nullptr;
        return vst3::kNoInterface;
    }
    addRef();
    return vst3::kResultOk;
}

uint32_t VST3_API Vst3Component::addRef() {
    return ++references;
}

uint32_t VST3_API Vst3Component::release() {
    const uint32_t left = --references;
    if (left == 0) delete this;
    return left;
}

vst3::tresult VST3_API Vst3Component::initialize(vst3::FUnknown*) {
    // A host may initialize the controller half of this one object again: once is enough.
    if (initialized) return vst3::kResultOk;
    initialized = true;
    core->Open();
    core->SetMaxBlock(maxBlock);
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Component::terminate() {
    if (view) view->removed();
    setComponentHandler(nullptr);
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Component::getControllerClassId(char*) {
    // The controller is this object: hosts then find IEditController on the component.
    return vst3::kResultFalse;
}

vst3::tresult VST3_API Vst3Component::setIoMode(vst3::IoMode) {
    return vst3::kResultOk;
}

int32_t VST3_API Vst3Component::getBusCount(vst3::MediaType type, vst3::BusDirection direction) {
    const bool audioOut = type == vst3::kAudio && direction == vst3::kOutput;
    const bool eventsIn = type == vst3::kEvent && direction == vst3::kInput;
    return audioOut || eventsIn ? 1 : 0;
}

vst3::tresult VST3_API Vst3Component::getBusInfo(vst3::MediaType type, vst3::BusDirection direction,
                                                 int32_t index, vst3::BusInfo* info) {
    if (!info || index != 0 || getBusCount(type, direction) == 0) return vst3::kInvalidArgument;
    *info = {};
    info->mediaType = type;
    info->direction = direction;
    info->channelCount = type == vst3::kAudio ? 2 : kolvane_vst3::kEventChannels;
    CopyToUtf16(type == vst3::kAudio ? "Output" : "MIDI In", info->name, vst3::kString128Units);
    info->busType = vst3::kMain;
    info->flags = vst3::kDefaultActive;
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Component::getRoutingInfo(vst3::RoutingInfo*, vst3::RoutingInfo*) {
    return vst3::kNotImplemented;
}

vst3::tresult VST3_API Vst3Component::activateBus(vst3::MediaType type,
                                                  vst3::BusDirection direction, int32_t index,
                                                  vst3::TBool) {
    return index == 0 && getBusCount(type, direction) == 1 ? vst3::kResultOk
                                                           : vst3::kInvalidArgument;
}

vst3::tresult VST3_API Vst3Component::setActive(vst3::TBool state) {
    const bool on = state != 0;
    if (on == active) return vst3::kResultOk;
    active = on;
    core->SetActive(on);
    // Each activation starts from silence: no note of an earlier run may sound on.
    if (on) core->ResetSound();
    return vst3::kResultOk;
}

vst3::tresult Vst3Component::LoadWholeState(vst3::IBStream* state) {
    IStateChunk bytes;
    if (!ReadToEnd(state, &bytes, kLargestStateBytes)) return vst3::kResultFalse;
    if (!core->LoadBankAndProgram(bytes.Data(), bytes.Size())) return vst3::kResultFalse;
    // Names and values may all have changed.
    programsChanged.store(true);
    NotifyHost();
    return vst3::kResultOk;
}

vst3::tresult Vst3Component::SaveWholeState(vst3::IBStream* state) {
    IStateChunk bytes;
    if (!state || !core->SaveBankAndProgram(&bytes)) return vst3::kResultFalse;
    return WriteAll(state, bytes) ? vst3::kResultOk : vst3::kResultFalse;
}

void Vst3Component::ViewClosed(Vst3View* closed) {
    if (view == closed) view = nullptr;
}

void Vst3Component::BeginEdit(int index) {
    if (vst3::IComponentHandler* host = handler.load())
        host->beginEdit(static_cast<vst3::ParamID>(index));
}

void Vst3Component::Automate(int index, double normalized) {
    if (vst3::IComponentHandler* host = handler.load())
        host->performEdit(static_cast<vst3::ParamID>(index), normalized);
}

void Vst3Component::EndEdit(int index) {
    if (vst3::IComponentHandler* host = handler.load())
        host->endEdit(static_cast<vst3::ParamID>(index));
}

void Vst3Component::ProgramsChanged() {
    // Called with stateLock held, maybe on the audio thread: the host hears of it later, from
    // NotifyHost.
    programsChanged.store(true);
}

void Vst3Component::NotifyHost() {
    if (!programsChanged.exchange(false)) return;
    vst3::IComponentHandler* host = handler.load();
    if (!host) return;
    if (unitHandler) unitHandler->notifyProgramListChange(kolvane_vst3::kProgramListId, -1);
    host->restartComponent(vst3::kParamValuesChanged);
}
