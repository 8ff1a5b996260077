// Voices rendered side by side, one voice per lane of a vector register, and the values all
// voices share, a lane per sample.
#pragma once

#include "Voice.h"

// Renders voices[0] to voices[count - 1] (count at most the renderer's width) through samples
// first to end - 1, voice k into outputs[k][first] to outputs[k][end - 1]; `voices` holds the
// renderer's width of entries, those past count any voices that fill the other lanes (their
// lanes' results are not kept: a voice may appear twice). Each lane
// takes exactly the operations of RenderVoiceRun in the same order, so the samples and the voices'
// states come out identical to the bit; voices the lanes do not cover (waveforms or
// fading-from waveforms that differ) are rendered voice by voice.
using VoiceGroupRenderer = void (*)(Voice* const* voices, int count, const VoiceInputs& in,
                                    int first, int end, double* const* outputs);

// The per-sample values every voice shares that take a sine, from the states the engine's walk
// reaches at each sample of a batch (arrays indexed by the sample's place in the batch).
struct SharedSines {
    const double* driftPositions; // the drift walk's position
    const double* vibratoPhases;  // the vibrato's phase; null where nothing hears the vibrato
    double* cutoffs;              // in: the smoothed cutoff; out: times 1 + the drift
    double* driftFactors;         // 1 + the drift, 1 + sin(position) / 1000
    double* vibratoValues;        // sin(2 pi phase), or 0 where nothing hears it
    double* filterG;              // the coefficients at the cutoff; null where no voice uses them
    double* filterD;
    double resonance;
    double dt;
};
// Samples first to end - 1 of the batch, a lane per sample, each as the scalar steps give it.
using SharedSineRenderer = void (*)(const SharedSines& values, int first, int end);

// The renderers of one lane width; null where the processor lacks its instructions.
struct LaneRenderers {
    VoiceGroupRenderer group;
    SharedSineRenderer sharedSines;
    ModulationFactors modulationFactors;
    PhaseSines phaseSines;
};

// The renderers with `width` lanes (2, 4 or 8): two lanes are SSE2, which every build counts on,
// four need AVX2, eight AVX-512F.
LaneRenderers LaneRenderersOfWidth(int width);

// The widest lanes this processor has: 8, 4 or 2.
int WidestVoiceLanes();

// The widest lanes a new engine uses: the width the environment variable KOLVANE_LANES names
// (0, 2, 4 or 8; 0 renders voice by voice) where the processor has it, else the widest it has
// from four up, or voice by voice below that.
int DefaultVoiceLanes();

// Each width's renderers, built in its own file for its own instructions; call them only where
// the processor has those.
LaneRenderers TwoLaneRenderers();   // SSE2, VoiceLanesSse2.cpp
LaneRenderers FourLaneRenderers();  // AVX2, VoiceLanes.cpp
LaneRenderers EightLaneRenderers(); // AVX-512F, VoiceLanesAvx512.cpp
