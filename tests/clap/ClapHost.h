// A small CLAP host for the tests: loads the real Kolvane.clap through clap_entry, offers the
// host extensions a CLAP host offers, and notes every call the plug-in makes on the wrong thread.
#pragma once

#include "ClapAbi.h"
#include "ModuleLoader.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The path of the module under test: $KOLVANE_CLAP_MODULE, else the one this build made.
std::string ClapModulePath();

// The module as a host holds it: loaded, its entry initialised, its factory found.
class ClapModule {
public:
    explicit ClapModule(const std::string& path = ClapModulePath());
    ~ClapModule(); // deinit, then unload
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    bool Ready() const { return factory != nullptr; }
    const std::string& Error() const { return error; }
    const clap_plugin_entry* Entry() const { return entry; }
    const clap_plugin_factory* Factory() const { return factory; }

private:
    ModuleLoader loader;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;
    std::string error;
};

// The host's audio thread: each Run executes its job there and returns when it is done.
class AudioThread {
public:
    AudioThread();
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void Run(const std::function<void()>& job);
    std::thread::id Id() const { return worker.get_id(); }

private:
    std::mutex lock;
    std::condition_variable wake;
    std::function<void()> pending;
    bool done = false;
    bool quit = false;
    std::thread worker;
};

// Events in the host's input list, in the order added (the tests add them in time order).
class EventList {
public:
    void NoteOn(uint32_t time, int key, double velocity, int channel = 0);
    void NoteOff(uint32_t time, int key, double velocity = 0.0, int channel = 0);
    void Choke(uint32_t time, int key);
    void Midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
    void Param(uint32_t time, clap_id id, double value);
    // Any record, as bytes: unknown types, other event spaces, short records.
    void Raw(const void* event, size_t size);
    void Clear() { events.clear(); }
    size_t Size() const { return events.size(); }
    const clap_input_events* List();

private:
    // Each event in storage of its own, aligned for its doubles.
    std::vector<std::vector<uint64_t>> events;
    clap_input_events list = {};
};

// What the plug-in pushed to the host's output list.
struct OutputEvent {
    uint16_t type;
    clap_id param;
    double value; // parameter values only
};

class OutputRecorder {
public:
    const clap_output_events* List();
    std::vector<OutputEvent> events;
    size_t refuseAfter = SIZE_MAX; // a full list: try_push fails from then on

private:
    clap_output_events list = {};
};

// What the host offers besides the core extensions.
struct HostOffer {
    bool threadCheck = true;
    bool timers = false;
    bool descriptors = false;
};

// A process call's record for one stereo output port and the two lists, no transport.
clap_process ProcessRecord(uint32_t frames, clap_audio_buffer* output, const clap_input_events* in,
                           const clap_output_events* out);

class ClapHost {
public:
    explicit ClapHost(HostOffer offer = {});
    ~ClapHost();
    ClapHost(const ClapHost&) = delete;
    ClapHost& operator=(const ClapHost&) = delete;

    // Creates and initialises the product's plug-in on this (the main) thread; null on failure.
    const clap_plugin* Create(ClapModule& module);
    void Destroy();
    const clap_plugin* plugin = nullptr;

    template <typename Table> const Table* Extension(const char* id) const {
        return plugin ? static_cast<const Table*>(plugin->get_extension(plugin, id)) : nullptr;
    }

    // activate, then start_processing on the audio thread.
    bool Start(double sampleRate = 44100.0, uint32_t maxFrames = 4096);
    // stop_processing on the audio thread, then deactivate.
    void Stop();
    // One process call on the audio thread; the two output channels get `frames` samples.
    int32_t Process(uint32_t frames, EventList* in, OutputRecorder* out, std::vector<float>* left,
                    std::vector<float>* right);
    // params flush: on the audio thread while active, else here.
    void Flush(EventList* in, OutputRecorder* out);
    double Value(clap_id id) const; // params get_value; NaN when it fails
    // One turn of a host collecting the editor's output: a process call while it processes,
    // else a flush once the plug-in has asked for one. True once a gesture's end has come.
    bool TakeEditorOutput(bool processing, OutputRecorder* out);

    // The host's loop: fires due timers and reads registered descriptors for `milliseconds`,
    // calling on_timer and on_fd on this thread.
    void RunLoop(int milliseconds);
    // RunLoop in short turns until `condition` holds; false after `milliseconds`.
    bool RunLoopUntil(const std::function<bool()>& condition, int milliseconds = 3000);

    AudioThread audio;

    // What the plug-in called, counted; the editor's own thread may call too.
    std::atomic<int> flushRequests{0};
    std::atomic<int> callbackRequests{0};
    std::atomic<int> wrongThreadCalls{0}; // host calls on a thread their rules exclude
    int valueRescans = 0;                 // main thread only, as the rest
    std::map<clap_id, uint32_t> timers;   // id -> period
    std::map<int, uint32_t> descriptors;  // fd -> flags

private:
    static const void* CLAPCALL GetExtension(const clap_host* host, const char* id);
    static ClapHost* From(const clap_host* host);
    void Expect(bool rightThread, const char* call);
    bool OnMainThread() const { return std::this_thread::get_id() == mainThread; }

    HostOffer offer;
    clap_host record = {};
    std::thread::id mainThread;
    clap_id nextTimer = 1;
    bool started = false;
};
