// The per-sample steps of the oscillator, the envelope and the filter, for one voice or a vector
// of voices (lane type L: ScalarLane.h, VectorLanes.h).
//
// A branch of the formulas is written as a masked update, `x = L::Select(m, f(x), x)` behind
// `if (L::Any(m))`: voice by voice it is the plain `if (m) x = f(x)`, in vector lanes each lane
// keeps its own side. A step taking a mask `on` changes state only in the lanes where it is set.
// Templates only: each vector unit includes this inside its own target region.
#pragma once

#include "Envelope.h"
#include "Filter.h"
#include "KernelMath.h"
#include "Oscillator.h"

#include <cfloat>
#include <cmath>
#include <type_traits>

// One-pole step toward target; a value already there stays, so the step is skipped.
template <class L>
[[gnu::always_inline]] inline typename L::Value Smooth(typename L::Value value,
                                                       typename L::Value target, double rate,
                                                       double dt, typename L::Mask on) {
    const typename L::Mask moving = on & (value != target);
    if (!L::Any(moving)) return value;
    return L::Select(moving, value + (target - value) * rate * dt, value);
}

// ---- Oscillator ----

// Advances the phase by one sample at `frequency`. Repeated subtraction of 1 is exact below
// 2^53, so one subtraction of ceil(phase) - 1 gives the same phase and cannot spin for huge
// increments.
template <class L, class O>
[[gnu::always_inline]] inline void AdvancePhase(O& o, typename L::Value frequency, double dt,
                                                typename L::Mask on) {
    using Value = typename L::Value;
    const Value increment = frequency * dt;
    Value phase = o.phase + increment;
    const typename L::Mask wrapped = phase > 1.0;
    if (L::Any(wrapped)) {
        phase = L::Select(wrapped, phase - 1.0, phase);
        phase = L::Fallback(L::Not(phase > 1.0), phase, phase,
                            [](double p) { return p - (std::ceil(p) - 1.0); });
    }
    o.phase = L::Select(on, phase, o.phase);
    o.phaseIncrement = L::Select(on, increment, o.phaseIncrement);
}

// Two-sample polynomial correction of a unit step at phase 0, for phase t and increment d.
template <class L>
[[gnu::always_inline]] inline typename L::Value Correction(typename L::Value t,
                                                           typename L::Value d) {
    using Value = typename L::Value;
    const typename L::Mask start = t < d;
    Value c = L::Splat(0.0);
    if (L::Any(start)) {
        const Value x = t / d;
        c = L::Select(start, 2.0 * x - x * x - 1.0, c);
        if (L::All(start)) return c;
    }
    const typename L::Mask end = (t > 1.0 - d) & L::Not(start);
    if (L::Any(end)) {
        const Value x = (t - 1.0) / d;
        c = L::Select(end, x * x + 2.0 * x + 1.0, c);
    }
    return c;
}

// fmod(u, 1): for u in 0..2, which covers every phase in 0..1, one exact subtraction.
template <class L> [[gnu::always_inline]] inline typename L::Value WrapUnit(typename L::Value u) {
    return L::Fallback(L::Both(u >= 0.0, u < 2.0), L::Select(u >= 1.0, u - 1.0, u), u,
                       [](double v) { return std::fmod(v, 1.0); });
}

// Band-limited rectangle, high for the first `duty` of the cycle.
template <class L, class O>
[[gnu::always_inline]] inline typename L::Value Pulse(const O& o, double duty) {
    const typename L::Value t = o.phase;
    const typename L::Value s = L::Select(t < duty, L::Splat(1.0), L::Splat(-1.0));
    return s + Correction<L>(t, o.phaseIncrement) -
           Correction<L>(WrapUnit<L>(t + (1.0 - duty)), o.phaseIncrement);
}

// The value of waveform `w` at the current phase; the triangle and the noise advance state.
template <class L, class O>
[[gnu::always_inline]] inline typename L::Value Wave(O& o, int32_t w, typename L::Mask on) {
    using Value = typename L::Value;
    const Value t = o.phase;
    if (w == kWaveSaw) return 1.0 - 2.0 * t + Correction<L>(t, o.phaseIncrement); // the default
    switch (w) {
    case kWaveSine:
        return SinTwoPi<L>(t);
    case kWaveTriangle: {
        // An increment above 2 (FM can push a note far past the sample rate) would make the
        // leak negative and the integrator diverge to infinity; kept within [0, 1], the
        // integrator stays a weighted mean of the square and cannot leave its range.
        const Value leak = L::Min(L::Max(o.phaseIncrement, L::Splat(0.0)), L::Splat(1.0));
        const Value integrator = Pulse<L>(o, 0.5) * leak + o.integrator * (1.0 - leak);
        o.integrator = L::Select(on, integrator, o.integrator);
        return 5.0 * integrator;
    }
    case kWaveSquare:
        return Pulse<L>(o, 0.5);
    case kWavePulse:
        return Pulse<L>(o, 0.75);
    case kWaveNoise: {
        Value x = o.noiseState + 19.0;
        x = x * x;
        x = x - L::Trunc(x);
        o.noiseState = L::Select(on, x, o.noiseState);
        return x - 0.5;
    }
    default:
        return L::Splat(0.0);
    }
}

// Crossfade amount one sample on in the lanes `fading`; the fade ends at 1.
template <class L, class O>
[[gnu::always_inline]] inline void StepCrossfade(O& o, double dt, typename L::Mask fading) {
    const typename L::Value amount = o.crossfadeAmount + kSmoothingRate * dt;
    const typename L::Mask done = fading & (amount >= 1.0);
    o.crossfadeAmount =
        L::Select(fading, L::Select(done, L::Splat(1.0), amount), o.crossfadeAmount);
    o.crossfading = o.crossfading & L::Not(done);
}

// Where the oscillator fades (in `on`), both waveforms are evaluated on every sample of the
// fade, the current one `w` first, the last sample included; elsewhere `w` alone. Vector lanes
// share one previous waveform (the group renderer checks). Kept out of line: fades are rare and
// it holds two evaluations.
template <class L, class O>
[[gnu::noinline]] typename L::Value CrossfadeStep(O& o, int32_t w, double dt, typename L::Mask on) {
    const typename L::Mask fading = on & o.crossfading;
    StepCrossfade<L>(o, dt, fading);
    const typename L::Value current = Wave<L>(o, w, on);
    // A fade between two copies of a waveform without state of its own (a program load that
    // keeps it) evaluates the same value twice: the first stands for the second, to the bit.
    const bool sameValue = o.previousWaveform == w && w != kWaveTriangle && w != kWaveNoise;
    const typename L::Value previous = sameValue ? current : Wave<L>(o, o.previousWaveform, fading);
    return L::Select(fading, current * o.crossfadeAmount + previous * (1.0 - o.crossfadeAmount),
                     current);
}

// Advances one sample at `frequency` Hz and returns waveform `w` there (the oscillator's own).
template <class L, class O>
[[gnu::always_inline]] inline typename L::Value Next(O& o, int32_t w, typename L::Value frequency,
                                                     double dt, typename L::Mask on) {
    AdvancePhase<L>(o, frequency, dt, on);
    if (L::Any(on & o.crossfading)) return CrossfadeStep<L>(o, w, dt, on);
    return Wave<L>(o, w, on);
}

// Next without the output, for a sine whose value nobody uses this sample (a sine has no state
// of its own beyond the phase).
template <class L>
[[gnu::always_inline]] inline void AdvanceUnheard(Oscillator& o, double frequency, double dt) {
    AdvancePhase<L>(o, frequency, dt, true);
    if (o.crossfading) StepCrossfade<L>(o, dt, true);
}

// ---- Envelope ----

// One sample. The attack aims past 1 and the release below 0 so both end in finite time.
template <class L, class E>
[[gnu::always_inline]] inline void Advance(E& e, const EnvelopeSettings& s, double dt,
                                           typename L::Mask on) {
    using Mask = typename L::Mask;
    using Value = typename L::Value;
    // The decay, where a held note spends its time, is tested first.
    const Mask decay = on & (e.stage == kStageDecay);
    if (L::Any(decay)) {
        e.value = L::Select(decay, e.value + (s.sustain - e.value) * s.decay * dt, e.value);
        if (L::All(decay)) return;
    }
    const Mask attack = on & (e.stage == kStageAttack);
    if (L::Any(attack)) {
        const Value v = e.value + (1.1 - e.value) * s.attack * dt;
        const Mask done = attack & (v >= 1.0);
        e.value = L::Select(done, L::Splat(1.0), L::Select(attack, v, e.value));
        e.stage = L::SelectStage(done, kStageDecay, e.stage);
        if (L::All(attack)) return;
    }
    const Mask release = on & (e.stage == kStageRelease);
    if (L::Any(release)) {
        const Value v = e.value - (e.value + 0.1) * s.release * dt;
        const Mask done = release & (v <= 0.0);
        e.value = L::Select(done, L::Splat(0.0), L::Select(release, v, e.value));
        e.stage = L::SelectStage(done, kStageOff, e.stage);
    }
}

// The level a voice uses: velocity scales the envelope by the given sensitivity (0 to 1).
template <class L>
[[gnu::always_inline]] inline typename L::Value
EnvelopeOutput(typename L::Value velocityValue, double sensitivity, typename L::Value value) {
    return ((velocityValue - 1.0) * sensitivity + 1.0) * value;
}

// A value below the smallest normal double counts as 0. A decay toward a sustain of 0 would
// otherwise end on a tiny fixed point where every step is arithmetic on subnormal numbers,
// many times slower; the difference is below 1e-307. Only for envelopes whose value nothing
// compares with 0 (the volume envelope's silence test does).
template <class L>
[[gnu::always_inline]] inline void FlushSubnormal(typename L::Value& value, typename L::Mask on) {
    const typename L::Mask tiny = on & (L::Abs(value) < DBL_MIN);
    if (L::Any(tiny)) value = L::Select(tiny, L::Splat(0.0), value);
}

// ---- Filter ----

// Per-sample modulation sources of the cutoff, supplied by the voice.
template <class L> struct FilterInputs {
    typename L::Value cutoff; // the smoothed "Filter cutoff" times (1 + drift)
    typename L::Value volumeOutput;
    typename L::Value modulationOutput;
    typename L::Value vibratoOutput;
    typename L::Value noteFrequency; // Hz, for key tracking
};

// The per-sample coefficients: frequency g and damping d.
template <class L> struct FilterCoefficients {
    typename L::Value g;
    typename L::Value d;
};

// g = 2 sin(x) clamped to 0.01..1. Where the clamp decides the result whatever the sine's
// rounding, the sine is skipped; elsewhere the series sine serves.
template <class L>
[[gnu::always_inline]] inline typename L::Value Coefficient(typename L::Value x) {
    using Mask = typename L::Mask;
    using Value = typename L::Value;
    const Mask series = (x > 0.0049) & (x < 0.52);
    Value g = L::Splat(0.01);
    if (L::Any(series)) {
        g = L::Select(series, L::Min(L::Max(2.0 * SinSmall<L>(x), L::Splat(0.01)), L::Splat(1.0)),
                      g);
        if (L::All(series)) return g;
    }
    const Mask full = (x >= 0.53) & (x <= 2.6);      // 2 sin x >= 1.01
    const Mask least = (x <= 0.0049) & (x >= -3.14); // 2 sin x <= 0.0098
    g = L::Select(full, L::Splat(1.0), g);
    const Mask other = L::Not(series | full | least);
    if (L::Any(other))
        g = L::Select(other, L::Min(L::Max(2.0 * Sine<L>(x), L::Splat(0.01)), L::Splat(1.0)), g);
    return g;
}

// The coefficients at a cutoff in Hz. Resonance is capped near g = 1, where the two-integrator
// loop would go unstable.
template <class L>
[[gnu::always_inline]] inline FilterCoefficients<L>
CutoffCoefficients(typename L::Value cutoff, double resonance, double dt) {
    const typename L::Value g = Coefficient<L>(kPi * cutoff * dt);
    const typename L::Value g2 = g * g;
    return {g, 1.0 - L::Min(1.0 - g2 * g2 * g, L::Splat(resonance))};
}

// The on/off mix of the lanes `on` whose filter runs moves toward "Filter enabled". Returns
// where that does not bypass the filter.
template <class L, class F>
[[gnu::always_inline]] inline typename L::Mask MixFilter(F& f, const FilterSettings& s, double dt,
                                                         typename L::Mask on) {
    f.mix = Smooth<L>(f.mix, L::Splat(s.enabled ? 1.0 : 0.0), kSmoothingRate, dt, on);
    return on & L::Not(f.mix <= 0.01);
}

// The part of a sample that does not depend on the input, in the lanes `on` whose filter runs:
// the mix moves, and where that does not bypass the filter the modulated cutoff becomes the
// coefficients. Returns where the filter is not bypassed.
template <class L, class F>
[[gnu::always_inline]] inline typename L::Mask
PrepareFilter(F& f, const FilterInputs<L>& in, const FilterSettings& s, double dt,
              typename L::Mask on, FilterCoefficients<L>& c) {
    const typename L::Mask filtered = MixFilter<L>(f, s, dt, on);
    if (!L::Any(filtered)) return filtered;
    const typename L::Value cutoff = in.cutoff + s.volumeToCutoff * in.volumeOutput +
                                     s.modulationToCutoff * in.modulationOutput +
                                     s.vibratoToCutoff * in.vibratoOutput +
                                     s.keyTracking * in.noteFrequency;
    c = CutoffCoefficients<L>(cutoff, s.resonance, dt);
    return filtered;
}

// The integrators and the saturator on the low-pass state for input x, where the filter is not
// bypassed; returns the new low-pass state.
template <class L, class F>
[[gnu::always_inline]] inline typename L::Value
StepFilter(F& f, const FilterCoefficients<L>& c, typename L::Value x, typename L::Mask filtered) {
    using Value = typename L::Value;
    const Value high = x - (c.d * f.band + f.low);
    const Value band = c.g * high + f.band;
    const Value raw = c.g * band + f.low;
    const Value s = raw * 0.1;
    const Value low = 10.0 * s / (0.28 * (s * s) + 1.0);
    f.band = L::Select(filtered, band, f.band);
    f.low = L::Select(filtered, low, f.low);
    return low;
}

// The rest of the sample where the filter is not bypassed: its step and the crossfade with the
// unfiltered input x.
template <class L, class F>
[[gnu::always_inline]] inline typename L::Value
RunFilter(F& f, const FilterCoefficients<L>& c, typename L::Value x, typename L::Mask filtered) {
    const typename L::Value low = StepFilter<L>(f, c, x, filtered);
    return L::Select(filtered, (1.0 - f.mix) * x + f.mix * low, x);
}
