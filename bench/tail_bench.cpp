// How long voices keep computing after a released chord's last non-zero sample, and what that
// costs, for every factory program.
#include "DriftGenerator.h"
#include "Kolvane.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {
constexpr int kFrames = 256;
constexpr double kRate = 44100.0;
constexpr double kHoldSeconds = 1.0;
constexpr double kLimitSeconds = 600.0;
constexpr int kFactoryPrograms = 24;
constexpr int kChord[] = {48, 52, 55, 60, 64, 67};

// Answers 0 to every opcode, so the plug-in runs with no information from a host.
VstIntPtr VSTCALLBACK SilentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstIntPtr value, float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
}

// The local struct stands in for VstEvents, whose own array declares only two pointers; this one
// has room for the whole chord. The zeroed deltaFrames put every note at the start of the next
// block.
void SendChord(AEffect* effect, int status, int velocity) {
    VstMidiEvent notes[std::size(kChord)] = {};
    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[std::size(kChord)];
    } list = {static_cast<VstInt32>(std::size(kChord)), 0, {}};
    for (size_t i = 0; i < std::size(kChord); ++i) {
        notes[i].type = kVstMidiType;
        notes[i].byteSize = sizeof(VstMidiEvent);
        notes[i].midiData[0] = static_cast<char>(status);
        notes[i].midiData[1] = static_cast<char>(kChord[i]);
        notes[i].midiData[2] = static_cast<char>(velocity);
        list.events[i] = reinterpret_cast<VstEvent*>(&notes[i]);
    }
    effect->dispatcher(effect, effProcessEvents, 0, 0, &list, 0.0f);
}

// Returns at the first voice not at rest, so the scan is full length only once all of them are.
bool AnyVoiceComputing(const Kolvane& plugin) {
    for (int k = 0; k < kVoiceCount; ++k)
        if (!plugin.Engine().VoiceAt(k).AtRest()) return true;
    return false;
}

// A chord held for a second in the program the argument names and released, rendered through
// processReplacing until every voice is at rest.
void BM_ReleasedChordTail(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    // Every run starts from the same drift, so that runs compare.
    static const DriftState kFirstDrift = DriftGenerator::Snapshot();
    for (auto _ : state) {
        DriftGenerator::Restore(kFirstDrift);
        Kolvane& plugin = *new Kolvane(&SilentHost); // effClose deletes it
        AEffect* effect = plugin.Effect();
        Dispatch(effect, effOpen, 0);
        // Rate and block size are set while the plug-in is still switched off, as VST hosts do;
        // effMainsChanged then turns it on.
        Dispatch(effect, effSetSampleRate, 0, static_cast<float>(kRate));
        Dispatch(effect, effSetBlockSize, kFrames);
        Dispatch(effect, effMainsChanged, 1);
        Dispatch(effect, effSetProgram, state.range(0));
        std::vector<float> left(kFrames), right(kFrames);
        float* outputs[2] = {left.data(), right.data()};
        auto render = [&] {
            effect->processReplacing(effect, nullptr, outputs, kFrames);
            benchmark::DoNotOptimize(left.data());
        };
        SendChord(effect, 0x90, 100);
        // Whole blocks only: 44100 / 256 is 172.3, so 173 blocks run and the chord is held for
        // 44288 frames, about 1.004 s.
        for (long frame = 0; frame < kHoldSeconds * kRate; frame += kFrames)
            render();
        SendChord(effect, 0x80, 0);
        // 600 s is 103359 whole blocks, the cap for a program whose voices never come to rest.
        const long limit = static_cast<long>(kLimitSeconds * kRate / kFrames);
        // -1 means no block has sounded yet, which makes sounding_s come out as 0.
        long block = 0, lastSounding = -1;
        Clock::duration silentTime{};
        for (; block < limit && AnyVoiceComputing(plugin); ++block) {
            // The clock brackets the render alone, keeping the voice check and the sample scan out
            // of the cost.
            const Clock::time_point start = Clock::now();
            render();
            const Clock::duration took = Clock::now() - start;
            if (std::any_of(left.begin(), left.end(), [](float x) { return x != 0.0f; })) {
                lastSounding = block;
                // A gap between two sounding blocks is not tail: dropping its time leaves only the
                // silence after the last sounding block, the same blocks silentBlocks counts.
                silentTime = {};
            } else {
                silentTime += took;
            }
        }
        // If the loop ends at block 500 and block 419 was the last to sound, 80 blocks were
        // silent, about 0.46 s of computing.
        const long silentBlocks = block - lastSounding - 1;
        const Clock::time_point idleStart = Clock::now();
        constexpr int kIdleBlocks = 2000;
        // The baseline for cost_vs_idle. It is an idle cost only when at_rest is 1; after the cap,
        // voices are still computing here.
        for (int i = 0; i < kIdleBlocks; ++i)
            render();
        const double idleBlock =
            std::chrono::duration<double>(Clock::now() - idleStart).count() / kIdleBlocks;
        const double blockSeconds = kFrames / kRate;
        state.counters["sounding_s"] = (lastSounding + 1) * blockSeconds;
        state.counters["computing_after_s"] = silentBlocks * blockSeconds;
        // Mean cost of a silent tail block over that of an idle one: 1 means the tail costs no
        // more than idling. 0 marks a run with no silent blocks and avoids dividing by zero.
        state.counters["cost_vs_idle"] =
            silentBlocks > 0
                ? std::chrono::duration<double>(silentTime).count() / silentBlocks / idleBlock
                : 0.0;
        state.counters["at_rest"] = block < limit ? 1 : 0;
        // Has to come last, since plugin and effect both dangle after it.
        Dispatch(effect, effClose, 0);
    }
}
BENCHMARK(BM_ReleasedChordTail)
    ->ArgName("program")
    ->DenseRange(0, kFactoryPrograms - 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
