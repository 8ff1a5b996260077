// The voices eight at a time in the lanes of AVX-512 registers.
#include "VoiceLanes.h"

// Every header with ordinary inline functions comes before the region, so that none of them is
// compiled with AVX-512 here (their one copy is shared by the whole program).
#include "EngineMath.h"
#include "Envelope.h"
#include "Filter.h"
#include "Oscillator.h"
#include "Voice.h"

#include <immintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif
#include "VectorLanes.h"

namespace {
void RenderEightLanes(Voice* const* voices, int count, const VoiceInputs& in, int first, int end,
                      double* const* outputs) {
    RenderGroup<VectorLanes<8>>(voices, count, in, first, end, outputs);
}
} // namespace
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

VoiceGroupRenderer EightLaneRenderer() {
    return RenderEightLanes;
}
