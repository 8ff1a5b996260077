// The twin test's runners in the 2 lanes of SSE2 registers.
#include "TwinRunners.h"
#include "VectorRegion.h"

KOLVANE_VECTOR_REGION("sse2")
#include "TwinUnits.h"
#include "VectorLanes.h"
KOLVANE_END_VECTOR_REGION

TwinRunners TwoLaneTwins() {
    return MakeTwinRunners<VectorLanes<2>>();
}
