// The CLAP test host: module, audio thread, event lists and the host record with its extensions.
#include "ClapHost.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#if !defined(_WIN32)
#include <poll.h>
#endif

#ifndef KOLVANE_CLAP_MODULE_PATH
// Used when the build passes no path: a bare file name, which the system's loader resolves by its
// own rules.
#define KOLVANE_CLAP_MODULE_PATH "Kolvane.clap"
#endif

namespace {
// A descriptor with something to read, checked without waiting.
bool Readable(int fd) {
#if defined(_WIN32)
    (void)fd;
    return false; // Windows hosts offer no descriptors
#else
    // The zero timeout makes poll return at once. A positive result alone is not enough, since
    // poll also counts a descriptor with only an error or hang-up; POLLIN must be among the
    // returned events.
    pollfd entry = {fd, POLLIN, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
#endif
}
} // namespace

// A variable that is set but empty counts as unset, so the built-in path is used then too.
std::string ClapModulePath() {
    const char* fromEnvironment = std::getenv("KOLVANE_CLAP_MODULE");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : KOLVANE_CLAP_MODULE_PATH;
}

// Each step needs the one before it, and the first failure leaves its reason in error. Factory is
// set last, which is why Ready can test it alone.
ClapModule::ClapModule(const std::string& path) : loader(path) {
    if (!loader.Loaded()) {
        error = loader.Error();
        return;
    }
    // The exported symbol is the entry structure itself, not a function that returns it.
    entry = static_cast<const clap_plugin_entry*>(loader.Symbol("clap_entry"));
    if (!entry) {
        error = "no clap_entry";
        return;
    }
    if (!entry->init(path.c_str())) {
        error = "init refused";
        // A refused init must not be paired with deinit, so the pointer is dropped before the
        // destructor can see it.
        entry = nullptr;
        return;
    }
    factory = static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    // Here entry stays set: init has succeeded, so the destructor still owes the module its
    // deinit.
    if (!factory) error = "no plug-in factory";
}

// The body runs before the members are destroyed, so deinit is called while the loader still holds
// the module.
ClapModule::~ClapModule() {
    if (entry) entry->deinit();
}

// The worker is the last member of the class, so the mutex, condition variable and flags exist
// before the thread starts. Jobs run with the lock held; a job that called Run on the same object
// would wait for itself.
AudioThread::AudioThread()
    : worker([this] {
          std::unique_lock<std::mutex> hold(lock);
          for (;;) {
              // The predicate covers spurious wake-ups and also a job stored before the worker
              // first gets here, whose notification would otherwise be missed.
              wake.wait(hold, [this] { return quit || pending; });
              if (quit) return;
              pending();
              // Emptying the slot keeps the predicate from finding the same job again and running
              // it twice.
              pending = nullptr;
              done = true;
              wake.notify_all();
          }
      }) {}

// The flag is set under the lock so the worker cannot miss it between its test and its wait. The
// join must finish before the members the worker uses go away.
AudioThread::~AudioThread() {
    {
        std::lock_guard<std::mutex> hold(lock);
        quit = true;
    }
    wake.notify_all();
    worker.join();
}

// Blocks until the job has returned, so jobs may capture the caller's locals by reference. There
// is one slot for a job, so calls must come one at a time.
void AudioThread::Run(const std::function<void()>& job) {
    std::unique_lock<std::mutex> hold(lock);
    pending = job;
    done = false;
    wake.notify_all();
    // Waiting releases the lock, and only then can the worker take the job.
    wake.wait(hold, [this] { return done; });
}

namespace {
// Copies a record into 8-byte words, rounding up: 20 bytes become (20 + 7) / 8 = 3 words, the tail
// zero. Words rather than bytes give the alignment the doubles in the events need.
template <typename Record> std::vector<uint64_t> Storage(const Record& record) {
    std::vector<uint64_t> words((sizeof record + 7) / 8, 0);
    std::memcpy(words.data(), &record, sizeof record);
    return words;
}

clap_event_header Header(uint32_t size, uint32_t time, uint16_t type) {
    return {size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

clap_event_note Note(uint16_t type, uint32_t time, int key, double velocity, int channel) {
    clap_event_note note = {};
    note.header = Header(sizeof note, time, type);
    // In CLAP, -1 means no particular note ID, so the plug-in has to match notes by port, channel
    // and key.
    note.note_id = -1;
    note.port_index = 0;
    note.channel = static_cast<int16_t>(channel);
    note.key = static_cast<int16_t>(key);
    note.velocity = velocity;
    return note;
}
} // namespace

void EventList::NoteOn(uint32_t time, int key, double velocity, int channel) {
    events.push_back(Storage(Note(CLAP_EVENT_NOTE_ON, time, key, velocity, channel)));
}

void EventList::NoteOff(uint32_t time, int key, double velocity, int channel) {
    events.push_back(Storage(Note(CLAP_EVENT_NOTE_OFF, time, key, velocity, channel)));
}

// Channel -1 is CLAP's wildcard: the choke addresses the key on every channel.
void EventList::Choke(uint32_t time, int key) {
    events.push_back(Storage(Note(CLAP_EVENT_NOTE_CHOKE, time, key, 0.0, -1)));
}

void EventList::Midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2) {
    clap_event_midi midi = {};
    midi.header = Header(sizeof midi, time, CLAP_EVENT_MIDI);
    midi.data[0] = status;
    midi.data[1] = data1;
    midi.data[2] = data2;
    events.push_back(Storage(midi));
}

void EventList::Param(uint32_t time, clap_id id, double value) {
    clap_event_param_value event = {};
    event.header = Header(sizeof event, time, CLAP_EVENT_PARAM_VALUE);
    event.param_id = id;
    // With note, port, channel and key all at -1 the value applies to the whole plug-in, not to
    // one voice.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    events.push_back(Storage(event));
}

// The bytes are stored as given, including the size written in the header, so a test can send a
// record whose stated size differs from its real one.
void EventList::Raw(const void* event, size_t size) {
    std::vector<uint64_t> words((size + 7) / 8, 0);
    std::memcpy(words.data(), event, size);
    events.push_back(words);
}

// The callbacks are captureless lambdas that reach the events through ctx. The pointer is renewed
// on each call, and the returned list is usable only while this object lives and stays where it
// is.
const clap_input_events* EventList::List() {
    list.ctx = this;
    list.size = [](const clap_input_events* l) {
        return static_cast<uint32_t>(static_cast<EventList*>(l->ctx)->events.size());
    };
    list.get = [](const clap_input_events* l, uint32_t index) -> const clap_event_header* {
        auto& stored = static_cast<EventList*>(l->ctx)->events;
        if (index >= stored.size()) return nullptr;
        return reinterpret_cast<const clap_event_header*>(stored[index].data());
    };
    return &list;
}

const clap_output_events* OutputRecorder::List() {
    list.ctx = this;
    list.try_push = [](const clap_output_events* l, const clap_event_header* event) {
        auto* self = static_cast<OutputRecorder*>(l->ctx);
        // The limit is on the events held, not on the calls made: with refuseAfter at 2, two
        // pushes succeed and the third fails until the test clears the vector.
        if (self->events.size() >= self->refuseAfter) return false;
        OutputEvent recorded = {event->type, CLAP_INVALID_ID, 0.0};
        // The size is checked before the cast so that a short record is not read past its end.
        // Both the value and the gesture record carry the parameter ID straight after the header.
        if (event->type == CLAP_EVENT_PARAM_VALUE &&
            event->size >= sizeof(clap_event_param_value)) {
            const auto* value = reinterpret_cast<const clap_event_param_value*>(event);
            recorded.param = value->param_id;
            recorded.value = value->value;
        } else if (event->size >= sizeof(clap_event_param_gesture)) {
            recorded.param = reinterpret_cast<const clap_event_param_gesture*>(event)->param_id;
        }
        self->events.push_back(recorded);
        return true;
    };
    return &list;
}

// The constructing thread becomes the main thread for all later checks. The record points back to
// this object, which is one reason the class cannot be copied.
ClapHost::ClapHost(HostOffer givenOffer)
    : offer(givenOffer), mainThread(std::this_thread::get_id()) {
    record.version = {1, 2, 0};
    record.host_data = this;
    record.name = "Kolvane test host";
    record.vendor = "";
    record.url = "";
    record.version_text = "1.0";
    record.get_extension = &ClapHost::GetExtension;
    // Restart and process requests are accepted and ignored, because the tests decide themselves
    // when to start and process.
    record.request_restart = [](const clap_host*) {};
    record.request_process = [](const clap_host*) {};
    record.request_callback = [](const clap_host* host) { ++From(host)->callbackRequests; };
}

// Runs while the audio member is still alive, which Stop needs for its call on that thread.
ClapHost::~ClapHost() {
    Destroy();
}

ClapHost* ClapHost::From(const clap_host* host) {
    return static_cast<ClapHost*>(host->host_data);
}

// A wrong thread is counted and printed, but the call then goes on as usual; a test sees it
// through wrongThreadCalls.
void ClapHost::Expect(bool rightThread, const char* call) {
    if (rightThread) return;
    ++wrongThreadCalls;
    std::fprintf(stderr, "the plug-in called %s on a wrong thread\n", call);
}

// The tables are static and shared by all hosts, so each callback finds its own host through From.
// An extension switched off in the offer gives null, just like an unknown one.
const void* CLAPCALL ClapHost::GetExtension(const clap_host* host, const char* id) {
    static const clap_host_thread_check threadCheck = {
        [](const clap_host* h) { return From(h)->OnMainThread(); },
        [](const clap_host* h) { return std::this_thread::get_id() == From(h)->audio.Id(); },
    };
    static const clap_host_params params = {
        [](const clap_host* h, uint32_t flags) {
            ClapHost* self = From(h);
            self->Expect(self->OnMainThread(), "params.rescan");
            if (flags & CLAP_PARAM_RESCAN_VALUES) ++self->valueRescans;
        },
        [](const clap_host* h, clap_id, uint32_t) {
            From(h)->Expect(From(h)->OnMainThread(), "params.clear");
        },
        [](const clap_host* h) {
            ClapHost* self = From(h);
            // CLAP allows this call from any thread except the audio thread, hence the inverted
            // test and the atomic counter.
            self->Expect(std::this_thread::get_id() != self->audio.Id(), "params.request_flush");
            ++self->flushRequests;
        },
    };
    static const clap_host_state state = {
        [](const clap_host* h) { From(h)->Expect(From(h)->OnMainThread(), "state.mark_dirty"); },
    };
    static const clap_host_timer_support timerSupport = {
        [](const clap_host* h, uint32_t period, clap_id* timer) {
            ClapHost* self = From(h);
            self->Expect(self->OnMainThread(), "timer.register");
            if (!timer || period == 0) return false;
            *timer = self->nextTimer++;
            self->timers[*timer] = period;
            return true;
        },
        [](const clap_host* h, clap_id timer) {
            ClapHost* self = From(h);
            self->Expect(self->OnMainThread(), "timer.unregister");
            return self->timers.erase(timer) == 1;
        },
    };
    static const clap_host_posix_fd_support fdSupport = {
        [](const clap_host* h, int fd, uint32_t flags) {
            ClapHost* self = From(h);
            self->Expect(self->OnMainThread(), "fd.register");
            // A descriptor can be registered once; a second attempt is refused, and changing its
            // flags goes through modify.
            if (fd < 0 || self->descriptors.count(fd)) return false;
            self->descriptors[fd] = flags;
            return true;
        },
        [](const clap_host* h, int fd, uint32_t flags) {
            ClapHost* self = From(h);
            self->Expect(self->OnMainThread(), "fd.modify");
            if (!self->descriptors.count(fd)) return false;
            self->descriptors[fd] = flags;
            return true;
        },
        [](const clap_host* h, int fd) {
            ClapHost* self = From(h);
            self->Expect(self->OnMainThread(), "fd.unregister");
            return self->descriptors.erase(fd) == 1;
        },
    };
    const ClapHost* self = From(host);
    if (!id) return nullptr;
    if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0)
        return self->offer.threadCheck ? &threadCheck : nullptr;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &params;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &state;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return self->offer.timers ? &timerSupport : nullptr;
    if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
        return self->offer.descriptors ? &fdSupport : nullptr;
    return nullptr;
}

// Takes the first plug-in the factory lists. A host holds one instance at a time, so a second call
// returns null until Destroy.
const clap_plugin* ClapHost::Create(ClapModule& module) {
    if (!module.Ready() || plugin) return nullptr;
    const clap_plugin_descriptor* descriptor =
        module.Factory()->get_plugin_descriptor(module.Factory(), 0);
    if (!descriptor) return nullptr;
    plugin = module.Factory()->create_plugin(module.Factory(), &record, descriptor->id);
    // An instance whose init fails must still be destroyed. Destroy also clears the pointer, so
    // the return below yields null.
    if (plugin && !plugin->init(plugin)) Destroy();
    return plugin;
}

void ClapHost::Destroy() {
    if (!plugin) return;
    Stop();
    plugin->destroy(plugin);
    plugin = nullptr;
}

bool ClapHost::Start(double sampleRate, uint32_t maxFrames) {
    if (!plugin || started || !plugin->activate(plugin, sampleRate, 1, maxFrames)) return false;
    bool processing = false;
    audio.Run([&] { processing = plugin->start_processing(plugin); });
    // Records that activate succeeded, even when start_processing refused, so that Stop still
    // deactivates the plug-in.
    started = true;
    return processing;
}

// Run returns only after stop_processing has finished on the audio thread, so deactivate cannot
// overlap it. Does nothing when not started.
void ClapHost::Stop() {
    if (!started) return;
    audio.Run([&] { plugin->stop_processing(plugin); });
    plugin->deactivate(plugin);
    started = false;
}

clap_process ProcessRecord(uint32_t frames, clap_audio_buffer* output, const clap_input_events* in,
                           const clap_output_events* out) {
    clap_process process = {};
    // In CLAP, -1 says that the host has no steady sample counter to offer.
    process.steady_time = -1;
    process.frames_count = frames;
    process.audio_outputs = output;
    process.audio_outputs_count = 1;
    process.in_events = in;
    process.out_events = out;
    return process;
}

int32_t ClapHost::Process(uint32_t frames, EventList* in, OutputRecorder* out,
                          std::vector<float>* left, std::vector<float>* right) {
    // Filled with -1 so that samples the plug-in leaves unwritten do not pass for silence.
    left->assign(frames, -1.0f);
    right->assign(frames, -1.0f);
    float* channels[2] = {left->data(), right->data()};
    // All bits of the constant mask start set: a plug-in that leaves the mask alone is reporting
    // both channels as constant.
    clap_audio_buffer output = {channels, nullptr, 2, 0, ~uint64_t{0}};
    EventList none;
    OutputRecorder ignored;
    clap_process process =
        ProcessRecord(frames, &output, (in ? in : &none)->List(), (out ? out : &ignored)->List());
    int32_t status = CLAP_PROCESS_ERROR;
    audio.Run([&] { status = plugin->process(plugin, &process); });
    return status;
}

// Needs a created plug-in that has the params extension. Null lists are replaced by empty local
// ones, which outlive the call because Run blocks.
void ClapHost::Flush(EventList* in, OutputRecorder* out) {
    const auto* params = Extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    EventList none;
    OutputRecorder ignored;
    const clap_input_events* inList = (in ? in : &none)->List();
    const clap_output_events* outList = (out ? out : &ignored)->List();
    auto flush = [&] { params->flush(plugin, inList, outList); };
    if (started) {
        audio.Run(flush);
    } else {
        flush();
    }
}

// NaN cannot be mistaken for a parameter value, but it compares unequal even to itself, so a test
// has to use isnan.
double ClapHost::Value(clap_id id) const {
    const auto* params = Extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    double value = 0.0;
    if (!params || !params->get_value(plugin, id, &value))
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

// Events pile up in out across turns, and only the last one is examined. The flush request count
// is not reset here, so after the first request every idle turn flushes.
bool ClapHost::TakeEditorOutput(bool processing, OutputRecorder* out) {
    if (processing) {
        std::vector<float> left, right;
        Process(256, nullptr, out, &left, &right);
    } else if (flushRequests > 0) {
        Flush(nullptr, out);
    }
    return !out->events.empty() && out->events.back().type == CLAP_EVENT_PARAM_GESTURE_END;
}

// Makes at least one pass, even for 0 milliseconds. The due times live only for this call, so each
// registered timer fires on the first pass: a 30 ms timer fires once in each 5 ms turn of
// RunLoopUntil.
void ClapHost::RunLoop(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::map<clap_id, std::chrono::steady_clock::time_point> due;
    do {
        const auto now = std::chrono::steady_clock::now();
        // Iterates over a copy, because on_timer may register or unregister timers and so change
        // the map.
        for (const auto& timer : std::map<clap_id, uint32_t>(timers)) {
            auto& next = due[timer.first];
            if (next > now) continue;
            // Counted from now rather than from the missed due time, so a late loop does not fire
            // a burst to catch up.
            next = now + std::chrono::milliseconds(timer.second);
            if (const auto* support = Extension<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT))
                support->on_timer(plugin, timer.first);
        }
        for (const auto& descriptor : std::map<int, uint32_t>(descriptors)) {
            if (!Readable(descriptor.first)) continue;
            if (const auto* support =
                    Extension<clap_plugin_posix_fd_support>(CLAP_EXT_POSIX_FD_SUPPORT))
                support->on_fd(plugin, descriptor.first, CLAP_POSIX_FD_READ);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
}

// The condition is tested before the clock, so one that already holds succeeds without a turn, and
// one met during the last turn still counts.
bool ClapHost::RunLoopUntil(const std::function<bool()>& condition, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        RunLoop(5);
    }
    return true;
}
