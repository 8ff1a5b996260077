// The twin test's runners in the 8 lanes of AVX-512 registers.
#include "TwinRunners.h"
#include "VectorRegion.h"

KOLVANE_VECTOR_REGION("avx512f")
#include "TwinUnits.h"
#include "VectorLanes.h"
KOLVANE_END_VECTOR_REGION

TwinRunners EightLaneTwins() {
    return MakeTwinRunners<VectorLanes<8>>();
}
