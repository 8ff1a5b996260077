// The voice's note start and per-sample signal path.
#include "Voice.h"

#include "EngineMath.h"

#include <algorithm>
#include <cmath>

namespace {
// A split partner with a negative split starts a third of a cycle in, so the pair does not
// begin in phase.
constexpr double kPartnerOffsetPhase = 0.33;

double SplitTarget(double split, const Oscillator& partner) {
    return split != 0.0 && partner.waveform != kWaveNoise ? 1.0 : 0.0;
}

// One-pole step toward target; a value already there stays, so the step is skipped.
inline void Smooth(double& value, double target, double rate, double dt) {
    if (value != target) value += (target - value) * rate * dt;
}
} // namespace

void Voice::StartNote() {
    if (Loudness() == 0.0) ResetFromSilence();
    volumeEnvelope.stage = kStageAttack;
    modulationEnvelope.stage = kStageAttack;
    vibratoEnvelope.stage = kStageAttack;
}

void Voice::ResetFromSilence() {
    modulator.HardReset(0.0);
    osc1.HardReset(0.0);
    osc1Partner.HardReset(params[3] < 0.0 ? kPartnerOffsetPhase : 0.0);
    osc2.HardReset(0.0);
    osc2Partner.HardReset(params[7] < 0.0 ? kPartnerOffsetPhase : 0.0);
    volumeEnvelope.value = 0.0;
    modulationEnvelope.value = 0.0;
    vibratoEnvelope.value = 0.0;
    osc1SplitMix = params[3] != 0.0 ? 1.0 : 0.0;
    osc2SplitMix = params[7] != 0.0 ? 1.0 : 0.0;
    filter.mix = params[12] != 0.0 ? 1.0 : 0.0;
}

void Voice::Release() {
    volumeEnvelope.stage = kStageRelease;
    modulationEnvelope.stage = kStageRelease;
    vibratoEnvelope.stage = kStageRelease;
}

namespace {
// What the first steps of a voice's sample leave for the later ones.
struct VoiceSample {
    double volumeOutput;
    double modulationOutput;
    double vibratoOutput;
    double f1; // oscillator 1 pair's frequency, Hz
    double f2; // oscillator 2 pair's frequency, Hz
    double x;  // the enveloped oscillator mix, the filter's input
};

// Envelopes, silence test, glide, split levels, pitches and FM. False when the voice is silent
// this sample: its output is then 0 and nothing else in it changes.
bool BeginSample(Voice& v, const VoiceInputs& in, VoiceSample& s) {
    // A voice at rest (envelopes off, filter settled at 0) would only find itself silent.
    if (v.volumeEnvelope.stage == kStageOff && v.modulationEnvelope.stage == kStageOff &&
        v.vibratoEnvelope.stage == kStageOff && v.filter.low == 0.0)
        return false;
    const double* p = v.params;
    const double dt = in.dt;
    v.volumeEnvelope.Advance(p[16], p[17], p[18], p[19], dt);
    v.modulationEnvelope.Advance(p[21], p[22], p[23], p[24], dt);
    v.vibratoEnvelope.Advance(p[28], 0.5, 1.0, 0.5, dt);
    s.volumeOutput = v.Loudness();
    if (s.volumeOutput == 0.0 && v.filter.low == 0.0) return false;
    s.modulationOutput = EnvelopeOutput(v.velocity, p[25], v.modulationEnvelope.value);

    Smooth(v.currentFrequency, v.targetFrequency, p[36], dt);
    s.vibratoOutput = v.vibratoEnvelope.value * in.vibrato;
    Smooth(v.osc1SplitMix, SplitTarget(p[3], v.osc1Partner), kSmoothingRate, dt);
    Smooth(v.osc2SplitMix, SplitTarget(p[7], v.osc2Partner), kSmoothingRate, dt);

    const double base = v.currentFrequency * v.pitchBend * in.driftFactor;
    const double vibratoDepth = 1.0 + std::fabs(p[26]) * s.vibratoOutput;
    s.f1 = v.osc1Ratio * base;
    if (p[26] < 0.0) s.f1 = s.f1 * vibratoDepth;
    s.f2 = v.osc2Ratio * base * vibratoDepth;

    if (in.fmMode == 1 || in.fmMode == 2) {
        const double depth = p[11] + p[10] + p[29] * s.volumeOutput + p[31] * s.modulationOutput +
                             p[33] * s.vibratoOutput;
        const double m = v.modulator.Next(s.f1, dt);
        const double k = FastPitchRatio(m * depth);
        if (in.fmMode == 1) {
            s.f1 = s.f1 * k;
        } else {
            s.f2 = s.f2 * k;
        }
    }
    return true;
}

// Equal-power mix of the two pairs; a pair weighted out, or a partner faded out, is not run.
void MixOscillators(Voice& v, const VoiceInputs& in, VoiceSample& s) {
    const double w = v.params[8];
    const double dt = in.dt;
    double o = 0.0;
    if (w < 0.99) {
        double a = v.osc1.Next(s.f1 * v.osc1SplitRatio, dt);
        if (v.osc1SplitMix > 0.01)
            a += v.osc1SplitMix * v.osc1Partner.Next(s.f1 * v.osc1SplitInverse, dt);
        o = in.weight1 * a;
    }
    if (w > 0.01) {
        double b = v.osc2.Next(s.f2 * v.osc2SplitRatio, dt);
        if (v.osc2SplitMix > 0.01)
            b += v.osc2SplitMix * v.osc2Partner.Next(s.f2 * v.osc2SplitInverse, dt);
        o = in.weight2 * b + o;
    }
    s.x = s.volumeOutput * o;
}

double FilterSample(Voice& v, const VoiceInputs& in, const VoiceSample& s) {
    const FilterInputs inputs{s.volumeOutput, s.modulationOutput, s.vibratoOutput, in.drift,
                              v.currentFrequency * v.pitchBend};
    return v.filter.Process(s.x, inputs, v.params, in.dt);
}

} // namespace

// Each voice's sample is a long chain of dependent arithmetic. Voices share nothing within a
// sample, so they are taken through each step together: their chains then overlap in the
// processor, while every voice still computes exactly its own sequence of operations.
double RenderVoices(Voice* voices, int count, const VoiceInputs& in) {
    constexpr int kGroup = 8;
    double sum = 0.0;
    for (int first = 0; first < count; first += kGroup) {
        const int n = std::min(kGroup, count - first);
        Voice* group = voices + first;
        VoiceSample samples[kGroup];
        bool sounding[kGroup];
        for (int k = 0; k < n; ++k)
            sounding[k] = BeginSample(group[k], in, samples[k]);
        for (int k = 0; k < n; ++k) {
            if (sounding[k]) MixOscillators(group[k], in, samples[k]);
        }
        for (int k = 0; k < n; ++k)
            sum += sounding[k] ? FilterSample(group[k], in, samples[k]) : 0.0;
    }
    return sum;
}
