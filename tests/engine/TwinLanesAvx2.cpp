// The twin test's runners in the 4 lanes of AVX2 registers.
#include "TwinRunners.h"
#include "VectorRegion.h"

KOLVANE_VECTOR_REGION("avx2")
#include "TwinUnits.h"
#include "VectorLanes.h"
KOLVANE_END_VECTOR_REGION

TwinRunners FourLaneTwins() {
    return MakeTwinRunners<VectorLanes<4>>();
}
