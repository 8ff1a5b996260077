// The voice's note start and per-sample signal path.
#include "Voice.h"

#include "EngineMath.h"

#include <cmath>

namespace {
// A split partner with a negative split starts a third of a cycle in, so the pair does not
// begin in phase.
constexpr double kPartnerOffsetPhase = 0.33;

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
    double f1;         // oscillator 1 pair's frequency, Hz
    double f2;         // oscillator 2 pair's frequency, Hz (only while oscillator 2 is heard)
    double fmLogDepth; // FM depth in semitones times ln 1.0595
    double x;          // the enveloped oscillator mix, the filter's input
    bool filterOn;     // the filter runs or is still fading out
    bool filtered;     // and is not bypassed this sample
    FilterInputs filterInputs;
    FilterCoefficients filter;
};

// One-pole step of a split partner's level: full while its split is non-zero, except for
// noise. With the split at 0 and the level at 0 the step changes nothing.
void SmoothSplit(double& mix, bool split, const Oscillator& partner, double dt) {
    if (!split && mix == 0.0) return;
    Smooth(mix, split && partner.waveform != kWaveNoise ? 1.0 : 0.0, kSmoothingRate, dt);
}

// Envelopes, silence test, glide, split levels, pitches, and the inputs of FM and filter.
// False when the voice is silent this sample: its output is then 0 and nothing else changes.
// Values nothing reads this sample (the modulation output without FM or filter, oscillator
// 2's pitch while it is weighted out) are not computed.
bool BeginSample(Voice& v, const VoiceInputs& in, int i, VoiceSample& s) {
    if (v.AtRest()) return false;
    const double* p = v.params;
    const double dt = in.dt;
    v.volumeEnvelope.Advance(p[16], p[17], p[18], p[19], dt);
    v.modulationEnvelope.Advance(p[21], p[22], p[23], p[24], dt);
    FlushSubnormal(v.modulationEnvelope.value);
    v.vibratoEnvelope.Advance(p[28], 0.5, 1.0, 0.5, dt);
    const double volumeOutput = v.Loudness();
    if (volumeOutput == 0.0 && v.filter.low == 0.0) return false;
    s.volumeOutput = volumeOutput;

    Smooth(v.currentFrequency, v.targetFrequency, p[36], dt);
    const double vibratoOutput = v.vibratoEnvelope.value * in.vibrato[i];
    if (!in.splitsAtRest) {
        SmoothSplit(v.osc1SplitMix, in.split1, v.osc1Partner, dt);
        SmoothSplit(v.osc2SplitMix, in.split2, v.osc2Partner, dt);
    }

    const double base = v.currentFrequency * v.pitchBend * in.driftFactor[i];
    const double vibratoDepth = 1.0 + std::fabs(p[26]) * vibratoOutput;
    s.f1 = v.osc1Ratio * base;
    if (p[26] < 0.0) s.f1 = s.f1 * vibratoDepth;
    if (in.osc2Heard[i]) s.f2 = v.osc2Ratio * base * vibratoDepth;

    s.filterOn = !in.filterAtRest && (in.filterEnabled || v.filter.mix != 0.0);
    s.filtered = false;
    if (!in.fmOn && !s.filterOn) return true;
    const double modulationOutput = EnvelopeOutput(v.velocity, p[25], v.modulationEnvelope.value);
    // The FM depth is kept as a natural-log factor: 1.0595^(m depth) = e^(m depth ln 1.0595).
    if (in.fmOn)
        s.fmLogDepth = (p[11] + p[10] + p[29] * volumeOutput + p[31] * modulationOutput +
                        p[33] * vibratoOutput) *
                       kLnPitchBase;
    s.filterInputs = {volumeOutput, modulationOutput, vibratoOutput, in.drift[i],
                      v.currentFrequency * v.pitchBend};
    return true;
}

// The modulator runs at oscillator 1's frequency and bends one pair's frequency by up to the
// FM depth in semitones.
void Modulate(Voice& v, const VoiceInputs& in, int i, VoiceSample& s) {
    const double m = v.modulator.Next(s.f1, in.dt);
    const double k = Exp(m * s.fmLogDepth);
    if (in.fmMode == 1) {
        s.f1 = s.f1 * k;
    } else if (in.osc2Heard[i]) {
        s.f2 = s.f2 * k;
    }
}

// Equal-power mix of the two pairs; a pair weighted out, or a partner faded out, is not run.
void MixOscillators(Voice& v, const VoiceInputs& in, int i, VoiceSample& s) {
    const double w = in.mix[i];
    const double dt = in.dt;
    double o = 0.0;
    if (w < 0.99) {
        double a = v.osc1.Next(s.f1 * v.osc1SplitRatio, dt);
        if (v.osc1SplitMix > 0.01)
            a += v.osc1SplitMix * v.osc1Partner.Next(s.f1 * v.osc1SplitInverse, dt);
        o = in.weight1[i] * a;
    }
    if (in.osc2Heard[i]) {
        double b = v.osc2.Next(s.f2 * v.osc2SplitRatio, dt);
        if (v.osc2SplitMix > 0.01)
            b += v.osc2SplitMix * v.osc2Partner.Next(s.f2 * v.osc2SplitInverse, dt);
        o = in.weight2[i] * b + o;
    }
    s.x = s.volumeOutput * o;
}
} // namespace

// One voice through a run: the per-sample set-up of the voice loop is paid once per run, and
// each sample is exactly the sequence of operations of the voice's signal path.
void RenderVoiceRun(Voice& voice, const VoiceInputs& in, int first, int end, double* out) {
    VoiceSample s{};
    for (int i = first; i < end; ++i) {
        if (!BeginSample(voice, in, i, s)) {
            out[i] = 0.0;
            continue;
        }
        if (in.fmOn) Modulate(voice, in, i, s);
        s.filtered = s.filterOn && voice.filter.Prepare(s.filterInputs, voice.params, in.cutoff[i],
                                                        in.dt, s.filter);
        MixOscillators(voice, in, i, s);
        out[i] = s.filtered ? voice.filter.Run(s.x, s.filter) : s.x;
    }
}
