// Kolvane's own parameter-change handling: one ParamChanged, and a whole bank load (about
// 4,900 of them) with the engine and the editor's control dimming behind each.
#include "Kolvane.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
VstIntPtr VSTCALLBACK SilentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr) {
    return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
}

// Each iteration takes the next parameter and wraps after kParamCount - 1, so the figure averages
// over the parameters instead of timing one.
void BM_ParamChanged(benchmark::State& state) {
    Kolvane plugin(&SilentHost);
    int index = 0;
    for (auto _ : state) {
        plugin.ParamChanged(index);
        index = (index + 1) % kParamCount;
    }
}
BENCHMARK(BM_ParamChanged);

void BM_BankLoad(benchmark::State& state) {
    Kolvane* plugin = new Kolvane(&SilentHost);
    AEffect* effect = plugin->Effect();
    Dispatch(effect, effOpen, 0, 0, nullptr);
    void* data = nullptr;
    VstIntPtr size = Dispatch(effect, effGetChunk, 0, 0, &data);
    // The chunk memory belongs to the plug-in, so the bytes are copied before anything is loaded.
    // Every iteration then reads the same bank, whatever the plug-in does with its own buffer.
    std::vector<unsigned char> bank(static_cast<unsigned char*>(data),
                                    static_cast<unsigned char*>(data) + size);
    for (auto _ : state) {
        VstIntPtr loaded = Dispatch(effect, effSetChunk, 0, size, bank.data());
        benchmark::DoNotOptimize(loaded);
    }
    // The last call on this instance: neither plugin nor effect is used after it.
    Dispatch(effect, effClose, 0, 0, nullptr);
}
BENCHMARK(BM_BankLoad)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
