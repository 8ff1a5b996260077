// The voice's note start and, voice by voice, its per-sample signal path.
#include "Voice.h"

#include "EngineMath.h"
#include "ParamId.h"
#include "ScalarLane.h"
#include "VoiceSteps.h"

#include <algorithm>

namespace {
// A split partner with a negative split starts a third of a cycle in, so the pair does not
// begin in phase.
constexpr double kPartnerOffsetPhase = 0.33;
} // namespace

bool Voice::AtRest() const {
    return IsAtRest<ScalarLane>(*this);
}

double Voice::Loudness() const {
    return EnvelopeOutput<ScalarLane>(velocity, params[kVolVelocity], volumeEnvelope.value);
}

bool Voice::OscillatorsKeepState() const {
    for (const Oscillator* o : {&osc1, &osc1Partner, &osc2, &osc2Partner}) {
        for (int32_t w : {o->waveform, o->crossfading ? o->previousWaveform : kWaveNone})
            if (w == kWaveTriangle || w == kWaveNoise) return true;
    }
    return false;
}

void Voice::StartNote() {
    if (Loudness() == 0.0) ResetFromSilence();
    volumeEnvelope.stage = kStageAttack;
    modulationEnvelope.stage = kStageAttack;
    vibratoEnvelope.stage = kStageAttack;
}

void Voice::ResetFromSilence() {
    modulator.HardReset(0.0);
    osc1.HardReset(0.0);
    osc1Partner.HardReset(params[kOsc1Split] < 0.0 ? kPartnerOffsetPhase : 0.0);
    osc2.HardReset(0.0);
    osc2Partner.HardReset(params[kOsc2Split] < 0.0 ? kPartnerOffsetPhase : 0.0);
    volumeEnvelope.value = 0.0;
    modulationEnvelope.value = 0.0;
    vibratoEnvelope.value = 0.0;
    osc1SplitMix = params[kOsc1Split] != 0.0 ? 1.0 : 0.0;
    osc2SplitMix = params[kOsc2Split] != 0.0 ? 1.0 : 0.0;
    filter.mix = params[kFilterEnabled] != 0.0 ? 1.0 : 0.0;
}

void Voice::Silence() {
    volumeEnvelope = Envelope{};
    modulationEnvelope = Envelope{};
    vibratoEnvelope = Envelope{};
    filter.band = 0.0;
    filter.low = 0.0;
    pitchBend = 1.0;
}

void Voice::Release() {
    volumeEnvelope.stage = kStageRelease;
    modulationEnvelope.stage = kStageRelease;
    vibratoEnvelope.stage = kStageRelease;
}

namespace {
// The most samples a voice begins ahead of its oscillators and filter.
constexpr int kAheadSamples = 64;

// What beginning a sample changes, to take back a sample begun too far.
struct BegunState {
    Envelope volumeEnvelope;
    Envelope modulationEnvelope;
    Envelope vibratoEnvelope;
    double currentFrequency;
    double osc1SplitMix;
    double osc2SplitMix;
};

BegunState SaveBegun(const Voice& v) {
    return {v.volumeEnvelope,   v.modulationEnvelope, v.vibratoEnvelope,
            v.currentFrequency, v.osc1SplitMix,       v.osc2SplitMix};
}

void RestoreBegun(Voice& v, const BegunState& b) {
    v.volumeEnvelope = b.volumeEnvelope;
    v.modulationEnvelope = b.modulationEnvelope;
    v.vibratoEnvelope = b.vibratoEnvelope;
    v.currentFrequency = b.currentFrequency;
    v.osc1SplitMix = b.osc1SplitMix;
    v.osc2SplitMix = b.osc2SplitMix;
}

// Begins samples first to at most end - 1 into s[0] on and returns how many. A sample's
// beginning reads the filter (its low-pass state, for the silence test) only once the volume
// envelope has ended or its output is 0, and the filter's mix only while the filter is off and
// fading: the first such sample is left for VoiceSample, after the filter has caught up.
int BeginAhead(Voice& v, const VoiceRun<ScalarLane>& run, int first, int end,
               SampleValues<ScalarLane>* s) {
    for (int i = first; i < end; ++i) {
        if (v.volumeEnvelope.stage == kStageOff) return i - first;
        const BegunState saved = SaveBegun(v);
        SampleValues<ScalarLane>& values = s[i - first];
        if (!BeginSample<ScalarLane>(v, run, i, values) || values.volumeOutput == 0.0) {
            RestoreBegun(v, saved);
            return i - first;
        }
    }
    return end - first;
}

// FM of `count` begun samples from first on: the modulator's phases and the depths go sample by
// sample, their factors a lane per sample.
void ModulateAhead(Voice& v, const VoiceRun<ScalarLane>& run, int first, int count,
                   SampleValues<ScalarLane>* s) {
    const VoiceInputs& in = run.in;
    double phases[kAheadSamples], depths[kAheadSamples], factors[kAheadSamples];
    for (int n = 0; n < count; ++n) {
        depths[n] = ModulationDepth<ScalarLane>(in, s[n]);
        AdvancePhase<ScalarLane>(v.modulator, s[n].f1, in.dt, true);
        phases[n] = v.modulator.phase;
    }
    in.modulationFactors(phases, depths, factors, count);
    for (int n = 0; n < count; ++n)
        ApplyModulation<ScalarLane>(in, first + n, s[n], factors[n]);
}

// Renders from `first` on, a stretch of begun samples at a time, and returns the sample where it
// stopped: the run's end, or a sample whose beginning needs the filter's state. The stretches
// are the voice's own steps in another order: the envelopes and pitches, then FM, then the
// oscillators and the filter, each touching state the others do not.
int RenderAhead(Voice& v, const VoiceRun<ScalarLane>& run, int first, int end, double* out) {
    SampleValues<ScalarLane> s[kAheadSamples];
    while (first < end) {
        const int wanted = std::min(kAheadSamples, end - first);
        const int count = BeginAhead(v, run, first, first + wanted, s);
        if (run.in.fmOn && count > 0) ModulateAhead(v, run, first, count, s);
        for (int n = 0; n < count; ++n) {
            const double x = OscillatorInput<ScalarLane>(v, run, first + n, s[n]);
            out[first + n] = FilterOutput<ScalarLane>(v, run, first + n, s[n], x);
        }
        first += count;
        if (count < wanted) break;
    }
    return first;
}
} // namespace

// One voice through a run: the per-sample set-up of the voice loop is paid once per run. Where
// the lanes can compute FM's factors, the samples are begun ahead so that the modulator's sines
// take a lane per sample; the modulator never fades, and the filter's mix decides nothing a
// beginning computes while the filter is on or at rest.
void RenderVoiceRun(Voice& voice, const VoiceInputs& in, int first, int end, double* out) {
    const VoiceRun<ScalarLane> run{in, voice.osc1.waveform, voice.osc2.waveform,
                                   voice.OscillatorsKeepState()};
    const bool ahead = in.fmOn && in.modulationFactors != nullptr && !voice.modulator.crossfading &&
                       (in.filter.enabled || in.filterAtRest);
    if (ahead) first = RenderAhead(voice, run, first, end, out);
    for (int i = first; i < end; ++i)
        out[i] = VoiceSample<ScalarLane>(voice, run, i);
}
