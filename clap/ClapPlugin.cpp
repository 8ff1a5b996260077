// The instance's lifecycle, its extension table and the editor gestures it passes on.
#include "ClapPlugin.h"

#include "ClapExtensions.h"
#include "IPluginBase.h"
#include "PluginInstance.h"

#include <cassert>
#include <cstring>

namespace {
ClapPlugin* Instance(const clap_plugin* plugin) {
    return ClapPlugin::From(plugin);
}

const clap_plugin kRecordFunctions = {
    nullptr,
    nullptr,
    [](const clap_plugin* p) { return Instance(p)->Init(); },
    [](const clap_plugin* p) { delete Instance(p); },
    [](const clap_plugin* p, double rate, uint32_t, uint32_t maxFrames) {
        return Instance(p)->Activate(rate, maxFrames);
    },
    [](const clap_plugin* p) { Instance(p)->Deactivate(); },
    [](const clap_plugin* p) { return Instance(p)->StartProcessing(); },
    [](const clap_plugin* p) { Instance(p)->StopProcessing(); },
    [](const clap_plugin* p) { Instance(p)->Reset(); },
    [](const clap_plugin* p, const clap_process* process) { return Instance(p)->Process(process); },
    [](const clap_plugin* p, const char* id) { return Instance(p)->Extension(id); },
    [](const clap_plugin* p) { Instance(p)->OnMainThread(); },
};

struct ExtensionRow {
    const char* id;
    const void* table;
};

const ExtensionRow kExtensions[] = {
    {CLAP_EXT_AUDIO_PORTS, &kClapAudioPorts},
    {CLAP_EXT_NOTE_PORTS, &kClapNotePorts},
    {CLAP_EXT_PARAMS, &kClapParams},
    {CLAP_EXT_STATE, &kClapState},
    {CLAP_EXT_GUI, &kClapGui},
    {CLAP_EXT_TIMER_SUPPORT, &kClapTimers},
    {CLAP_EXT_POSIX_FD_SUPPORT, &kClapDescriptors},
};
} // namespace

ClapPlugin::ClapPlugin(const clap_host* clapHost, const clap_plugin_descriptor* descriptor)
    : host(clapHost) {
    record = kRecordFunctions;
    record.desc = descriptor;
    record.plugin_data = this;
    core = BuildPluginInstance(*this);
}

ClapPlugin::~ClapPlugin() {
    ExpectMainThread();
    GuiDestroy();
    delete core;
}

ClapPlugin* ClapPlugin::From(const clap_plugin* plugin) {
    return static_cast<ClapPlugin*>(plugin->plugin_data);
}

template <typename Host> const Host* ClapPlugin::HostExtension(const char* id) const {
    return host->get_extension ? static_cast<const Host*>(host->get_extension(host, id)) : nullptr;
}

bool ClapPlugin::Init() {
    threadCheck = HostExtension<clap_host_thread_check>(CLAP_EXT_THREAD_CHECK);
    ExpectMainThread();
    hostParams = HostExtension<clap_host_params>(CLAP_EXT_PARAMS);
    hostTimers = HostExtension<clap_host_timer_support>(CLAP_EXT_TIMER_SUPPORT);
    hostDescriptors = HostExtension<clap_host_posix_fd_support>(CLAP_EXT_POSIX_FD_SUPPORT);
    core->Open();
    return true;
}

bool ClapPlugin::Activate(double sampleRate, uint32_t maxFrames) {
    ExpectMainThread();
    // A garbled block count would leave the core's buffers short, to be grown while rendering.
    if (active || maxFrames == 0 || maxFrames > static_cast<uint32_t>(kMaxBlockFrames) ||
        !core->SetSampleRate(sampleRate))
        return false;
    core->SetMaxBlock(static_cast<int>(maxFrames));
    spareChannel.assign(maxFrames, 0.0f);
    core->SetActive(true);
    core->ResetSound();
    active = true;
    return true;
}

void ClapPlugin::Deactivate() {
    ExpectMainThread();
    if (!active) return;
    core->SetActive(false);
    active = false;
}

bool ClapPlugin::StartProcessing() {
    EnterAudioRole();
    processing.store(true);
    return true;
}

void ClapPlugin::StopProcessing() {
    EnterAudioRole();
    processing.store(false);
    // Gestures that came after the last block wait for a flush, which only the main thread may
    // ask for.
    if (!gestures.Empty() && host->request_callback) host->request_callback(host);
}

void ClapPlugin::Reset() {
    EnterAudioRole();
    core->ResetSound();
}

void ClapPlugin::OnMainThread() {
    ExpectMainThread();
    if (!gestures.Empty() && hostParams && !flushRequested.exchange(true))
        hostParams->request_flush(host);
}

const void* ClapPlugin::Extension(const char* id) const {
    if (!id) return nullptr;
    for (const ExtensionRow& row : kExtensions)
        if (std::strcmp(row.id, id) == 0) return row.table;
    return nullptr;
}

void ClapPlugin::ExpectMainThread() const {
    assert(!threadCheck || threadCheck->is_main_thread(host));
}

void ClapPlugin::ExpectAudioThread() const {
    assert(!threadCheck || threadCheck->is_audio_thread(host));
}

void ClapPlugin::EnterAudioRole() const {
    ExpectAudioThread();
    // Any thread may be the audio thread, one call at a time: whichever it is this time, its
    // parameter changes between two renders enter the lock ahead of other threads, as the
    // renders themselves do.
    core->MarkAudioThread();
}

void ClapPlugin::BeginEdit(int index) {
    PushGesture({CLAP_EVENT_PARAM_GESTURE_BEGIN, static_cast<clap_id>(index), 0.0});
}

void ClapPlugin::Automate(int index, double) {
    // The value is stored already: the host hears it in plain units, as it sends them.
    PushGesture(
        {CLAP_EVENT_PARAM_VALUE, static_cast<clap_id>(index), core->ParamPlainValue(index)});
}

void ClapPlugin::EndEdit(int index) {
    PushGesture({CLAP_EVENT_PARAM_GESTURE_END, static_cast<clap_id>(index), 0.0});
}

void ClapPlugin::PushGesture(const Gesture& gesture) {
    gestures.Push(gesture);
    if (!processing.load() && hostParams && !flushRequested.exchange(true))
        hostParams->request_flush(host);
}
