// Reports a benchmark of whole blocks as time per voice and sample.
#pragma once

#include <benchmark/benchmark.h>

inline void ReportPerVoiceSample(benchmark::State& state, int framesPerIteration, int voices) {
    state.counters["voice_sample"] = benchmark::Counter(
        framesPerIteration * voices,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
