// An audio thread paced at 48 kHz in 32-frame blocks through each face (the VST 2.4 module and
// the LV2 bundle), timed per call.
//
// Runs per face: alone, beside an open editor, bank loads and a busy host thread.
// Usage: realtime_bench [--seconds=N] [Google Benchmark flags]; N defaults to 30 per run.
// KOLVANE_MODULE and LV2_PATH choose another VST module and bundle than this build's.
// Run (b) needs an X server (DISPLAY); under CI it runs in Xvfb.
#include "BenchFace.h"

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
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

double Micros(BenchClock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

namespace {
using Clock = BenchClock;

constexpr double kSampleRate = 48000.0;
constexpr int kFrames = 32;
constexpr double kBudgetMicros = 1e6 * kFrames / kSampleRate; // 666.7 us
// The targets every run of every face meets: no block over budget, and
constexpr double kBlockMaxTarget = 333.0;     // half the budget
constexpr double kBlockP99Target = 66.7;      // a tenth of it
constexpr int kBlocksPerChord = 750;          // a new chord every 0.5 s
constexpr int kAutomated[] = {13, 26, 2, 37}; // cutoff, vibrato amount, fine tune, master

double g_seconds = 30.0;

const BenchFace& Face(int index) {
    static const BenchFace faces[] = {VstFace(), Lv2Face()};
    return faces[index];
}
constexpr int kFaceCount = 2;

struct RunResult {
    std::string face;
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
void PlayChord(BenchInstance& instance, int block) {
    static const int kChords[2][4] = {{48, 55, 60, 64}, {50, 57, 62, 65}};
    instance.Chord(kChords[(block / kBlocksPerChord + 1) % 2],
                   kChords[(block / kBlocksPerChord) % 2], 4);
}

struct AudioTimes {
    std::vector<double> process; // each process call, microseconds
    std::vector<double> block;   // each block's calls together: automation, events, process
    long overBudget = 0;         // blocks whose calls took longer than the block lasts
};

// The audio thread, for `seconds` of wall time: per block four automated parameters, now and
// then a chord, then the process call, each block at its time. A starved thread renders fewer
// blocks than the time holds.
AudioTimes AudioThread(BenchInstance& instance, double seconds) {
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
            instance.Automate(kAutomated[n], value);
        }
        if (block % kBlocksPerChord == 0) PlayChord(instance, static_cast<int>(block));
        Clock::time_point processStart = Clock::now();
        instance.Process(outputs, kFrames);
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

bool Automated(int index) {
    return std::find(std::begin(kAutomated), std::end(kAutomated), index) != std::end(kAutomated);
}

// The host thread of runs (c) and (d), until `stop`. Run (d)'s calls do their whole work but
// leave the sound as run (a) plays it, so that the run compares the lock's hand-over and not the
// cost of other programs. (Loading sets every parameter, which restarts the waveform crossfades.)
void HostThread(BenchInstance& instance, RunKind kind, const std::atomic<bool>& stop,
                CallTimes& times) {
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
    Clock::time_point nextLoad = Clock::now();
    while (!stop.load()) {
        if (kind == kBankLoads) {
            nextLoad += std::chrono::milliseconds(250);
            while (!stop.load() && Clock::now() < nextLoad)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!stop.load()) instance.LoadBank(times);
            continue;
        }
        unsigned index = next() % kBenchParamCount;
        while (Automated(static_cast<int>(index))) // the automation owns those
            index = next() % kBenchParamCount;
        instance.HostRound(times, index);
    }
}

void BM_Realtime(benchmark::State& state) {
    const BenchFace& face = Face(static_cast<int>(state.range(0)));
    auto kind = static_cast<RunKind>(state.range(1));
    RunResult result;
    result.face = face.name;
    result.name = kRunNames[kind];
    for (auto _ : state) {
        std::unique_ptr<BenchInstance> instance = face.create(kSampleRate, kFrames);
        if (!instance->Loaded()) {
            state.SkipWithError("the plug-in did not load");
            return;
        }
        ParentWindow parent;
        if (kind == kEditorOpen && (!parent.Usable() || !instance->OpenEditor(parent.Handle()))) {
            result.skipped = true;
            g_results.push_back(result);
            state.SkipWithError("no X display for the editor (set DISPLAY, e.g. xvfb-run)");
            return;
        }
        std::atomic<bool> stop{false};
        CallTimes times;
        std::thread host;
        if (kind == kBankLoads || kind == kBusyHost)
            host = std::thread([&] { HostThread(*instance, kind, stop, times); });
        AudioTimes audioTimes;
        std::thread audio([&] {
            RaiseToRealtime();
            audioTimes = AudioThread(*instance, g_seconds);
        });
        audio.join();
        stop = true;
        if (host.joinable()) host.join();
        if (kind == kEditorOpen) instance->CloseEditor();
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
    ->ArgsProduct({{0, 1}, {kAlone, kEditorOpen, kBankLoads, kBusyHost}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each host call kind on its own, no audio thread, no editor, measured from outside the plug-in.
// Two figures lie above a call's stateLock hold: the call's own time (the hold and what the call
// does without the lock), and the hold as a waiting thread sees it: a probe thread takes the
// lock over and over (a call of the face that takes it), and its longest gap between two entries
// during the call is the hold plus the probe's wake-up. The smaller of the two bounds the hold.
struct HoldBound {
    std::string face;
    std::string kind;
    double median = 0.0;
    double longest = 0.0;
    double gapMedian = 0.0;
    double gapLongest = 0.0;
};
std::vector<HoldBound> g_holdBounds;

class LockProbe {
public:
    explicit LockProbe(BenchInstance& instance)
        : thread([this, &instance] {
              RaiseToRealtime();
              Clock::time_point previous = Clock::now();
              while (!stop.load()) {
                  instance.ProbeCall();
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

constexpr int kRepeats = 300;

void HostCallsAlone(benchmark::State& state, const BenchFace& face) {
    for (auto _ : state) {
        std::unique_ptr<BenchInstance> instance = face.create(kSampleRate, kFrames);
        if (!instance->Loaded()) {
            state.SkipWithError("the plug-in did not load");
            return;
        }
        for (const HostCall& kind : instance->HostCalls()) {
            std::vector<double> micros;
            std::vector<double> holds;
            LockProbe probe(*instance);
            for (int n = 0; n < kRepeats; ++n) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                probe.Reset();
                Clock::time_point start = Clock::now();
                kind.call(n);
                micros.push_back(Micros(Clock::now() - start));
                // Each figure is above the hold; a preemption inflates one, seldom both.
                holds.push_back(std::min(micros.back(), probe.LongestGap()));
            }
            g_holdBounds.push_back({face.name, kind.name, Percentile(micros, 0.5),
                                    Percentile(micros, 1.0), Percentile(holds, 0.5),
                                    Percentile(holds, 1.0)});
            state.counters[kind.name] = Percentile(holds, 1.0);
        }
    }
}

void BM_HostCallsAlone(benchmark::State& state) {
    // Both threads at real-time priority when granted, so that other programs on the machine
    // do not preempt a holder and stretch its hold.
    std::thread caller([&] {
        RaiseToRealtime();
        HostCallsAlone(state, Face(static_cast<int>(state.range(0))));
    });
    caller.join();
}
BENCHMARK(BM_HostCallsAlone)
    ->DenseRange(0, kFaceCount - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Every run of every face against the same targets.
void PrintSummary() {
    std::printf("\nprocess call: p50/p99/max; block: every call of the block (automation, events,"
                " process);\nover budget: blocks whose calls took over %.0f us, of the blocks "
                "rendered / the time's blocks;\ntargets: none over budget, block max under %.0f us,"
                " block p99 under %.1f us\n",
                kBudgetMicros, kBlockMaxTarget, kBlockP99Target);
    std::printf("%-8s %-27s %8s %8s %9s %10s %10s %17s  %s\n", "face", "run (32 frames, 48 kHz)",
                "p50 us", "p99 us", "max us", "block p99", "block max", "over budget", "targets");
    for (const RunResult& r : g_results) {
        if (r.skipped) {
            std::printf("%-8s %-27s skipped\n", r.face.c_str(), r.name.c_str());
            continue;
        }
        const bool late = r.overBudget == 0 && r.blocks >= r.expected * 99 / 100;
        const std::string verdict = std::string(late ? "late ok" : "late FAIL") +
                                    (r.blockMax < kBlockMaxTarget ? ", max ok" : ", max FAIL") +
                                    (r.blockP99 < kBlockP99Target ? ", p99 ok" : ", p99 FAIL");
        std::printf("%-8s %-27s %8.1f %8.1f %9.1f %10.1f %10.1f %5ld/%5ld/%-5ld  %s\n",
                    r.face.c_str(), r.name.c_str(), r.p50, r.p99, r.max, r.blockP99, r.blockMax,
                    r.overBudget, r.blocks, r.expected, verdict.c_str());
        for (const auto& [kind, micros] : r.longestHostCall)
            std::printf("    longest %-22s %9.1f us (call time in the host thread)\n", kind.c_str(),
                        micros);
    }
    std::printf("\nstateLock hold per host call kind, %d calls each, no audio thread, no editor:\n"
                "%-8s %-26s %22s %22s\n",
                kRepeats, "face", "", "hold (bound)", "whole call");
    std::printf("%-8s %-26s %11s %10s %11s %10s\n", "", "", "longest", "median", "longest",
                "median");
    for (const HoldBound& bound : g_holdBounds)
        std::printf("%-8s %-26s %8.1f us %7.1f us %8.1f us %7.1f us%s\n", bound.face.c_str(),
                    bound.kind.c_str(), bound.gapLongest, bound.gapMedian, bound.longest,
                    bound.median, bound.gapLongest < 250.0 ? "" : "  hold over 250 us");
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
    // $LV2_PATH, else this build's bundle beside Debian's schemas, before lilv reads it.
    setenv("LV2_PATH", KOLVANE_LV2_PATH ":/usr/lib/lv2", 0);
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
