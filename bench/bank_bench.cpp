// Loading a whole bank into an instance: 128 programs through the chunk reader.
#include "ChunkBytes.h"
#include "TestPlugin.h"

#include <benchmark/benchmark.h>

namespace {
void BankLoad(benchmark::State& state) {
    TestPlugin source;
    const Bytes bank = SavedChunk(source, false);
    TestPlugin plugin;
    IStateChunk buffer;
    for (auto _ : state) {
        plugin.events.clear();
        int loaded =
            plugin.SetStateChunk(false, &buffer, bank.data(), static_cast<int32_t>(bank.size()));
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bank.size()));
}
} // namespace

BENCHMARK(BankLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
