// Cost of one 256-frame block through the CLAP module beside the VST module's processReplacing,
// eight notes sounding: the face's share, and what parameter events inside a block add (each
// splits the block into one more run).
#include "ClapHost.h"
#include "ParamId.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
constexpr uint32_t kFrames = 256;
constexpr int kNotes[] = {36, 43, 48, 52, 55, 60, 64, 67};
constexpr int kWarmUpBlocks = 200;

void BM_VstProcessReplacing(benchmark::State& state) {
    TestHost host;
    if (!host.Create()) {
        state.SkipWithError("the VST module did not load");
        return;
    }
    host.Start(44100.0f, kFrames);
    host.effect->setParameter(host.effect, kVoiceMode, 0.0f); // polyphonic
    for (int note : kNotes)
        host.SendMidi(0, 0x90, note, 100);
    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    for (int i = 0; i < kWarmUpBlocks; ++i)
        host.effect->processReplacing(host.effect, nullptr, outputs, kFrames);
    for (auto _ : state) {
        host.effect->processReplacing(host.effect, nullptr, outputs, kFrames);
        benchmark::DoNotOptimize(left.data());
    }
}
BENCHMARK(BM_VstProcessReplacing);

// state.range(0): parameter events in each block, spread over it.
void BM_ClapProcess(benchmark::State& state) {
    ClapModule module;
    ClapHost host(HostOffer{false, false, false}); // process is called on this thread
    if (!host.Create(module) || !host.Start(44100.0, kFrames)) {
        state.SkipWithError("the CLAP module did not load");
        return;
    }
    EventList start;
    start.Param(0, kVoiceMode, 0.0);
    for (int note : kNotes)
        start.NoteOn(0, note, 100 / 127.0);
    EventList changes;
    for (int64_t i = 0; i < state.range(0); ++i)
        changes.Param(static_cast<uint32_t>((i + 1) * kFrames / (state.range(0) + 1)),
                      kFilterCutoff, 8000.0 - static_cast<double>(i));
    std::vector<float> left(kFrames), right(kFrames);
    float* channels[2] = {left.data(), right.data()};
    clap_audio_buffer output = {channels, nullptr, 2, 0, 0};
    OutputRecorder out;
    clap_process process = ProcessRecord(kFrames, &output, start.List(), out.List());
    host.plugin->process(host.plugin, &process);
    process.in_events = changes.List();
    for (int i = 0; i < kWarmUpBlocks; ++i)
        host.plugin->process(host.plugin, &process);
    for (auto _ : state) {
        host.plugin->process(host.plugin, &process);
        benchmark::DoNotOptimize(left.data());
    }
}
BENCHMARK(BM_ClapProcess)->Arg(0)->Arg(1)->Arg(4)->Arg(16);
} // namespace

BENCHMARK_MAIN();
