// Construction, parameter translation and the per-sample render loop of the engine.
#include "SynthEngine.h"

#include "EngineMath.h"
#include "ScalarLane.h"
#include "UnitSteps.h"

#include <algorithm>
#include <cmath>

SynthEngine::SynthEngine()
    : paramValues{}, voices{Voice(paramValues), Voice(paramValues), Voice(paramValues),
                            Voice(paramValues), Voice(paramValues), Voice(paramValues),
                            Voice(paramValues), Voice(paramValues)},
      driftWords{}, driftFactors{}, vibratoValues{}, mixValues{}, weight1Values{}, weight2Values{},
      osc2HeardValues{}, cutoffValues{}, voiceOutputs{},
      groupRenderer(VoiceGroupRendererOfWidth(WidestVoiceLanes())) {}

SynthEngine::~SynthEngine() = default;

bool SynthEngine::SetVoiceLanes(int width) {
    const VoiceGroupRenderer renderer = VoiceGroupRendererOfWidth(width);
    if (width != 0 && renderer == nullptr) return false;
    groupRenderer = renderer;
    return true;
}

void SynthEngine::SetSampleRate(double sampleRate) {
    dt = 1.0 / sampleRate;
}

void SynthEngine::QueueMidi(const MidiMessage& message) {
    midiQueue.Add(message);
}

void SynthEngine::ResetSound() {
    midiQueue.Clear();
    heldNotes.Clear();
    for (Voice& voice : voices)
        voice.Silence();
}

void SynthEngine::ApplyParamChange(int index, double value, double minimum, double maximum) {
    if (index < 0 || index >= kParamCount) return;
    StoreParamValue(index, value, minimum, maximum);
    PushParamToVoices(index);
}

void SynthEngine::StoreParamValue(int index, double value, double minimum, double maximum) {
    switch (index) {
    case kOscMix: // the render loop glides the mix toward this target
        paramValues[kMixTargetSlot] = minimum + maximum - value;
        break;
    case kFilterCutoff: // the render loop smooths the cutoff toward the parameter itself
        break;
    case kVolAttack: // times are stored mirrored and used as rates per second
    case kVolDecay:
    case kVolRelease:
    case kModAttack:
    case kModDecay:
    case kModRelease:
    case kVibratoDelay:
    case kGlideSpeed:
        paramValues[index] = minimum + maximum - value;
        break;
    case kVibratoToCutoff: { // square law gives finer control of small amounts
        const double scaled = value * 0.000125;
        const double amount = 8000.0 * (scaled * scaled);
        paramValues[index] = value < 0.0 ? -amount : amount;
        break;
    }
    default:
        paramValues[index] = value;
        break;
    }
}

// Every voice gets the same values from the same inputs, so each is computed once and copied.
void SynthEngine::PushParamToVoices(int index) {
    const double* p = paramValues;
    switch (index) {
    case kOsc1Waveform:
        for (Voice& voice : voices) {
            voice.osc1.StartCrossfade(IntegerPart(p[kOsc1Waveform]));
            voice.osc1Partner.StartCrossfade(IntegerPart(p[kOsc1Waveform]));
        }
        break;
    case kOsc1Coarse:
    case kOsc1Fine: {
        const double ratio = PitchRatio(p[kOsc1Fine] + p[kOsc1Coarse]);
        for (Voice& voice : voices)
            voice.osc1Ratio = ratio;
        break;
    }
    case kOsc1Split: {
        const double ratio = p[kOsc1Split] + 1.0;
        const double inverse = 1.0 / (p[kOsc1Split] + 1.0);
        for (Voice& voice : voices) {
            voice.osc1SplitRatio = ratio;
            voice.osc1SplitInverse = inverse;
        }
        break;
    }
    case kOsc2Waveform:
        for (Voice& voice : voices) {
            voice.osc2.StartCrossfade(IntegerPart(p[kOsc2Waveform]));
            voice.osc2Partner.StartCrossfade(IntegerPart(p[kOsc2Waveform]));
        }
        break;
    case kOsc2Coarse:
    case kOsc2Fine: {
        const double ratio = PitchRatio(p[kOsc2Fine] + p[kOsc2Coarse]);
        for (Voice& voice : voices)
            voice.osc2Ratio = ratio;
        break;
    }
    case kOsc2Split: {
        const double ratio = p[kOsc2Split] + 1.0;
        const double inverse = 1.0 / (p[kOsc2Split] + 1.0);
        for (Voice& voice : voices) {
            voice.osc2SplitRatio = ratio;
            voice.osc2SplitInverse = inverse;
        }
        break;
    }
    case kVoiceMode: // voice 0 keeps playing: it is the voice of the mono and legato modes
        for (int k = 1; k < kVoiceCount; ++k)
            voices[k].Release();
        break;
    default:
        break;
    }
}

namespace {
// A split partner's level stays put for a whole block when it sits at its target (full while
// the split is on, 0 while off) and a note start would set it to that same value: a noise
// partner is faded out after a note start sets it full, so it is never at rest with the split on.
bool SplitLevelAtRest(double mix, bool split, const Oscillator& partner) {
    if (split && partner.waveform == kWaveNoise) return false;
    return mix == (split ? 1.0 : 0.0);
}
} // namespace

void SynthEngine::RenderBlock(double* const* outputs, int frameCount, double cutoffTarget) {
    if (outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) return;
    const VoiceInputs in = BlockInputs();
    const int32_t lastSample = frameCount - 1;
    for (int start = 0; start < frameCount; start += kBatch) {
        const int count = std::min(kBatch, frameCount - start);
        PrepareBatch(count, cutoffTarget);
        // Messages take effect before their sample, so a run ends where the next one is due.
        for (int first = 0; first < count;) {
            ProcessQueuedMidi(start + first, lastSample);
            const int end = RunEnd(start, count, lastSample);
            RenderRun(in, first, end, outputs, start);
            first = end;
        }
    }
}

// What the voices read of the parameters cannot change during a block.
VoiceInputs SynthEngine::BlockInputs() const {
    const double* p = paramValues;
    VoiceInputs in{};
    in.dt = dt;
    in.vibrato = vibratoValues;
    in.driftFactor = driftFactors;
    in.weight1 = weight1Values;
    in.weight2 = weight2Values;
    in.mix = mixValues;
    in.cutoff = cutoffValues;
    in.osc2Heard = osc2HeardValues;
    in.volumeEnvelope = {p[kVolAttack], p[kVolDecay], p[kVolSustain], p[kVolRelease],
                         p[kVolVelocity]};
    in.modulationEnvelope = {p[kModAttack], p[kModDecay], p[kModSustain], p[kModRelease],
                             p[kModVelocity]};
    // The vibrato delay rises at its own rate, then creeps toward full and falls at 0.5.
    in.vibratoEnvelope = {p[kVibratoDelay], 0.5, 1.0, 0.5, 0.0};
    in.filter = {p[kFilterEnabled] != 0.0, p[kFilterResonance], p[kFilterKeyTracking],
                 p[kVolToCutoff],          p[kModToCutoff],     p[kVibratoToCutoff]};
    in.glideRate = p[kGlideSpeed];
    in.vibratoAmount = p[kVibratoAmount];
    in.fmOffset = p[kFmFine] + p[kFmCoarse];
    in.volumeToFm = p[kVolToFm];
    in.modulationToFm = p[kModToFm];
    in.vibratoToFm = p[kVibratoToFm];
    in.fmMode = IntegerPart(p[kFmMode]);
    in.fmOn = in.fmMode == 1 || in.fmMode == 2;
    in.split1 = p[kOsc1Split] != 0.0;
    in.split2 = p[kOsc2Split] != 0.0;
    in.splitsAtRest = true;
    in.filterAtRest = !in.filter.enabled;
    for (const Voice& voice : voices) {
        in.splitsAtRest = in.splitsAtRest &&
                          SplitLevelAtRest(voice.osc1SplitMix, in.split1, voice.osc1Partner) &&
                          SplitLevelAtRest(voice.osc2SplitMix, in.split2, voice.osc2Partner);
        in.filterAtRest = in.filterAtRest && voice.filter.mix == 0.0;
    }
    return in;
}

int SynthEngine::RunEnd(int start, int count, int32_t lastSample) const {
    if (midiQueue.Front() >= midiQueue.Size()) return count;
    // Every message due at or before start + first has been handled, so the offset is later.
    const int32_t offset = std::min(midiQueue.At(midiQueue.Front()).offset, lastSample);
    return static_cast<int>(std::min<int64_t>(count, int64_t{offset} - start));
}

// Voices share nothing within a sample, so each voice (or each group of four, in vector lanes)
// runs through the whole run on its own; the samples' sums then add the voices in order, as one
// sample at a time would (a silent voice's 0 leaves a sum that starts at +0 unchanged: no such
// sum is ever -0).
void SynthEngine::RenderRun(const VoiceInputs& in, int first, int end, double* const* outputs,
                            int start) {
    double* const runOutputs[kVoiceCount] = {voiceOutputs[0], voiceOutputs[1], voiceOutputs[2],
                                             voiceOutputs[3], voiceOutputs[4], voiceOutputs[5],
                                             voiceOutputs[6], voiceOutputs[7]};
    if (groupRenderer != nullptr) {
        groupRenderer(voices, kVoiceCount, in, first, end, runOutputs);
    } else {
        for (int k = 0; k < kVoiceCount; ++k)
            RenderVoiceRun(voices[k], in, first, end, runOutputs[k]);
    }
    const double gain = paramValues[kMasterVolume];
    for (int i = first; i < end; ++i) {
        double sum = 0.0;
        for (int k = 0; k < kVoiceCount; ++k)
            sum += voiceOutputs[k][i];
        const double y = gain * sum;
        outputs[1][start + i] = y;
        outputs[0][start + i] = y;
    }
}

// A random walk with a leak: velocity integrates noise, position integrates velocity, and the
// sine keeps the drift within +-0.001 however far the position wanders.
inline double SynthEngine::NextDrift(uint32_t word) {
    const double r = static_cast<double>(word) * (2.0 / 4294967295.0) - 1.0;
    driftVelocity = driftVelocity + r * 10000.0 * dt;
    driftVelocity = driftVelocity - 2.0 * driftVelocity * dt;
    driftPosition += driftVelocity * dt;
    return Sine<ScalarLane>(driftPosition) * 0.001;
}

// The vibrato, the drift and the mix and cutoff smoothing depend on nothing a sample of the
// loop changes (MIDI touches none of them, parameters do not change during a block), so a run
// of them is computed ahead, in the same order, where their long chains of arithmetic overlap.
// The shared drift generator is drawn once per run, so its spinlock is taken a few times per
// block; one engine alone sees the same words as drawing per sample.
void SynthEngine::PrepareBatch(int count, double cutoffTarget) {
    DriftGenerator::Draw(driftWords, count);
    for (int i = 0; i < count; ++i)
        driftFactors[i] = 1.0 + NextDrift(driftWords[i]);
    // The vibrato reaches the sound only through its three amounts. With all three at 0 every
    // use multiplies it by 0, so its sine is not computed; the phase still runs on.
    double* p = paramValues;
    const double rate = p[kVibratoFrequency];
    if (p[kVibratoAmount] != 0.0 || p[kVibratoToFm] != 0.0 || p[kVibratoToCutoff] != 0.0) {
        for (int i = 0; i < count; ++i)
            vibratoValues[i] = Next<ScalarLane>(vibrato, vibrato.waveform, rate, dt, true);
    } else {
        for (int i = 0; i < count; ++i) {
            AdvanceUnheard<ScalarLane>(vibrato, rate, dt);
            vibratoValues[i] = 0.0;
        }
    }
    // The smoothed mix and cutoff end the batch in paramValues, where the next one goes on.
    double& mix = p[kOscMix];
    double& cutoff = p[kFilterCutoff];
    for (int i = 0; i < count; ++i) {
        mix = Smooth<ScalarLane>(mix, p[kMixTargetSlot], kSmoothingRate, dt, true);
        cutoff = Smooth<ScalarLane>(cutoff, cutoffTarget, kSmoothingRate, dt, true);
        if (mix != weightsMix) {
            weightsMix = mix;
            weight1 = std::sqrt(1.0 - mix);
            weight2 = std::sqrt(mix);
        }
        mixValues[i] = mix;
        cutoffValues[i] = cutoff * driftFactors[i];
        weight1Values[i] = weight1;
        weight2Values[i] = weight2;
        osc2HeardValues[i] = mix > 0.01;
    }
}
