// The twin test's runners in the 2 lanes of SSE2 registers.
#include "TwinRunners.h"

// The same order of headers as the other widths' runners (see VectorLanes.h); SSE2 is every
// build's baseline and needs no target region.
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

#include "TwinUnits.h"
#include "VectorLanes.h"

TwinRunners TwoLaneTwins() {
    return MakeTwinRunners<VectorLanes<2>>();
}
