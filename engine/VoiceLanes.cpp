// The voices four at a time in the lanes of AVX2 registers, and the choice of lane widths.
#include "VoiceLanes.h"

// Every header with ordinary inline functions comes before the region, so that none of them is
// compiled with AVX2 here (their one copy is shared by the whole program).
#include "EngineMath.h"
#include "Envelope.h"
#include "Filter.h"
#include "Oscillator.h"
#include "Voice.h"

#include <immintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#include "VectorLanes.h"

namespace {
void RenderFourLanes(Voice* const* voices, int count, const VoiceInputs& in, int first, int end,
                     double* const* outputs) {
    RenderGroup<VectorLanes<4>>(voices, count, in, first, end, outputs);
}
} // namespace
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

VoiceGroupRenderer FourLaneRenderer() {
    return RenderFourLanes;
}

VoiceGroupRenderer VoiceGroupRendererOfWidth(int width) {
    __builtin_cpu_init();
    if (width == 2) return TwoLaneRenderer();
    if (width == 4 && __builtin_cpu_supports("avx2")) return FourLaneRenderer();
    if (width == 8 && __builtin_cpu_supports("avx512f")) return EightLaneRenderer();
    return nullptr;
}

int WidestVoiceLanes() {
    for (int width : {8, 4})
        if (VoiceGroupRendererOfWidth(width) != nullptr) return width;
    return 2;
}

namespace {
// The lanes an engine uses unless told otherwise: the widest, except that two lanes of SSE2 cost
// more per voice than one voice at a time (their selections take three instructions each, and
// every masked step runs for both voices), so without AVX2 voices render one by one.
int FastestVoiceLanes() {
    const int widest = WidestVoiceLanes();
    return widest > 2 ? widest : 0;
}
} // namespace

int DefaultVoiceLanes() {
    const char* forced = std::getenv("KOLVANE_LANES");
    const bool oneDigit = forced != nullptr && forced[0] != '\0' && forced[1] == '\0';
    const int width = oneDigit ? forced[0] - '0' : -1;
    if (width == 0 || (width > 0 && VoiceGroupRendererOfWidth(width) != nullptr)) return width;
    return FastestVoiceLanes();
}
