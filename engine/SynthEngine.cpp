// Construction, parameter translation and the per-sample render loop of the engine.
#include "SynthEngine.h"

#include "EngineMath.h"

#include <algorithm>
#include <cmath>

SynthEngine::SynthEngine()
    : paramValues{}, voices{Voice(paramValues), Voice(paramValues), Voice(paramValues),
                            Voice(paramValues), Voice(paramValues), Voice(paramValues),
                            Voice(paramValues), Voice(paramValues)},
      driftWords{}, driftValues{}, driftFactors{}, vibratoValues{}, mixValues{}, weight1Values{},
      weight2Values{}, osc2HeardValues{}, cutoffValues{}, voiceOutputs{},
      groupRenderer(VoiceGroupRendererOfWidth(4)) {}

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

void SynthEngine::ApplyParamChange(int index, double value, double minimum, double maximum) {
    if (index < 0 || index >= kParamCount) return;
    StoreParamValue(index, value, minimum, maximum);
    PushParamToVoices(index);
}

void SynthEngine::StoreParamValue(int index, double value, double minimum, double maximum) {
    switch (index) {
    case 8: // the render loop glides slot 8 toward this target
        paramValues[kMixTargetSlot] = minimum + maximum - value;
        break;
    case 13: // the render loop smooths slot 13 toward the parameter itself
        break;
    case 16: // times are stored mirrored and used as rates per second
    case 17:
    case 19:
    case 21:
    case 22:
    case 24:
    case 28:
    case 36:
        paramValues[index] = minimum + maximum - value;
        break;
    case 34: { // square law gives finer control of small vibrato-to-cutoff amounts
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

void SynthEngine::PushParamToVoices(int index) {
    const double* p = paramValues;
    for (int k = 0; k < kVoiceCount; ++k) {
        Voice& voice = voices[k];
        switch (index) {
        case 0:
            voice.osc1.StartCrossfade(IntegerPart(p[0]));
            voice.osc1Partner.StartCrossfade(IntegerPart(p[0]));
            break;
        case 1:
        case 2:
            voice.osc1Ratio = PitchRatio(p[2] + p[1]);
            break;
        case 3:
            voice.osc1SplitRatio = p[3] + 1.0;
            voice.osc1SplitInverse = 1.0 / (p[3] + 1.0);
            break;
        case 4:
            voice.osc2.StartCrossfade(IntegerPart(p[4]));
            voice.osc2Partner.StartCrossfade(IntegerPart(p[4]));
            break;
        case 5:
        case 6:
            voice.osc2Ratio = PitchRatio(p[6] + p[5]);
            break;
        case 7:
            voice.osc2SplitRatio = p[7] + 1.0;
            voice.osc2SplitInverse = 1.0 / (p[7] + 1.0);
            break;
        case 35: // voice 0 keeps playing: it is the voice of the mono and legato modes
            if (k > 0) voice.Release();
            break;
        default:
            break;
        }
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
    // What the voices read of the parameters cannot change during a block.
    const double* p = paramValues;
    VoiceInputs in{};
    in.dt = dt;
    in.fmMode = IntegerPart(p[9]);
    in.fmOn = in.fmMode == 1 || in.fmMode == 2;
    in.split1 = p[3] != 0.0;
    in.split2 = p[7] != 0.0;
    in.filterEnabled = p[12] != 0.0;
    in.splitsAtRest = true;
    in.filterAtRest = !in.filterEnabled;
    for (const Voice& voice : voices) {
        in.splitsAtRest = in.splitsAtRest &&
                          SplitLevelAtRest(voice.osc1SplitMix, in.split1, voice.osc1Partner) &&
                          SplitLevelAtRest(voice.osc2SplitMix, in.split2, voice.osc2Partner);
        in.filterAtRest = in.filterAtRest && voice.filter.mix == 0.0;
    }
    in.vibrato = vibratoValues;
    in.drift = driftValues;
    in.driftFactor = driftFactors;
    in.weight1 = weight1Values;
    in.weight2 = weight2Values;
    in.mix = mixValues;
    in.cutoff = cutoffValues;
    in.osc2Heard = osc2HeardValues;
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
    const double gain = paramValues[37];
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
    return Sine(driftPosition) * 0.001;
}

// The vibrato, the drift and the mix and cutoff smoothing depend on nothing a sample of the
// loop changes (MIDI touches none of them, parameters do not change during a block), so a run
// of them is computed ahead, in the same order, where their long chains of arithmetic overlap.
// The shared drift generator is drawn once per run, so its spinlock is taken a few times per
// block; one engine alone sees the same words as drawing per sample.
void SynthEngine::PrepareBatch(int count, double cutoffTarget) {
    DriftGenerator::Draw(driftWords, count);
    for (int i = 0; i < count; ++i) {
        driftValues[i] = NextDrift(driftWords[i]);
        driftFactors[i] = 1.0 + driftValues[i];
    }
    // The vibrato reaches the sound only through its three amounts. With all three at 0 every
    // use multiplies it by 0, so its sine is not computed; the phase still runs on.
    double* p = paramValues;
    if (p[26] != 0.0 || p[33] != 0.0 || p[34] != 0.0) {
        for (int i = 0; i < count; ++i)
            vibratoValues[i] = vibrato.Next(p[27], dt);
    } else {
        for (int i = 0; i < count; ++i) {
            vibrato.Advance(p[27], dt);
            vibratoValues[i] = 0.0;
        }
    }
    // The smoothed mix and cutoff end the batch in paramValues, where the next one goes on.
    for (int i = 0; i < count; ++i) {
        if (p[8] != p[kMixTargetSlot]) p[8] += (p[kMixTargetSlot] - p[8]) * kSmoothingRate * dt;
        if (p[13] != cutoffTarget) p[13] += (cutoffTarget - p[13]) * kSmoothingRate * dt;
        if (p[8] != weightsMix) {
            weightsMix = p[8];
            weight1 = std::sqrt(1.0 - p[8]);
            weight2 = std::sqrt(p[8]);
        }
        mixValues[i] = p[8];
        cutoffValues[i] = p[13];
        weight1Values[i] = weight1;
        weight2Values[i] = weight2;
        osc2HeardValues[i] = p[8] > 0.01;
    }
}
