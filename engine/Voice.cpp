// The voice's note start and, voice by voice, its per-sample signal path.
#include "Voice.h"

#include "EngineMath.h"
#include "ParamId.h"
#include "ScalarLane.h"
#include "VoiceSteps.h"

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

// One voice through a run: the per-sample set-up of the voice loop is paid once per run.
void RenderVoiceRun(Voice& voice, const VoiceInputs& in, int first, int end, double* out) {
    const VoiceRun<ScalarLane> run{in, voice.osc1.waveform, voice.osc2.waveform,
                                   voice.OscillatorsKeepState()};
    for (int i = first; i < end; ++i)
        out[i] = VoiceSample<ScalarLane>(voice, run, i);
}
