// The twin test's runners in the 4 lanes of AVX2 registers.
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
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#include "TwinUnits.h"
#include "VectorLanes.h"

TwinRunners FourLaneTwins() {
    return MakeTwinRunners<VectorLanes<4>>();
}
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
