// The voices eight at a time in the lanes of AVX-512 registers.
#include "VectorRegion.h"

KOLVANE_VECTOR_REGION("avx512f")
#include "VectorLanes.h"
KOLVANE_END_VECTOR_REGION

// Outside the region: this only hands out the region's functions, and runs on any processor.
LaneRenderers EightLaneRenderers() {
    using L = VectorLanes<8>;
    return {RenderGroup<L>, RenderSharedSines<L>, RenderModulationFactors<L>, RenderPhaseSines<L>};
}
