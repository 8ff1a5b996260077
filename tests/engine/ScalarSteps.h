// The kernel's per-sample steps for one voice, in the plain calls the unit tests make.
#pragma once

#include "KernelMath.h"
#include "ScalarLane.h"
#include "UnitSteps.h"

inline double NextSample(Oscillator& o, double frequency, double dt) {
    return Next<ScalarLane>(o, o.waveform, frequency, dt, true);
}

inline double Evaluate(Oscillator& o, int32_t waveform) {
    return Wave<ScalarLane>(o, waveform, true);
}

inline void AdvanceEnvelope(Envelope& e, double attack, double decay, double sustain,
                            double release, double dt) {
    Advance<ScalarLane>(e, EnvelopeSettings{attack, decay, sustain, release, 0.0}, dt, true);
}

// One filter sample of input x, as the voice runs it.
inline double FilterSample(Filter& f, double x, const FilterInputs<ScalarLane>& in,
                           const FilterSettings& settings, double dt) {
    FilterCoefficients<ScalarLane> c{};
    if (!PrepareFilter<ScalarLane>(f, in, settings, dt, true, c)) return x;
    return RunFilter<ScalarLane>(f, c, x, true);
}

inline double ScalarSinTwoPi(double t) {
    return SinTwoPi<ScalarLane>(t);
}
inline double ScalarSine(double x) {
    return Sine<ScalarLane>(x);
}
inline double ScalarExp(double x) {
    return Exp<ScalarLane>(x);
}
