// The twin test's runners in the 8 lanes of AVX-512 registers.
#include "TwinRunners.h"

// Every header with ordinary inline functions comes before the region (see VectorLanes.h).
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
#include "TwinUnits.h"
#include "VectorLanes.h"

TwinRunners EightLaneTwins() {
    return MakeTwinRunners<VectorLanes<8>>();
}
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
