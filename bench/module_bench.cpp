// Cost of one 256-frame processReplacing call through the loaded module, next to the engine
// alone, so the wrapper's share is visible.
#include "../tests/ModuleLoader.h"
#include "DefaultParams.h"
#include "SynthEngine.h"
#include "VoiceSampleCounter.h"
#include "VstAbi.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
constexpr int kFrames = 256;
constexpr int kNotes[kVoiceCount] = {36, 43, 48, 52, 55, 60, 64, 67};
// 200 blocks of 256 frames are 51,200 frames, about 1.16 s at 44.1 kHz, rendered untimed so that
// the start of the notes stays out of the figures.
constexpr int kWarmUpBlocks = 200;

VstIntPtr VSTCALLBACK SilentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

// The baseline for BM_ModuleProcessReplacing. Notes, velocity, sample rate, block size and warm-up
// match there, so a change to one setup must be made in the other or the two figures stop being
// comparable.
void BM_EngineOnly(benchmark::State& state) {
    SynthEngine engine;
    ApplyDefaults(engine);
    SetParam(engine, kVoiceMode, 0);
    engine.SetSampleRate(44100.0);
    for (int note : kNotes)
        engine.QueueMidi({0, 0x90, static_cast<uint8_t>(note), 100});
    std::vector<double> left(kFrames), right(kFrames);
    double* outputs[2] = {left.data(), right.data()};
    for (int i = 0; i < kWarmUpBlocks; ++i)
        engine.RenderBlock(outputs, kFrames, 8000.0);
    for (auto _ : state) {
        engine.RenderBlock(outputs, kFrames, 8000.0);
        benchmark::DoNotOptimize(left.data());
    }
    ReportPerVoiceSample(state, kFrames, kVoiceCount);
}
BENCHMARK(BM_EngineOnly);

void BM_ModuleProcessReplacing(benchmark::State& state) {
    ModuleLoader module(KOLVANE_MODULE_PATH);
    using EntryPoint = AEffect*(VSTCALLBACK*)(audioMasterCallback);
    auto entry = reinterpret_cast<EntryPoint>(module.Symbol("VSTPluginMain"));
    if (!entry) {
        state.SkipWithError("the module did not load");
        return;
    }
    AEffect* effect = entry(&SilentHost);
    auto dispatch = [effect](VstInt32 opcode, VstIntPtr value, float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
    };
    // The rate and block size are set before effMainsChanged switches processing on, the order VST
    // 2 hosts follow.
    dispatch(effOpen, 0);
    dispatch(effSetSampleRate, 0, 44100.0f);
    dispatch(effSetBlockSize, kFrames);
    dispatch(effMainsChanged, 1);
    effect->setParameter(effect, 35, 0.0f); // polyphonic
    VstMidiEvent events[kVoiceCount] = {};
    // Has the leading fields of VstEvents in the same order, but room for kVoiceCount pointers
    // where the SDK type declares two.
    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[kVoiceCount];
    } list = {kVoiceCount, 0, {}};
    for (int i = 0; i < kVoiceCount; ++i) {
        // The status is a char literal because 0x90 as an int does not fit a signed char and would
        // be a narrowing error inside braces. Byte 1, the key, is filled in below.
        events[i] = {
            kVstMidiType, sizeof(VstMidiEvent), 0, 0, 0, 0, {'\x90', 0, 100, 0}, 0, 0, 0, 0};
        events[i].midiData[1] = static_cast<char>(kNotes[i]);
        list.events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    effect->dispatcher(effect, effProcessEvents, 0, 0, &list, 0.0f);
    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    for (int i = 0; i < kWarmUpBlocks; ++i)
        effect->processReplacing(effect, nullptr, outputs, kFrames);
    for (auto _ : state) {
        effect->processReplacing(effect, nullptr, outputs, kFrames);
        benchmark::DoNotOptimize(left.data());
    }
    ReportPerVoiceSample(state, kFrames, kVoiceCount);
    // Closed while module is still in scope, since effect calls into the library it loaded.
    dispatch(effClose, 0);
}
BENCHMARK(BM_ModuleProcessReplacing);
} // namespace

BENCHMARK_MAIN();
