// Cost per voice and sample of the engine with eight sounding voices at 44.1 kHz.
#include "DefaultParams.h"
#include "SynthEngine.h"
#include "VoiceSampleCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
constexpr int kFrames = 256;

void PlayEightNotes(SynthEngine& engine) {
    engine.SetSampleRate(44100.0);
    const int notes[kVoiceCount] = {36, 43, 48, 52, 55, 60, 64, 67};
    for (int note : notes) {
        MidiMessage m;
        m.status = 0x90;
        m.data1 = static_cast<uint8_t>(note);
        m.data2 = 100;
        engine.QueueMidi(m);
    }
}

// Voice by voice, and in lanes of SSE2, AVX2 and AVX-512.
void LaneWidths(benchmark::internal::Benchmark* b) {
    b->ArgName("lanes")->Arg(0)->Arg(2)->Arg(4)->Arg(8);
}

// `cutoff` is the cutoff the engine smooths toward, the value of "Filter cutoff"; `beforeBlock`
// runs before each timed block. The benchmark's argument is the lane width: 0 renders voice by
// voice, 2, 4 and 8 in lanes up to that width.
template <class BeforeBlock = void (*)()>
void RenderVoices(
    benchmark::State& state, SynthEngine& engine, double cutoff = 8000.0,
    BeforeBlock beforeBlock = [] {}) {
    if (!engine.SetVoiceLanes(static_cast<int>(state.range(0)))) {
        state.SkipWithError("this processor has no lanes of that width");
        return;
    }
    std::vector<double> left(kFrames);
    std::vector<double> right(kFrames);
    double* outputs[2] = {left.data(), right.data()};
    for (int i = 0; i < 200; ++i)
        engine.RenderBlock(outputs, kFrames, cutoff); // past attacks
    for (auto _ : state) {
        beforeBlock();
        engine.RenderBlock(outputs, kFrames, cutoff);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    ReportPerVoiceSample(state, kFrames, kVoiceCount);
}

void BM_DefaultsPoly(benchmark::State& state) {
    SynthEngine engine;
    ApplyDefaults(engine);
    SetParam(engine, kVoiceMode, 0);
    PlayEightNotes(engine);
    RenderVoices(state, engine);
}
BENCHMARK(BM_DefaultsPoly)->Apply(LaneWidths);

void BM_Heavy(benchmark::State& state) {
    SynthEngine engine;
    ApplyHeavy(engine);
    PlayEightNotes(engine);
    RenderVoices(state, engine);
}
BENCHMARK(BM_Heavy)->Apply(LaneWidths);

// The costliest factory programs, each with the parameters a program load gives.
void BM_Program(benchmark::State& state, const double* values) {
    SynthEngine engine;
    ApplyProgram(engine, values);
    PlayEightNotes(engine);
    RenderVoices(state, engine, values[kFilterCutoff]);
}
BENCHMARK_CAPTURE(BM_Program, EchoChrome, kEchoChromeProgram)->Apply(LaneWidths);
BENCHMARK_CAPTURE(BM_Program, Horn, kHornProgram)->Apply(LaneWidths);
BENCHMARK_CAPTURE(BM_Program, Plng, kPlngProgram)->Apply(LaneWidths);

// Both pairs' waveforms set again before every block, as a program load does: every block
// crossfades (a block is 5.8 ms, a fade 10 ms). Either switching waveforms or, as reloading the
// current program does, the same ones again.
void RenderCrossfading(benchmark::State& state, bool sameWaveforms) {
    SynthEngine engine;
    ApplyHeavy(engine);
    PlayEightNotes(engine);
    bool flip = false;
    RenderVoices(state, engine, 8000.0, [&] {
        flip = !flip && !sameWaveforms;
        SetParam(engine, kOsc1Waveform, flip ? 2 : 3); // saw or square
        SetParam(engine, kOsc2Waveform, flip ? 1 : 0); // triangle or sine
    });
}
void BM_Crossfading(benchmark::State& state) {
    RenderCrossfading(state, false);
}
BENCHMARK(BM_Crossfading)->Apply(LaneWidths);
void BM_CrossfadingSameWaveforms(benchmark::State& state) {
    RenderCrossfading(state, true);
}
BENCHMARK(BM_CrossfadingSameWaveforms)->Apply(LaneWidths);

// Eight silent voices: each should cost no more than its envelope steps.
void BM_Idle(benchmark::State& state) {
    SynthEngine engine;
    ApplyDefaults(engine);
    engine.SetSampleRate(44100.0);
    RenderVoices(state, engine);
}
BENCHMARK(BM_Idle)->Apply(LaneWidths);
} // namespace

BENCHMARK_MAIN();
