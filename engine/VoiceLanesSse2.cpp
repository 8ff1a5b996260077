// The voices two at a time in the lanes of SSE2 registers, the vector unit every build has.
#include "VoiceLanes.h"

// The same order of headers as the other widths' files (see VectorLanes.h). SSE2 needs no
// target region: the 64-bit processors all have it, and the 32-bit build asks for it.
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

#include "VectorLanes.h"

namespace {
void RenderTwoLanes(Voice* const* voices, int count, const VoiceInputs& in, int first, int end,
                    double* const* outputs) {
    RenderGroup<VectorLanes<2>>(voices, count, in, first, end, outputs);
}
} // namespace

VoiceGroupRenderer TwoLaneRenderer() {
    return RenderTwoLanes;
}
