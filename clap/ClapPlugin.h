// One CLAP plug-in instance: the clap_plugin record a host holds, translated onto the core.
#pragma once

#include "ClapAbi.h"
#include "IHostServices.h"
#include "MidiMessage.h"
#include "SingleWriterRing.h"

#include <atomic>
#include <cstdint>
#include <vector>

class IPluginBase;

// Thread roles as the CLAP rules give them: the host's main thread (lifecycle, ports, parameter
// queries, state, the editor), its audio thread (processing, reset, and flush while active) and
// the editor's window thread (its own event thread, or the main thread when the host's timer or
// descriptor drives it). Every call goes to the core, which takes stateLock itself; nothing here
// holds it.
class ClapPlugin final : public IHostServices {
public:
    // Builds the core's instance (under the creation lock); throws std::bad_alloc when memory is
    // short. Calls nothing of the host's: that waits for Init.
    ClapPlugin(const clap_host* host, const clap_plugin_descriptor* descriptor);
    ~ClapPlugin();
    ClapPlugin(const ClapPlugin&) = delete;
    ClapPlugin& operator=(const ClapPlugin&) = delete;

    const clap_plugin* Record() const { return &record; }
    static ClapPlugin* From(const clap_plugin* plugin);

    // ----- clap_plugin, host main thread unless said -----
    bool Init();
    bool Activate(double sampleRate, uint32_t maxFrames);
    void Deactivate();
    bool StartProcessing();                       // audio thread
    void StopProcessing();                        // audio thread
    void Reset();                                 // audio thread
    int32_t Process(const clap_process* process); // audio thread
    const void* Extension(const char* id) const;  // any thread
    void OnMainThread();

    // ----- clap.params (ClapParams.cpp) -----
    uint32_t ParamCount() const;
    bool ParamInfo(uint32_t index, clap_param_info* info) const;
    bool ParamValue(clap_id id, double* value) const;
    bool ParamToText(clap_id id, double value, char* text, uint32_t capacity) const;
    bool ParamFromText(clap_id id, const char* text, double* value) const;
    // Audio thread while active, else the main thread; never beside Process.
    void Flush(const clap_input_events* in, const clap_output_events* out);

    // ----- clap.state (ClapState.cpp) -----
    bool SaveState(const clap_ostream* stream);
    bool LoadState(const clap_istream* stream);

    // ----- clap.gui, clap.timer-support, clap.posix-fd-support (ClapGui.cpp) -----
    bool GuiCreate(const char* api, bool floating);
    void GuiDestroy();
    bool GuiSize(uint32_t* width, uint32_t* height) const;
    bool GuiSetParent(const clap_window* window);
    bool GuiShow();
    bool GuiHide();
    void OnEditorEvents(); // the host's timer or descriptor

    // ----- IHostServices: the core's calls on its host -----
    void BeginEdit(int index) override; // window thread
    void Automate(int index, double normalized) override;
    void EndEdit(int index) override;

private:
    // An editor gesture on its way to the host's next process or flush.
    struct Gesture {
        uint16_t type = CLAP_EVENT_PARAM_VALUE; // or one of the gesture events
        clap_id param = 0;
        double plain = 0.0;
    };
    // The messages one run of a block holds (a run ends at the next event that needs the core
    // between two renders, a parameter value or a choke, or at the block's end); a run with
    // more hands them to the core in batches.
    static constexpr int kRunMessages = 256;

    template <typename Host> const Host* HostExtension(const char* id) const;
    // Debug builds check each call's thread against the host's view, where the host has one.
    void ExpectMainThread() const;
    void ExpectAudioThread() const;
    // The audio thread's calls: checked, and the calling thread marked as the lock's audio
    // thread.
    void EnterAudioRole() const;

    // Processing (ClapProcess.cpp), audio thread.
    void ApplyEvent(const clap_event_header* event, uint32_t frames, float** outputs);
    void QueueNote(const clap_event_note* note, uint32_t time, bool on);
    void QueueMessage(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
    // Renders from the run's start up to `time`, with the messages due before it; inside a
    // block the ones due at `time` start the next run, at its end every one is played.
    void RenderRun(uint32_t time, float** outputs, bool blockEnd);
    void ApplyParamValue(const clap_event_param_value* event);
    void SendGestures(const clap_output_events* out);
    // A gesture from the window thread: queued, and the host asked for a flush when no process
    // call will come to take it.
    void PushGesture(const Gesture& gesture);

    // Editor (ClapGui.cpp), main thread.
    bool OpenEditorWindow();
    void CloseEditorWindow();

    clap_plugin record = {};
    const clap_host* host;
    IPluginBase* core = nullptr;

    const clap_host_thread_check* threadCheck = nullptr;
    const clap_host_params* hostParams = nullptr;
    const clap_host_timer_support* hostTimers = nullptr;
    const clap_host_posix_fd_support* hostDescriptors = nullptr;

    bool active = false;
    std::atomic<bool> processing{false};
    std::atomic<bool> flushRequested{false};
    SingleWriterRing<Gesture, 1024> gestures;

    // The block being processed: where its current run starts, and its messages.
    uint32_t runStart = 0;
    int runCount = 0;
    MidiMessage runMessages[kRunMessages];
    // Stands in for output channels a host leaves out; sized on activation.
    std::vector<float> spareChannel;

    bool guiCreated = false;
    void* parentWindow = nullptr;
    bool editorOpen = false;
    bool hostRunsEditor = false;
    clap_id editorTimer = CLAP_INVALID_ID;
    int editorDescriptor = -1;
};
