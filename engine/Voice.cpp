// The voice's note start and per-sample signal path.
#include "Voice.h"

#include "EngineMath.h"

#include <cmath>

namespace {
// A split partner with a negative split starts a third of a cycle in, so the pair does not
// begin in phase.
constexpr double kPartnerOffsetPhase = 0.33;

double SplitTarget(double split, const Oscillator& partner) {
    return split != 0.0 && partner.waveform != kWaveNoise ? 1.0 : 0.0;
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

double Voice::Loudness() const {
    return EnvelopeOutput(velocity, params[20], volumeEnvelope.value);
}

void Voice::AdvanceEnvelopes(double dt) {
    const double* p = params;
    volumeEnvelope.Advance(p[16], p[17], p[18], p[19], dt);
    modulationEnvelope.Advance(p[21], p[22], p[23], p[24], dt);
    vibratoEnvelope.Advance(p[28], 0.5, 1.0, 0.5, dt);
}

double Voice::Render(double dt, double vibrato, double drift) {
    const double* p = params;
    AdvanceEnvelopes(dt);
    const double volumeOutput = Loudness();
    const double modulationOutput = EnvelopeOutput(velocity, p[25], modulationEnvelope.value);
    if (volumeOutput == 0.0 && filter.low == 0.0) return 0.0;

    currentFrequency += (targetFrequency - currentFrequency) * p[36] * dt;
    const double vibratoOutput = vibratoEnvelope.value * vibrato;
    osc1SplitMix += (SplitTarget(p[3], osc1Partner) - osc1SplitMix) * kSmoothingRate * dt;
    osc2SplitMix += (SplitTarget(p[7], osc2Partner) - osc2SplitMix) * kSmoothingRate * dt;

    const double base = currentFrequency * pitchBend * (1.0 + drift);
    const double vibratoDepth = 1.0 + std::fabs(p[26]) * vibratoOutput;
    double f1 = osc1Ratio * base;
    if (p[26] < 0.0) f1 = f1 * vibratoDepth;
    double f2 = osc2Ratio * base * vibratoDepth;

    const int32_t fmMode = IntegerPart(p[9]);
    if (fmMode == 1 || fmMode == 2) {
        const double depth =
            p[11] + p[10] + p[29] * volumeOutput + p[31] * modulationOutput + p[33] * vibratoOutput;
        const double m = modulator.Next(f1, dt);
        const double k = PitchRatio(m * depth);
        if (fmMode == 1) {
            f1 = f1 * k;
        } else {
            f2 = f2 * k;
        }
    }

    const double x = volumeOutput * MixOscillators(f1, f2, dt);
    const FilterInputs inputs{volumeOutput, modulationOutput, vibratoOutput, drift,
                              currentFrequency * pitchBend};
    return filter.Process(x, inputs, p, dt);
}

// Equal-power mix of the two pairs; a pair weighted out, or a partner faded out, is not run.
double Voice::MixOscillators(double f1, double f2, double dt) {
    const double w = params[8];
    double o = 0.0;
    if (w < 0.99) {
        double a = osc1.Next(f1 * osc1SplitRatio, dt);
        if (osc1SplitMix > 0.01) a += osc1SplitMix * osc1Partner.Next(f1 * osc1SplitInverse, dt);
        o = std::sqrt(1.0 - w) * a;
    }
    if (w > 0.01) {
        double b = osc2.Next(f2 * osc2SplitRatio, dt);
        if (osc2SplitMix > 0.01) b += osc2SplitMix * osc2Partner.Next(f2 * osc2SplitInverse, dt);
        o = std::sqrt(w) * b + o;
    }
    return o;
}
