// An audio thread paced at 48 kHz in 32-frame blocks through the loaded module, timed per call.
//
// Runs: alone, beside an open editor, bank loads and a busy host thread.
// Usage: realtime_bench [--seconds=N] [Google Benchmark flags]; N defaults to 30 per run.
// The targets of runs (b) to (d) are checked on the block figures, which hold the process call.
// Run (b) needs an X server (DISPLAY); under CI it runs in Xvfb.
#include "../../tests/MidiEvents.h"
#include "ModuleLoader.h"
#include "VstAbi.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

constexpr double kSampleRate = 48000.0;
constexpr int kFrames = 32;
constexpr double kBudgetMicros = 1e6 * kFrames / kSampleRate; // 666.7 us
constexpr int kBlocksPerChord = 750;                          // a new chord every 0.5 s
constexpr int kAutomated[] = {13, 26, 2, 37}; // cutoff, vibrato amount, fine tune, master
constexpr int kParamCount = 38;

double g_seconds = 30.0;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// A host that answers nothing but its version; every thread may call it at once.
VstIntPtr VSTCALLBACK QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// $KOLVANE_MODULE, else the module of this build.
ModuleLoader& Module() {
    const char* path = std::getenv("KOLVANE_MODULE");
    static ModuleLoader module(path && *path ? path : KOLVANE_MODULE_PATH);
    return module;
}

// The longest call of each kind a host thread made; the time includes the wait for the lock,
// so it bounds the lock's hold from above.
class CallTimes {
public:
    template <typename Call> void Time(const char* kind, Call&& call) {
        Clock::time_point start = Clock::now();
        call();
        double micros = Micros(Clock::now() - start);
        double& longest = longestByKind[kind];
        longest = std::max(longest, micros);
    }
    std::map<std::string, double> longestByKind;
};

struct RunResult {
    std::string name;
    double p50 = 0.0;
    double p99 = 0.0;
    double max = 0.0;
    double blockP99 = 0.0;
    double blockMax = 0.0;
    long overBudget = 0;
    long blocks = 0;
    long expected = 0;
    std::map<std::string, double> longestHostCall;
    bool skipped = false;
};
std::vector<RunResult> g_results;

// The editor's parent, a mapped top-level window as a host makes one.
class ParentWindow {
public:
    ParentWindow() : display(XOpenDisplay(nullptr)) {
        if (!display) return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 896, 448, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~ParentWindow() {
        if (!display) return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    bool Usable() const { return display != nullptr; }
    void* Handle() const { return reinterpret_cast<void*>(window); }

private:
    Display* display;
    Window window = 0;
};

class Instance {
public:
    Instance() {
        using EntryPoint = AEffect*(VSTCALLBACK*)(audioMasterCallback);
        auto entry = reinterpret_cast<EntryPoint>(Module().Symbol("VSTPluginMain"));
        effect = entry ? entry(&QuietHost) : nullptr;
        if (!effect) return;
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
        Dispatch(effSetBlockSize, 0, kFrames);
        Dispatch(effMainsChanged, 0, 1);
        effect->setParameter(effect, 35, 0.0f); // polyphonic: every chord note sounds
    }
    ~Instance() {
        if (effect) Dispatch(effClose);
    }
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::vector<unsigned char> SavedChunk(bool isProgram) {
        void* data = nullptr;
        VstIntPtr size = Dispatch(effGetChunk, isProgram ? 1 : 0, 0, &data);
        auto* bytes = static_cast<unsigned char*>(data);
        return size > 0 ? std::vector<unsigned char>(bytes, bytes + size)
                        : std::vector<unsigned char>();
    }
    AEffect* effect = nullptr;
};

// Real-time priority when the system grants it; the runs are measured either way.
bool RaiseToRealtime() {
    sched_param param = {};
    param.sched_priority = 70;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

void SleepUntil(Clock::time_point when) {
    auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
    timespec target = {static_cast<time_t>(sinceEpoch.count() / 1000000000),
                       static_cast<long>(sinceEpoch.count() % 1000000000)};
    // steady_clock is CLOCK_MONOTONIC on Linux.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr) != 0) {
    }
}

// The chord changes twice a second so that voices start, sound and release all along.
void PlayChord(AEffect* effect, int block) {
    static const int kChords[2][4] = {{48, 55, 60, 64}, {50, 57, 62, 65}};
    const int* previous = kChords[(block / kBlocksPerChord + 1) % 2];
    const int* next = kChords[(block / kBlocksPerChord) % 2];
    VstMidiEvent events[8];
    for (int i = 0; i < 4; ++i) {
        events[i] = MakeMidiEvent(0, 0x80, previous[i], 0);
        events[4 + i] = MakeMidiEvent(i * 3, 0x90, next[i], 100);
    }
    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[8];
    } list = {8, 0, {}};
    for (int i = 0; i < 8; ++i)
        list.events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    effect->dispatcher(effect, effProcessEvents, 0, 0, &list, 0.0f);
}

struct AudioTimes {
    std::vector<double> process; // each process call, microseconds
    std::vector<double> block;   // each block's calls together: automation, events, process
    long overBudget = 0;         // blocks whose calls took longer than the block lasts
};

// The audio thread, for `seconds` of wall time: per block four automated parameters, now and
// then a chord, then the process call, each block at its time. A starved thread renders fewer
// blocks than the time holds.
AudioTimes AudioThread(AEffect* effect, double seconds) {
    AudioTimes times;
    size_t expected = static_cast<size_t>(seconds * kSampleRate / kFrames);
    times.process.reserve(expected);
    times.block.reserve(expected);
    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(kFrames / kSampleRate));
    Clock::time_point deadline = Clock::now();
    const Clock::time_point end = deadline + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(seconds));
    for (long block = 0; Clock::now() < end; ++block) {
        deadline += period;
        Clock::time_point start = Clock::now();
        for (int n = 0; n < 4; ++n) {
            double phase = 0.001 * static_cast<double>(block) + n;
            float value = static_cast<float>(0.5 + 0.4 * std::sin(phase));
            effect->setParameter(effect, kAutomated[n], value);
        }
        if (block % kBlocksPerChord == 0) PlayChord(effect, static_cast<int>(block));
        Clock::time_point processStart = Clock::now();
        effect->processReplacing(effect, nullptr, outputs, kFrames);
        Clock::time_point done = Clock::now();
        benchmark::DoNotOptimize(left.data());
        times.process.push_back(Micros(done - processStart));
        times.block.push_back(Micros(done - start));
        if (times.block.back() > kBudgetMicros) ++times.overBudget;
        if (Clock::now() < deadline)
            SleepUntil(deadline);
        else
            deadline = Clock::now(); // an underrun: the driver starts again from now
    }
    return times;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0.0;
    size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
    return values[at];
}

enum RunKind { kAlone, kEditorOpen, kBankLoads, kBusyHost };
const char* const kRunNames[] = {"a_automation_only", "b_editor_open", "c_bank_every_250ms",
                                 "d_host_calls_back_to_back"};

// The host thread of runs (c) and (d), until `stop`.
void HostThread(Instance& instance, RunKind kind, const std::atomic<bool>& stop, CallTimes& times) {
    AEffect* effect = instance.effect;
    std::vector<unsigned char> bank = instance.SavedChunk(false);
    std::vector<unsigned char> program = instance.SavedChunk(true);
    std::vector<unsigned char> bankCopy, programCopy;
    auto setChunk = [&](bool isProgram) {
        // A fresh copy each time, as a host hands over bytes from its project.
        std::vector<unsigned char>& copy = isProgram ? programCopy : bankCopy;
        copy = isProgram ? program : bank;
        times.Time(isProgram ? "effSetChunk(program)" : "effSetChunk(bank)", [&] {
            instance.Dispatch(effSetChunk, isProgram ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                              copy.data());
        });
    };
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
    Clock::time_point nextLoad = Clock::now();
    while (!stop.load()) {
        if (kind == kBankLoads) {
            nextLoad += std::chrono::milliseconds(250);
            while (!stop.load() && Clock::now() < nextLoad)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!stop.load()) setChunk(false);
            continue;
        }
        // Every call does its whole work but leaves the sound as run (a) plays it, so that the
        // run compares the lock's hand-over and not the cost of other programs: a parameter gets
        // the value it has, the current program is selected again, and the chunks are the
        // instance's own. (Loading sets every parameter, which restarts the waveform crossfades.)
        VstInt32 index = static_cast<VstInt32>(next() % kParamCount);
        if (std::find(std::begin(kAutomated), std::end(kAutomated), index) ==
            std::end(kAutomated)) {
            float value = effect->getParameter(effect, index);
            times.Time("setParameter", [&] { effect->setParameter(effect, index, value); });
        }
        VstIntPtr slot = instance.Dispatch(effGetProgram);
        times.Time("effSetProgram", [&] { instance.Dispatch(effSetProgram, 0, slot); });
        setChunk(true);
        setChunk(false);
    }
}

void BM_Realtime(benchmark::State& state) {
    auto kind = static_cast<RunKind>(state.range(0));
    RunResult result;
    result.name = kRunNames[kind];
    for (auto _ : state) {
        Instance instance;
        if (!instance.effect) {
            state.SkipWithError("the module did not load");
            return;
        }
        ParentWindow parent;
        if (kind == kEditorOpen) {
            if (!parent.Usable() || instance.Dispatch(effEditOpen, 0, 0, parent.Handle()) != 1) {
                result.skipped = true;
                g_results.push_back(result);
                state.SkipWithError("no X display for the editor (set DISPLAY, e.g. xvfb-run)");
                return;
            }
        }
        std::atomic<bool> stop{false};
        CallTimes times;
        std::thread host;
        if (kind == kBankLoads || kind == kBusyHost)
            host = std::thread([&] { HostThread(instance, kind, stop, times); });
        AudioTimes audioTimes;
        std::thread audio([&] {
            RaiseToRealtime();
            audioTimes = AudioThread(instance.effect, g_seconds);
        });
        audio.join();
        stop = true;
        if (host.joinable()) host.join();
        if (kind == kEditorOpen) instance.Dispatch(effEditClose);
        const std::vector<double>& micros = audioTimes.process;
        result.p50 = Percentile(micros, 0.50);
        result.p99 = Percentile(micros, 0.99);
        result.max = Percentile(micros, 1.0);
        result.blockP99 = Percentile(audioTimes.block, 0.99);
        result.blockMax = Percentile(audioTimes.block, 1.0);
        result.overBudget = audioTimes.overBudget;
        result.blocks = static_cast<long>(micros.size());
        result.expected = static_cast<long>(g_seconds * kSampleRate / kFrames);
        result.longestHostCall = times.longestByKind;
    }
    state.counters["p50_us"] = result.p50;
    state.counters["p99_us"] = result.p99;
    state.counters["max_us"] = result.max;
    state.counters["over_budget"] = static_cast<double>(result.overBudget);
    state.counters["blocks"] = static_cast<double>(result.blocks);
    state.counters["block_max_us"] = result.blockMax;
    g_results.push_back(result);
}
BENCHMARK(BM_Realtime)
    ->DenseRange(kAlone, kBusyHost)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each host call kind on its own, no audio thread, no editor, measured from outside the module.
// Two figures lie above a call's stateLock hold: the call's own time (the hold and what the call
// does without the lock), and the hold as a waiting thread sees it: a probe thread takes the
// lock over and over (getParameter), and its longest gap between two entries during the call
// is the hold plus the probe's wake-up. The smaller of the two bounds the hold.
void HostCallsAlone(benchmark::State& state, int kRepeats);

struct HoldBound {
    std::string kind;
    double median = 0.0;
    double longest = 0.0;
    double gapMedian = 0.0;
    double gapLongest = 0.0;
};

class LockProbe {
public:
    explicit LockProbe(AEffect* effect)
        : thread([this, effect] {
              RaiseToRealtime();
              Clock::time_point previous = Clock::now();
              while (!stop.load()) {
                  effect->getParameter(effect, 0);
                  Clock::time_point now = Clock::now();
                  double gap = Micros(now - previous);
                  if (gap > longestGap.load()) longestGap.store(gap);
                  entries.fetch_add(1);
                  previous = now;
                  while (Micros(Clock::now() - now) < 2.0) { // a breath for the other thread
                  }
              }
          }) {}
    ~LockProbe() {
        stop = true;
        thread.join();
    }
    void Reset() { longestGap = 0.0; }
    // The longest gap since Reset, once the probe has entered after the call.
    double LongestGap() {
        long seen = entries.load();
        while (entries.load() < seen + 2)
            std::this_thread::yield();
        return longestGap.load();
    }

private:
    std::atomic<bool> stop{false};
    std::atomic<double> longestGap{0.0};
    std::atomic<long> entries{0};
    std::thread thread;
};
std::vector<HoldBound> g_holdBounds;

void BM_HostCallsAlone(benchmark::State& state) {
    constexpr int kRepeats = 300;
    // Both threads at real-time priority when granted, so that other programs on the machine
    // do not preempt a holder and stretch its hold.
    std::thread caller([&] {
        RaiseToRealtime();
        HostCallsAlone(state, kRepeats);
    });
    caller.join();
}

void HostCallsAlone(benchmark::State& state, int kRepeats) {
    for (auto _ : state) {
        Instance instance;
        AEffect* effect = instance.effect;
        if (!effect) {
            state.SkipWithError("the module did not load");
            return;
        }
        std::vector<unsigned char> bank = instance.SavedChunk(false);
        std::vector<unsigned char> program = instance.SavedChunk(true);
        std::vector<unsigned char> copy;
        char text[512] = {};
        void* data = nullptr;
        VstMidiEvent note = MakeMidiEvent(5, 0x90, 60, 100);
        VstEvents events = {1, 0, {reinterpret_cast<VstEvent*>(&note), nullptr}};
        struct Kind {
            const char* name;
            std::function<void(int)> call;
        };
        const Kind kinds[] = {
            {"setParameter", [&](int n) { effect->setParameter(effect, n % kParamCount, 0.3f); }},
            {"getParameter", [&](int n) { effect->getParameter(effect, n % kParamCount); }},
            {"effSetProgram", [&](int n) { instance.Dispatch(effSetProgram, 0, n % 24); }},
            {"effSetChunk(program)",
             [&](int) {
                 copy = program;
                 instance.Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(copy.size()),
                                   copy.data());
             }},
            {"effSetChunk(bank)",
             [&](int) {
                 copy = bank;
                 instance.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()),
                                   copy.data());
             }},
            {"effGetChunk(program)", [&](int) { instance.Dispatch(effGetChunk, 1, 0, &data); }},
            {"effGetChunk(bank)", [&](int) { instance.Dispatch(effGetChunk, 0, 0, &data); }},
            {"effGetProgramNameIndexed",
             [&](int n) { instance.Dispatch(effGetProgramNameIndexed, n % 128, 0, text); }},
            {"effGetParamDisplay",
             [&](int n) { instance.Dispatch(effGetParamDisplay, n % kParamCount, 0, text); }},
            {"effProcessEvents", [&](int) { instance.Dispatch(effProcessEvents, 0, 0, &events); }},
        };
        for (const Kind& kind : kinds) {
            std::vector<double> micros;
            std::vector<double> holds;
            LockProbe probe(effect);
            for (int n = 0; n < kRepeats; ++n) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                probe.Reset();
                Clock::time_point start = Clock::now();
                kind.call(n);
                micros.push_back(Micros(Clock::now() - start));
                // Each figure is above the hold; a preemption inflates one, seldom both.
                holds.push_back(std::min(micros.back(), probe.LongestGap()));
            }
            g_holdBounds.push_back({kind.name, Percentile(micros, 0.5), Percentile(micros, 1.0),
                                    Percentile(holds, 0.5), Percentile(holds, 1.0)});
            state.counters[kind.name] = Percentile(holds, 1.0);
        }
    }
}
BENCHMARK(BM_HostCallsAlone)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The targets of runs (b) to (d), each against run (a) of this invocation.
void PrintSummary() {
    const RunResult* alone = nullptr;
    for (const RunResult& r : g_results)
        if (r.name == kRunNames[kAlone] && !r.skipped) alone = &r;
    std::printf("\nprocess call: p50/p99/max; block: every call of the block (automation, events,"
                " process);\nover budget: blocks whose calls took over %.0f us, of the blocks "
                "rendered / the time's blocks\n",
                kBudgetMicros);
    std::printf("%-27s %8s %8s %9s %10s %10s %17s  %s\n", "run (32 frames, 48 kHz)", "p50 us",
                "p99 us", "max us", "block p99", "block max", "over budget", "targets");
    for (const RunResult& r : g_results) {
        if (r.skipped) {
            std::printf("%-28s skipped\n", r.name.c_str());
            continue;
        }
        std::string verdict = "-";
        if (alone && &r != alone) {
            bool p99 = r.blockP99 <= 1.5 * alone->blockP99;
            bool max = r.blockMax < kBudgetMicros / 2;
            bool late = r.overBudget <= alone->overBudget && r.blocks >= alone->blocks * 99 / 100;
            verdict = std::string(p99 ? "p99 ok" : "p99 FAIL") + (max ? ", max ok" : ", max FAIL") +
                      (late ? ", late ok" : ", late FAIL");
        }
        std::printf("%-27s %8.1f %8.1f %9.1f %10.1f %10.1f %5ld/%5ld/%-5ld  %s\n", r.name.c_str(),
                    r.p50, r.p99, r.max, r.blockP99, r.blockMax, r.overBudget, r.blocks, r.expected,
                    verdict.c_str());
        for (const auto& [kind, micros] : r.longestHostCall)
            std::printf("    longest %-22s %9.1f us (call time in the host thread)\n", kind.c_str(),
                        micros);
    }
    std::printf("\nstateLock hold per host call kind, %d calls each, no audio thread, no editor:\n"
                "%-26s %22s %22s\n",
                300, "", "hold (bound)", "whole call");
    std::printf("%-26s %11s %10s %11s %10s\n", "", "longest", "median", "longest", "median");
    for (const HoldBound& bound : g_holdBounds)
        std::printf("%-26s %8.1f us %7.1f us %8.1f us %7.1f us%s\n", bound.kind.c_str(),
                    bound.gapLongest, bound.gapMedian, bound.longest, bound.median,
                    bound.gapLongest < 250.0 ? "" : "  hold over 250 us");
}

// Takes --seconds=N out of the arguments before Google Benchmark reads them.
void ReadOwnFlags(int* argc, char** argv) {
    int kept = 0;
    for (int i = 0; i < *argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0) {
            g_seconds = std::max(0.1, std::atof(argv[i] + 10));
            continue;
        }
        argv[kept++] = argv[i];
    }
    *argc = kept;
}
} // namespace

int main(int argc, char** argv) {
    ReadOwnFlags(&argc, argv);
    XInitThreads(); // the editor's window thread and ours share the server connection's library
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("audio thread: %.1f s per run, real-time priority %s\n", g_seconds, [] {
        bool granted = false;
        std::thread probe([&] { granted = RaiseToRealtime(); });
        probe.join();
        return granted ? "granted" : "not granted";
    }());
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary();
    benchmark::Shutdown();
    return 0;
}
