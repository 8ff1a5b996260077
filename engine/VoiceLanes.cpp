// The voices four at a time in the lanes of AVX2 registers, and the choice of lane widths.
#include "VectorRegion.h"

#include <cstdlib>

KOLVANE_VECTOR_REGION("avx2")
#include "VectorLanes.h"
KOLVANE_END_VECTOR_REGION

// Outside the region: this only hands out the region's functions, and runs on any processor.
LaneRenderers FourLaneRenderers() {
    using L = VectorLanes<4>;
    return {RenderGroup<L>, RenderSharedSines<L>, RenderModulationFactors<L>, RenderPhaseSines<L>};
}

LaneRenderers LaneRenderersOfWidth(int width) {
    __builtin_cpu_init();
    if (width == 2) return TwoLaneRenderers();
    if (width == 4 && __builtin_cpu_supports("avx2")) return FourLaneRenderers();
    if (width == 8 && __builtin_cpu_supports("avx512f")) return EightLaneRenderers();
    return {nullptr, nullptr, nullptr, nullptr};
}

int WidestVoiceLanes() {
    for (int width : {8, 4})
        if (LaneRenderersOfWidth(width).group != nullptr) return width;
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
    if (width == 0 || (width > 0 && LaneRenderersOfWidth(width).group != nullptr)) return width;
    return FastestVoiceLanes();
}
