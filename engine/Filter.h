// State and settings of the voice's resonant state-variable low-pass filter.
#pragma once

// The per-sample steps (PrepareFilter, RunFilter) are in UnitSteps.h.
struct Filter {
    double band = 0.0;
    double low = 0.0; // saturated low-pass state, also the output
    double mix = 0.0; // 0 = unfiltered, 1 = filtered; follows "Filter enabled"
};

// What moves the cutoff, for a whole block.
struct FilterSettings {
    bool enabled;
    double resonance;
    double keyTracking;        // fraction of the note frequency added to the cutoff
    double volumeToCutoff;     // Hz at full volume envelope output
    double modulationToCutoff; // Hz at full modulation envelope output
    double vibratoToCutoff;    // Hz at full vibrato output (already square-law)
};
