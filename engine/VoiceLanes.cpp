// The voices' signal path in the four lanes of AVX2 registers, and the choice of renderer.
//
// Each function below mirrors a scalar step of Voice.cpp, Oscillator.h, Envelope.h, Filter.h or
// EngineMath.h operation for operation. A branch of the scalar code becomes a selection: both
// sides are computed and each lane keeps its own, and every state update is kept only in the
// lanes whose voice takes that step. Arguments outside the range the lanes cover are handed to
// the scalar function, lane by lane. No fused multiply-add is ever formed (AVX2 alone does not
// enable it), so each lane rounds exactly as the scalar code does.
#include "VoiceLanes.h"

#include "EngineMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

// Only the functions between push and pop take AVX2 instructions: everything included above
// keeps the base target, so no shared inline function is ever emitted in an AVX2 form that
// code running on a processor without AVX2 could pick up.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace {
// Each function mirrors a scalar step of Voice.cpp, Oscillator.h, Envelope.h, Filter.h or
// EngineMath.h operation for operation. A branch of the scalar code becomes a selection: both
// sides are computed and each lane keeps its own, and every state update is kept only in the
// lanes whose voice takes that step. Arguments outside the range the lanes cover are handed to
// the scalar function, lane by lane.

constexpr int kLanes = 4;
typedef double Lanes __attribute__((vector_size(8 * kLanes)));
typedef uint64_t LaneBits __attribute__((vector_size(8 * kLanes)));
typedef decltype(Lanes{} < Lanes{}) Mask; // all ones where true

[[gnu::always_inline]] inline Lanes Splat(double x) {
    Lanes v;
    for (int j = 0; j < kLanes; ++j)
        v[j] = x;
    return v;
}

[[gnu::always_inline]] inline Mask SplatMask(bool b) {
    Mask m;
    for (int j = 0; j < kLanes; ++j)
        m[j] = b ? -1 : 0;
    return m;
}

[[gnu::always_inline]] inline bool Any(Mask m) {
    return __builtin_ia32_movmskpd256((Lanes)m) != 0;
}

[[gnu::always_inline]] inline Lanes Pick(Mask m, Lanes a, Lanes b) {
    return m ? a : b;
}
[[gnu::always_inline]] inline Mask Pick(Mask m, int64_t a, Mask b) {
    Mask s;
    for (int j = 0; j < kLanes; ++j)
        s[j] = a;
    return m ? s : b;
}

// std::max and std::min as the scalar code calls them: max(a, b) is a < b ? b : a.
[[gnu::always_inline]] inline Lanes Max(Lanes a, Lanes b) {
    return a < b ? b : a;
}
[[gnu::always_inline]] inline Lanes Min(Lanes a, Lanes b) {
    return b < a ? b : a;
}

[[gnu::always_inline]] inline Lanes Abs(Lanes x) {
    return (Lanes)((LaneBits)x & 0x7fffffffffffffffu);
}

// ---- EngineMath.h ----

struct NearestIntegers {
    Lanes value;
    LaneBits bits; // the integer in the low bits, as RoundToNearest takes it
};

[[gnu::always_inline]] inline NearestIntegers RoundToNearestLanes(Lanes x) {
    constexpr double kShift = 0x1.8p52;
    const Lanes shifted = x + kShift;
    return {shifted - kShift, (LaneBits)shifted};
}

[[gnu::always_inline]] inline Lanes Estrin8Lanes(const Lanes* c, Lanes x) {
    const Lanes x2 = x * x;
    const Lanes x4 = x2 * x2;
    const Lanes low = (c[0] + c[1] * x) + (c[2] + c[3] * x) * x2;
    const Lanes high = (c[4] + c[5] * x) + (c[6] + c[7] * x) * x2;
    return low + high * x4;
}

[[gnu::always_inline]] inline Lanes Estrin8Lanes(const double* c, Lanes x) {
    const Lanes coefficients[8] = {Splat(c[0]), Splat(c[1]), Splat(c[2]), Splat(c[3]),
                                   Splat(c[4]), Splat(c[5]), Splat(c[6]), Splat(c[7])};
    return Estrin8Lanes(coefficients, x);
}

[[gnu::always_inline]] inline Lanes SinSmallLanes(Lanes x) {
    const Lanes z = x * x;
    return x + x * z * Estrin8Lanes(kSinSeries, z);
}

[[gnu::always_inline]] inline Lanes ExpSeriesLanes(Lanes r) {
    const Lanes r2 = r * r;
    const Lanes r4 = r2 * r2;
    const double* c = kExpSeries + 8;
    const Lanes high = (c[0] + c[1] * r) + (c[2] + c[3] * r) * r2 + (c[4] + c[5] * r) * r4;
    return Estrin8Lanes(kExpSeries, r) + high * (r4 * r4);
}

// Exp. Below 0.34 in size the reduction has k = 0 and r = x, so it gives the series' own
// result there too; from 700 up the library takes the lane.
[[gnu::always_inline]] inline Lanes ExpLanes(Lanes x) {
    constexpr double kLn2High = 0x1.62e42ffp-1;
    constexpr double kLn2Low = -0x1.718432a1b0e26p-35;
    constexpr double kInvLn2 = 1.4426950408889634;
    const NearestIntegers k = RoundToNearestLanes(x * kInvLn2);
    const Lanes r = (x - k.value * kLn2High) - k.value * kLn2Low;
    const LaneBits exponent = ((LaneBits)k.bits - (LaneBits)Splat(0x1.8p52) + 1023) << 52;
    Lanes e = ExpSeriesLanes(r) * (Lanes)exponent;
    const Mask outside = ~(Abs(x) < 700.0);
    if (Any(outside)) {
        for (int j = 0; j < kLanes; ++j)
            if (outside[j]) e[j] = Exp(x[j]);
    }
    return e;
}

// SinTwoPi: one polynomial per lane with the sine's or the cosine's coefficients by quadrant.
[[gnu::always_inline]] inline Lanes SinTwoPiLanes(Lanes t) {
    const Lanes q = t * 4.0;
    const NearestIntegers quadrant = RoundToNearestLanes(q);
    const Lanes r = (q - quadrant.value) * (kPi / 2.0);
    const Mask odd = (quadrant.bits & 1) != 0;
    const Mask negative = (quadrant.bits & 2) != 0;
    Lanes c[8];
    for (int n = 0; n < 8; ++n)
        c[n] = Pick(odd, Splat(kCosSeries[n]), Splat(kSinSeries[n]));
    const Lanes z = r * r;
    const Lanes series = Estrin8Lanes(c, z);
    const Lanes sine = r + r * z * series;
    const Lanes half = 0.5 * z;
    const Lanes w = 1.0 - half;
    const Lanes cosine = w + (((1.0 - w) - half) + z * z * series);
    const Lanes value = Pick(odd, cosine, sine);
    Lanes result = Pick(negative, -value, value);
    const Mask outside = (LaneBits)t > 0x3ff0000000000000u;
    if (Any(outside)) {
        for (int j = 0; j < kLanes; ++j)
            if (outside[j]) result[j] = SinTwoPi(t[j]);
    }
    return result;
}

// ---- Oscillator.h ----

struct OscillatorLanes {
    Lanes phase;
    Lanes increment;
    Lanes integrator;
};

// Advances the lanes in `on` by one sample at `frequency` and returns the new phase there.
[[gnu::always_inline]] inline void AdvancePhaseLanes(OscillatorLanes& o, Lanes frequency, double dt,
                                                     Mask on) {
    const Lanes increment = frequency * dt;
    Lanes phase = o.phase + increment;
    phase = Pick(phase > 1.0, phase - 1.0, phase);
    const Mask beyond = phase > 1.0;
    if (Any(beyond)) {
        for (int j = 0; j < kLanes; ++j)
            if (beyond[j]) phase[j] -= std::ceil(phase[j]) - 1.0;
    }
    o.phase = Pick(on, phase, o.phase);
    o.increment = Pick(on, increment, o.increment);
}

[[gnu::always_inline]] inline Lanes CorrectionLanes(Lanes t, Lanes d) {
    const Mask start = t < d;
    const Mask end = (t > 1.0 - d) & ~start;
    if (!Any(start | end)) return Splat(0.0);
    const Lanes x1 = t / d;
    const Lanes x2 = (t - 1.0) / d;
    const Lanes rising = 2.0 * x1 - x1 * x1 - 1.0;
    const Lanes falling = x2 * x2 + 2.0 * x2 + 1.0;
    return Pick(start, rising, Pick(end, falling, Splat(0.0)));
}

[[gnu::always_inline]] inline Lanes WrapUnitLanes(Lanes u) {
    Lanes wrapped = Pick(u >= 1.0, u - 1.0, u);
    const Mask outside = ~((u >= 0.0) & (u < 2.0));
    if (Any(outside)) {
        for (int j = 0; j < kLanes; ++j)
            if (outside[j]) wrapped[j] = std::fmod(u[j], 1.0);
    }
    return wrapped;
}

[[gnu::always_inline]] inline Lanes PulseLanes(const OscillatorLanes& o, Lanes t, double duty) {
    const Lanes s = Pick(t < duty, Splat(1.0), Splat(-1.0));
    return s + CorrectionLanes(t, o.increment) -
           CorrectionLanes(WrapUnitLanes(t + (1.0 - duty)), o.increment);
}

// Oscillator::Next for an oscillator that is not crossfading, in the lanes in `on`.
[[gnu::always_inline]] inline Lanes NextLanes(OscillatorLanes& o, int32_t waveform, Lanes frequency,
                                              double dt, Mask on) {
    AdvancePhaseLanes(o, frequency, dt, on);
    const Lanes t = o.phase;
    switch (waveform) {
    case kWaveSaw:
        return 1.0 - 2.0 * t + CorrectionLanes(t, o.increment);
    case kWaveSine:
        return SinTwoPiLanes(t);
    case kWaveTriangle: {
        const Lanes leak = Min(Max(o.increment, Splat(0.0)), Splat(1.0));
        const Lanes integrator = PulseLanes(o, t, 0.5) * leak + o.integrator * (1.0 - leak);
        o.integrator = Pick(on, integrator, o.integrator);
        return 5.0 * integrator;
    }
    case kWaveSquare:
        return PulseLanes(o, t, 0.5);
    case kWavePulse:
        return PulseLanes(o, t, 0.75);
    default:
        return Splat(0.0);
    }
}

// ---- Envelope.h ----

struct EnvelopeLanes {
    Mask stage;
    Lanes value;
};

[[gnu::always_inline]] inline void AdvanceLanes(EnvelopeLanes& e, double attackRate,
                                                double decayRate, double sustain,
                                                double releaseRate, double dt, Mask on) {
    const Mask decay = on & (e.stage == kStageDecay);
    const Mask attack = on & (e.stage == kStageAttack);
    const Mask release = on & (e.stage == kStageRelease);
    if (Any(decay)) e.value = Pick(decay, e.value + (sustain - e.value) * decayRate * dt, e.value);
    if (Any(attack)) {
        const Lanes v = e.value + (1.1 - e.value) * attackRate * dt;
        const Mask done = attack & (v >= 1.0);
        e.value = Pick(done, Splat(1.0), Pick(attack, v, e.value));
        e.stage = Pick(done, kStageDecay, e.stage);
    }
    if (Any(release)) {
        const Lanes v = e.value - (e.value + 0.1) * releaseRate * dt;
        const Mask done = release & (v <= 0.0);
        e.value = Pick(done, Splat(0.0), Pick(release, v, e.value));
        e.stage = Pick(done, kStageOff, e.stage);
    }
}

[[gnu::always_inline]] inline Lanes EnvelopeOutputLanes(Lanes velocity, double sensitivity,
                                                        Lanes value) {
    return ((velocity - 1.0) * sensitivity + 1.0) * value;
}

// ---- Voice.h ----

// The state of kLanes voices, a field of Voice per lane vector.
struct VoiceLanes {
    EnvelopeLanes volumeEnvelope, modulationEnvelope, vibratoEnvelope;
    Lanes band, low, filterMix;
    Lanes currentFrequency, targetFrequency, pitchBend, velocity;
    Lanes osc1Ratio, osc1SplitRatio, osc1SplitInverse, osc1SplitMix;
    Lanes osc2Ratio, osc2SplitRatio, osc2SplitInverse, osc2SplitMix;
    OscillatorLanes modulator, osc1, osc1Partner, osc2, osc2Partner;
};

// The fields a lane reads and writes; Load and Store walk the same list. `visit` gets each
// field's lane vector and the voice's own field.
template <class VoiceRef, class LanesRef, class Visit>
void ForEachField(VoiceRef& v, LanesRef& l, Visit visit) {
    auto osc = [&](auto& lanes, auto& scalar) {
        visit(lanes.phase, scalar.phase);
        visit(lanes.increment, scalar.phaseIncrement);
        visit(lanes.integrator, scalar.integrator);
    };
    auto env = [&](auto& lanes, auto& scalar) {
        visit(lanes.value, scalar.value);
        visit(lanes.stage, scalar.stage);
    };
    env(l.volumeEnvelope, v.volumeEnvelope);
    env(l.modulationEnvelope, v.modulationEnvelope);
    env(l.vibratoEnvelope, v.vibratoEnvelope);
    visit(l.band, v.filter.band);
    visit(l.low, v.filter.low);
    visit(l.filterMix, v.filter.mix);
    visit(l.currentFrequency, v.currentFrequency);
    visit(l.targetFrequency, v.targetFrequency);
    visit(l.pitchBend, v.pitchBend);
    visit(l.velocity, v.velocity);
    visit(l.osc1Ratio, v.osc1Ratio);
    visit(l.osc1SplitRatio, v.osc1SplitRatio);
    visit(l.osc1SplitInverse, v.osc1SplitInverse);
    visit(l.osc1SplitMix, v.osc1SplitMix);
    visit(l.osc2Ratio, v.osc2Ratio);
    visit(l.osc2SplitRatio, v.osc2SplitRatio);
    visit(l.osc2SplitInverse, v.osc2SplitInverse);
    visit(l.osc2SplitMix, v.osc2SplitMix);
    osc(l.modulator, v.modulator);
    osc(l.osc1, v.osc1);
    osc(l.osc1Partner, v.osc1Partner);
    osc(l.osc2, v.osc2);
    osc(l.osc2Partner, v.osc2Partner);
}

void LoadLanes(const Voice* voices, VoiceLanes& l) {
    for (int j = 0; j < kLanes; ++j)
        ForEachField(voices[j], l, [j](auto& lanes, const auto& field) { lanes[j] = field; });
}

void StoreLanes(const VoiceLanes& l, Voice* voices) {
    for (int j = 0; j < kLanes; ++j)
        ForEachField(voices[j], l, [j](const auto& lanes, auto& field) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(lanes[j]);
        });
}

// The lanes follow one waveform per oscillator: each voice's, as long as none crossfades.
// Noise, whose state the lanes do not carry, stays voice by voice. A voice at rest stays so
// through the run (only a message wakes it, and a message ends the run), so its lane changes
// nothing and its oscillators do not count.
bool LanesCover(const Voice* voices) {
    for (int j = 0; j < kLanes; ++j) {
        const Voice& v = voices[j];
        if (v.AtRest()) continue;
        const Oscillator* oscillators[] = {&v.modulator, &v.osc1, &v.osc1Partner, &v.osc2,
                                           &v.osc2Partner};
        for (const Oscillator* o : oscillators)
            if (o->crossfading || o->waveform == kWaveNoise) return false;
        if (v.modulator.waveform != kWaveSine || v.osc1.waveform != voices[0].osc1.waveform ||
            v.osc1Partner.waveform != voices[0].osc1.waveform ||
            v.osc2.waveform != voices[0].osc2.waveform ||
            v.osc2Partner.waveform != voices[0].osc2.waveform)
            return false;
    }
    return true;
}

// One-pole step toward target in the lanes in `on` whose value is not there yet.
[[gnu::always_inline]] inline Lanes SmoothLanes(Lanes value, Lanes target, double rate, double dt,
                                                Mask on) {
    return Pick(on & (value != target), value + (target - value) * rate * dt, value);
}

// g = 2 sin(x) clamped to 0.01..1, as the filter's Coefficient chooses it.
[[gnu::always_inline]] inline Lanes CoefficientLanes(Lanes x) {
    const Mask series = (x > 0.0049) & (x < 0.52);
    const Mask full = (x >= 0.53) & (x <= 2.6);
    const Mask least = (x <= 0.0049) & (x >= -3.14);
    Lanes g = Min(Max(2.0 * SinSmallLanes(x), Splat(0.01)), Splat(1.0));
    g = Pick(series, g, Pick(full, Splat(1.0), Splat(0.01)));
    const Mask other = ~(series | full | least);
    if (Any(other)) {
        for (int j = 0; j < kLanes; ++j)
            if (other[j]) g[j] = std::min(std::max(2.0 * Sine(x[j]), 0.01), 1.0);
    }
    return g;
}

struct LaneRun {
    const double* p;
    const VoiceInputs& in;
    int32_t wave1;
    int32_t wave2;
};

// What the first steps of a sample leave for the later ones, in every lane.
struct SampleValues {
    Mask on; // the voice sounds this sample
    Lanes volumeOutput;
    Lanes vibratoOutput;
    Lanes modulationOutput;
    Lanes f1;
    Lanes f2;
    Mask filterOn; // the filter runs or is still fading out
    Mask filtered; // and is not bypassed this sample
    Lanes g;
    Lanes d;
};

// BeginSample: envelopes, silence test, glide, split levels, pitches. False when no lane sounds.
[[gnu::always_inline]] inline bool BeginLanes(VoiceLanes& v, const LaneRun& run, int i,
                                              SampleValues& s) {
    const double* p = run.p;
    const VoiceInputs& in = run.in;
    const double dt = in.dt;
    const Mask running =
        ~((v.volumeEnvelope.stage == kStageOff) & (v.modulationEnvelope.stage == kStageOff) &
          (v.vibratoEnvelope.stage == kStageOff) & (v.low == 0.0));
    if (!Any(running)) return false;
    AdvanceLanes(v.volumeEnvelope, p[16], p[17], p[18], p[19], dt, running);
    AdvanceLanes(v.modulationEnvelope, p[21], p[22], p[23], p[24], dt, running);
    v.modulationEnvelope.value = Pick(running & (Abs(v.modulationEnvelope.value) < DBL_MIN),
                                      Splat(0.0), v.modulationEnvelope.value);
    AdvanceLanes(v.vibratoEnvelope, p[28], 0.5, 1.0, 0.5, dt, running);
    s.volumeOutput = EnvelopeOutputLanes(v.velocity, p[20], v.volumeEnvelope.value);
    s.on = running & ~((s.volumeOutput == 0.0) & (v.low == 0.0));
    if (!Any(s.on)) return false;

    v.currentFrequency = SmoothLanes(v.currentFrequency, v.targetFrequency, p[36], dt, s.on);
    s.vibratoOutput = v.vibratoEnvelope.value * in.vibrato[i];
    if (!in.splitsAtRest) {
        v.osc1SplitMix =
            SmoothLanes(v.osc1SplitMix, Splat(in.split1 ? 1.0 : 0.0), kSmoothingRate, dt, s.on);
        v.osc2SplitMix =
            SmoothLanes(v.osc2SplitMix, Splat(in.split2 ? 1.0 : 0.0), kSmoothingRate, dt, s.on);
    }
    const Lanes base = v.currentFrequency * v.pitchBend * in.driftFactor[i];
    const Lanes vibratoDepth = 1.0 + std::fabs(p[26]) * s.vibratoOutput;
    s.f1 = v.osc1Ratio * base;
    if (p[26] < 0.0) s.f1 = s.f1 * vibratoDepth;
    s.f2 = Splat(0.0);
    if (in.osc2Heard[i]) s.f2 = v.osc2Ratio * base * vibratoDepth;

    s.filterOn = in.filterAtRest    ? SplatMask(false)
                 : in.filterEnabled ? s.on
                                    : s.on & (v.filterMix != 0.0);
    s.filtered = SplatMask(false);
    s.g = Splat(0.0);
    s.d = Splat(0.0);
    s.modulationOutput = Splat(0.0);
    if (in.fmOn || Any(s.filterOn))
        s.modulationOutput = EnvelopeOutputLanes(v.velocity, p[25], v.modulationEnvelope.value);
    return true;
}

// Modulate: the modulator at oscillator 1's frequency bends one pair's frequency.
[[gnu::always_inline]] inline void ModulateLanes(VoiceLanes& v, const LaneRun& run, int i,
                                                 SampleValues& s) {
    const double* p = run.p;
    const Lanes fmLogDepth = (p[11] + p[10] + p[29] * s.volumeOutput + p[31] * s.modulationOutput +
                              p[33] * s.vibratoOutput) *
                             kLnPitchBase;
    AdvancePhaseLanes(v.modulator, s.f1, run.in.dt, s.on);
    const Lanes k = ExpLanes(SinTwoPiLanes(v.modulator.phase) * fmLogDepth);
    if (run.in.fmMode == 1) {
        s.f1 = s.f1 * k;
    } else if (run.in.osc2Heard[i]) {
        s.f2 = s.f2 * k;
    }
}

// The filter's Prepare in the lanes whose filter runs.
[[gnu::always_inline]] inline void PrepareFilterLanes(VoiceLanes& v, const LaneRun& run, int i,
                                                      SampleValues& s) {
    const double* p = run.p;
    const VoiceInputs& in = run.in;
    v.filterMix = SmoothLanes(v.filterMix, Splat(p[12] != 0.0 ? 1.0 : 0.0), kSmoothingRate, in.dt,
                              s.filterOn);
    s.filtered = s.filterOn & ~(v.filterMix <= 0.01);
    if (!Any(s.filtered)) return;
    const Lanes cutoff = in.cutoff[i] * (1.0 + in.drift[i]) + p[30] * s.volumeOutput +
                         p[32] * s.modulationOutput + p[34] * s.vibratoOutput +
                         p[15] * (v.currentFrequency * v.pitchBend);
    s.g = CoefficientLanes(kPi * cutoff * in.dt);
    const Lanes g2 = s.g * s.g;
    s.d = 1.0 - Min(1.0 - g2 * g2 * s.g, Splat(p[14]));
}

// One oscillator pair at `frequency`: the oscillator, plus its partner where its level is heard.
[[gnu::always_inline]] inline Lanes PairLanes(OscillatorLanes& oscillator, OscillatorLanes& partner,
                                              int32_t waveform, Lanes frequency, Lanes splitRatio,
                                              Lanes splitInverse, Lanes splitMix, double dt,
                                              Mask on) {
    const Lanes a = NextLanes(oscillator, waveform, frequency * splitRatio, dt, on);
    const Mask partnerOn = on & (splitMix > 0.01);
    if (!Any(partnerOn)) return a;
    return Pick(
        partnerOn,
        a + splitMix * NextLanes(partner, waveform, frequency * splitInverse, dt, partnerOn), a);
}

// MixOscillators: the equal-power mix of the two pairs, enveloped.
[[gnu::always_inline]] inline Lanes MixLanes(VoiceLanes& v, const LaneRun& run, int i,
                                             const SampleValues& s) {
    const VoiceInputs& in = run.in;
    Lanes o = Splat(0.0);
    if (in.mix[i] < 0.99)
        o = in.weight1[i] * PairLanes(v.osc1, v.osc1Partner, run.wave1, s.f1, v.osc1SplitRatio,
                                      v.osc1SplitInverse, v.osc1SplitMix, in.dt, s.on);
    if (in.osc2Heard[i])
        o = in.weight2[i] * PairLanes(v.osc2, v.osc2Partner, run.wave2, s.f2, v.osc2SplitRatio,
                                      v.osc2SplitInverse, v.osc2SplitMix, in.dt, s.on) +
            o;
    return s.volumeOutput * o;
}

// The filter's Run in the lanes it does not bypass.
[[gnu::always_inline]] inline Lanes RunFilterLanes(VoiceLanes& v, const SampleValues& s, Lanes x) {
    const Lanes high = x - (s.d * v.band + v.low);
    const Lanes band = s.g * high + v.band;
    const Lanes raw = s.g * band + v.low;
    const Lanes t = raw * 0.1;
    const Lanes low = 10.0 * t / (0.28 * (t * t) + 1.0);
    v.band = Pick(s.filtered, band, v.band);
    v.low = Pick(s.filtered, low, v.low);
    return Pick(s.filtered, (1.0 - v.filterMix) * x + v.filterMix * low, x);
}

// One sample of RenderVoiceRun in every lane, step by step as there.
[[gnu::always_inline]] inline Lanes SampleLanes(VoiceLanes& v, const LaneRun& run, int i) {
    SampleValues s;
    if (!BeginLanes(v, run, i, s)) return Splat(0.0);
    if (run.in.fmOn) ModulateLanes(v, run, i, s);
    if (Any(s.filterOn)) PrepareFilterLanes(v, run, i, s);
    const Lanes x = MixLanes(v, run, i, s);
    const Lanes y = Any(s.filtered) ? RunFilterLanes(v, s, x) : x;
    return Pick(s.on, y, Splat(0.0));
}

void RenderLaneRun(Voice* voices, const VoiceInputs& in, int first, int end,
                   double* const* outputs) {
    VoiceLanes v;
    LoadLanes(voices, v);
    const LaneRun run{voices[0].params, in, voices[0].osc1.waveform, voices[0].osc2.waveform};
    Lanes samples[kRunLength];
    for (int i = first; i < end; ++i)
        samples[i - first] = SampleLanes(v, run, i);
    StoreLanes(v, voices);
    for (int j = 0; j < kLanes; ++j)
        for (int i = first; i < end; ++i)
            outputs[j][i] = samples[i - first][j];
}

// A group with every voice at rest stays silent through the run; one with a single sounding
// voice is cheaper voice by voice.
void RenderGroups(Voice* voices, int count, const VoiceInputs& in, int first, int end,
                  double* const* outputs) {
    for (int k = 0; k < count; k += kLanes) {
        int sounding = 0;
        for (int j = k; j < k + kLanes; ++j)
            sounding += voices[j].AtRest() ? 0 : 1;
        if (sounding == 0) {
            for (int j = k; j < k + kLanes; ++j)
                std::fill(outputs[j] + first, outputs[j] + end, 0.0);
        } else if (sounding > 1 && LanesCover(voices + k)) {
            RenderLaneRun(voices + k, in, first, end, outputs + k);
        } else {
            for (int j = k; j < k + kLanes; ++j)
                RenderVoiceRun(voices[j], in, first, end, outputs[j]);
        }
    }
}
} // namespace
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

VoiceGroupRenderer VoiceGroupRendererOfWidth(int width) {
    __builtin_cpu_init();
    if (width == kLanes && __builtin_cpu_supports("avx2")) return RenderGroups;
    return nullptr;
}
