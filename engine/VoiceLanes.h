// Voices rendered side by side, one voice per lane of a vector register.
#pragma once

#include "Voice.h"

// Renders voices[0] to voices[count - 1] (count a multiple of the lane count) through samples
// first to end - 1, voice k into outputs[k][first] to outputs[k][end - 1]. Each lane takes
// exactly the operations of RenderVoiceRun in the same order, so the samples and the voices'
// states come out identical to the bit; a group of voices the lanes do not cover (waveforms or
// fading-from waveforms that differ, a single sounding voice) is rendered voice by voice.
using VoiceGroupRenderer = void (*)(Voice* voices, int count, const VoiceInputs& in, int first,
                                    int end, double* const* outputs);

// The renderer with `width` lanes, or null where this processor has none: four lanes need
// AVX2, eight AVX-512F. With two lanes of SSE2 the selections cost more than the scalar
// branches they replace, so a processor without AVX2 renders voice by voice.
VoiceGroupRenderer VoiceGroupRendererOfWidth(int width);

// The widest lanes this processor has (8, 4), or 0.
int WidestVoiceLanes();

// The renderers themselves, each built in its own file for its own instructions; call them only
// where the processor has those.
VoiceGroupRenderer FourLaneRenderer();  // AVX2, VoiceLanes.cpp
VoiceGroupRenderer EightLaneRenderer(); // AVX-512F, VoiceLanesAvx512.cpp
