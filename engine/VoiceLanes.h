// Voices rendered side by side, one voice per lane of a vector register.
#pragma once

#include "Voice.h"

// Renders voices[0] to voices[count - 1] (count at most the renderer's width) through samples
// first to end - 1, voice k into outputs[k][first] to outputs[k][end - 1]; `voices` holds the
// renderer's width of entries, those past count voices at rest that fill the other lanes. Each lane
// takes exactly the operations of RenderVoiceRun in the same order, so the samples and the voices'
// states come out identical to the bit; voices the lanes do not cover (waveforms or
// fading-from waveforms that differ) are rendered voice by voice.
using VoiceGroupRenderer = void (*)(Voice* const* voices, int count, const VoiceInputs& in,
                                    int first, int end, double* const* outputs);

// The renderer with `width` lanes (2, 4 or 8), or null where this processor has none: two lanes
// are SSE2, which every build counts on, four need AVX2, eight AVX-512F.
VoiceGroupRenderer VoiceGroupRendererOfWidth(int width);

// The widest lanes this processor has: 8, 4 or 2.
int WidestVoiceLanes();

// The widest lanes a new engine uses: the width the environment variable KOLVANE_LANES names
// (0, 2, 4 or 8; 0 renders voice by voice) where the processor has it, else the widest it has
// from four up, or voice by voice below that (two lanes of SSE2 cost more than one voice).
int DefaultVoiceLanes();

// The renderers themselves, each built in its own file for its own instructions; call them only
// where the processor has those.
VoiceGroupRenderer TwoLaneRenderer();   // SSE2, VoiceLanesSse2.cpp
VoiceGroupRenderer FourLaneRenderer();  // AVX2, VoiceLanes.cpp
VoiceGroupRenderer EightLaneRenderer(); // AVX-512F, VoiceLanesAvx512.cpp
