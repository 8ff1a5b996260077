// The voices two at a time in the lanes of SSE2 registers, the vector unit every build has.
#include "VectorRegion.h"

// SSE2 is every 64-bit processor's, and the 32-bit build asks for it; the region keeps this file
// in the shape of the other widths'.
KOLVANE_VECTOR_REGION("sse2")
#include "VectorLanes.h"
KOLVANE_END_VECTOR_REGION

// Outside the region: this only hands out the region's functions, and runs on any processor.
LaneRenderers TwoLaneRenderers() {
    using L = VectorLanes<2>;
    return {RenderGroup<L>, RenderSharedSines<L>, RenderModulationFactors<L>, RenderPhaseSines<L>};
}
