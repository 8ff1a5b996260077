// Construction, parameter translation and the per-sample render loop of the engine.
#include "SynthEngine.h"

#include "EngineMath.h"
#include "ScalarLane.h"
#include "UnitSteps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

SynthEngine::SynthEngine()
    : paramValues{}, voices{Voice(paramValues), Voice(paramValues), Voice(paramValues),
                            Voice(paramValues), Voice(paramValues), Voice(paramValues),
                            Voice(paramValues), Voice(paramValues)},
      driftWords{}, driftPositions{}, vibratoPhases{}, driftFactors{}, vibratoValues{}, mixValues{},
      weight1Values{}, weight2Values{}, osc2HeardValues{}, cutoffValues{}, filterGValues{},
      filterDValues{}, gainValues{}, voiceOutputs{}, widestLanes(0), groupRenderers{} {
    SetVoiceLanes(DefaultVoiceLanes());
}

SynthEngine::~SynthEngine() = default;

bool SynthEngine::SetVoiceLanes(int width) {
    if (width != 0 && LaneRenderersOfWidth(width).group == nullptr) return false;
    widestLanes = width;
    for (int w = 0; w <= kVoiceCount; ++w)
        groupRenderers[w] = w <= width ? LaneRenderersOfWidth(w).group : nullptr;
    // The shared values and a lone voice's sines take the same lanes, at least the two every
    // processor has.
    const LaneRenderers shared = LaneRenderersOfWidth(std::max(width, 2));
    sharedSines = shared.sharedSines;
    modulationFactors = shared.modulationFactors;
    // A sine pair's values a lane per sample cost more than they save in SSE2's two lanes.
    phaseSines = width >= 4 ? shared.phaseSines : nullptr;
    return true;
}

// What a group costs, measured: four lanes cost about two voices one by one, eight about three,
// and two lanes (where wider ones are missing) cost more than their two voices alone. So a
// voice or two go voice by voice, three or four take four lanes, and five or more eight.
int SynthEngine::GroupWidth(int remaining) const {
    if (widestLanes == 2) return remaining >= 2 ? 2 : 1;
    if (remaining <= 2 || widestLanes < 4) return 1;
    return remaining <= 4 || widestLanes == 4 ? 4 : widestLanes;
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
    if (index == kMasterVolume && !rendered) gain = paramValues[kMasterVolume];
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

namespace {
// An oscillator pair's parameters and the voice fields they set.
struct PairParams {
    int waveform, coarse, fine, split;
    Oscillator Voice::*oscillator;
    Oscillator Voice::*partner;
    double Voice::*ratio;
    double Voice::*splitRatio;
    double Voice::*splitInverse;
};
constexpr PairParams kPairParams[] = {
    {kOsc1Waveform, kOsc1Coarse, kOsc1Fine, kOsc1Split, &Voice::osc1, &Voice::osc1Partner,
     &Voice::osc1Ratio, &Voice::osc1SplitRatio, &Voice::osc1SplitInverse},
    {kOsc2Waveform, kOsc2Coarse, kOsc2Fine, kOsc2Split, &Voice::osc2, &Voice::osc2Partner,
     &Voice::osc2Ratio, &Voice::osc2SplitRatio, &Voice::osc2SplitInverse},
};
} // namespace

// Every voice gets the same values from the same inputs, so each is computed once and copied.
void SynthEngine::PushParamToVoices(int index) {
    const double* p = paramValues;
    for (const PairParams& pair : kPairParams) {
        if (index == pair.waveform) {
            for (Voice& voice : voices) {
                (voice.*pair.oscillator).StartCrossfade(IntegerPart(p[pair.waveform]));
                (voice.*pair.partner).StartCrossfade(IntegerPart(p[pair.waveform]));
            }
        } else if (index == pair.coarse || index == pair.fine) {
            const double ratio = PitchRatio(p[pair.fine] + p[pair.coarse]);
            for (Voice& voice : voices)
                voice.*pair.ratio = ratio;
        } else if (index == pair.split) {
            const double ratio = p[pair.split] + 1.0;
            const double inverse = 1.0 / (p[pair.split] + 1.0);
            for (Voice& voice : voices) {
                voice.*pair.splitRatio = ratio;
                voice.*pair.splitInverse = inverse;
            }
        }
    }
    if (index ==
        kVoiceMode) { // voice 0 keeps playing: it is the voice of the mono and legato modes
        for (int k = 1; k < kVoiceCount; ++k)
            voices[k].Release();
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
    rendered = rendered || frameCount > 0;
    const VoiceInputs in = BlockInputs();
    const int32_t lastSample = frameCount - 1;
    for (int start = 0; start < frameCount; start += kBatch) {
        const int count = std::min(kBatch, frameCount - start);
        // Messages take effect before their sample, so a run ends where the next one is due.
        for (int first = 0; first < count;) {
            ProcessQueuedMidi(start + first, lastSample);
            const int end = RunEnd(start, count, lastSample);
            if (AllVoicesAtRest()) {
                RenderQuietRun(first, end, cutoffTarget, outputs, start);
            } else {
                PrepareRun(in, first, end, cutoffTarget);
                RenderRun(in, first, end, outputs, start);
            }
            first = end;
        }
    }
}

bool SynthEngine::AllVoicesAtRest() const {
    for (const Voice& voice : voices)
        if (!voice.AtRest()) return false;
    return true;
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
    in.modulationFactors = modulationFactors;
    in.phaseSines = phaseSines;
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
    // With the four amounts at 0, each voice's cutoff is the shared one to the bit: each term
    // it adds is a finite output times a zero, and a zero added leaves any other value as it is;
    // a cutoff of either zero gives the same coefficients. So they are computed once per sample.
    const FilterSettings& f = in.filter;
    const bool ownCutoff = f.volumeToCutoff != 0.0 || f.modulationToCutoff != 0.0 ||
                           f.vibratoToCutoff != 0.0 || f.keyTracking != 0.0;
    if (!in.filterAtRest && !ownCutoff) {
        in.filterG = filterGValues;
        in.filterD = filterDValues;
    }
    return in;
}

int SynthEngine::RunEnd(int start, int count, int32_t lastSample) const {
    if (midiQueue.Front() >= midiQueue.Size()) return count;
    // Every message due at or before start + first has been handled, so the offset is later.
    const int32_t offset = std::min(midiQueue.At(midiQueue.Front()).offset, lastSample);
    return static_cast<int>(std::min<int64_t>(count, int64_t{offset} - start));
}

// Voices share nothing within a sample, so each sounding voice (or each group of them, in vector
// lanes) runs through the whole run on its own; the samples' sums then add the voices in order,
// as one sample at a time would. A voice at rest stays so through the run (only a message wakes
// it) and gives +0, which leaves a sum as it is (no sum is ever -0), so it is left out.
void SynthEngine::RenderRun(const VoiceInputs& in, int first, int end, double* const* outputs,
                            int start) {
    Voice* sounding[kVoiceCount];
    double* soundingOutputs[kVoiceCount];
    int count = 0;
    for (Voice& voice : voices) {
        if (voice.AtRest()) continue;
        sounding[count] = &voice;
        soundingOutputs[count] = voiceOutputs[count];
        ++count;
    }
    for (int g = 0; g < count;) {
        const int width = GroupWidth(count - g);
        const int members = std::min(width, count - g);
        if (width == 1) {
            RenderVoiceRun(*sounding[g], in, first, end, soundingOutputs[g]);
        } else {
            // A group's free lanes repeat its first voice, whose copies are not stored: with
            // every lane sounding, the group's tests find all lanes alike, as a full group does.
            Voice* lanes[kVoiceCount];
            for (int j = 0; j < width; ++j)
                lanes[j] = sounding[g + (j < members ? j : 0)];
            groupRenderers[width](lanes, members, in, first, end, soundingOutputs + g);
        }
        g += members;
    }
    for (int i = first; i < end; ++i) {
        double sum = 0.0;
        for (int n = 0; n < count; ++n)
            sum += voiceOutputs[n][i];
        const double y = gainValues[i] * sum;
        outputs[1][start + i] = y;
        outputs[0][start + i] = y;
    }
}

// The per-sample state every voice shares, in locals through a run's loop, where no store to the
// engine's arrays can alias it: the drift's random walk, the vibrato and the smoothed mix,
// cutoff and master volume. None of them depends on anything a sample of the loop changes (MIDI
// touches none of them, parameters do not change during a block).
struct SynthEngine::SharedRun {
    double dt;
    double twiceDt; // 2 v dt rounds as v (2 dt) does: doubling is exact
    double velocity;
    double position;
    Oscillator vibrato;
    double vibratoRate;
    double mix;
    double mixTarget;
    double cutoff;
    double cutoffTarget;
    double gain;
    double gainTarget;
    // A smoothed value whose next step leaves it as it is sits on a fixed point: nothing moves
    // it again until its target changes, which no sample of a block does.
    bool mixMoves;
    bool cutoffMoves;
    bool gainMoves;

    // A random walk with a leak: velocity integrates noise, position integrates velocity; the
    // drift is the sine of the position (SharedSines).
    void StepDrift(uint32_t word) {
        const double r = static_cast<double>(word) * (2.0 / 4294967295.0) - 1.0;
        velocity = velocity + r * 10000.0 * dt;
        velocity = velocity - velocity * twiceDt;
        position += velocity * dt;
    }
    // The mix, then the cutoff, then the master volume.
    void StepSmoothing() {
        if (mixMoves) mix = Smooth<ScalarLane>(mix, mixTarget, kSmoothingRate, dt, true);
        if (cutoffMoves)
            cutoff = Smooth<ScalarLane>(cutoff, cutoffTarget, kSmoothingRate, dt, true);
        if (gainMoves) gain = Smooth<ScalarLane>(gain, gainTarget, kSmoothingRate, dt, true);
    }
};

SynthEngine::SharedRun SynthEngine::BeginSharedRun(double cutoffTarget) const {
    const double* p = paramValues;
    SharedRun run{dt,
                  2.0 * dt,
                  driftVelocity,
                  driftPosition,
                  vibrato,
                  p[kVibratoFrequency],
                  p[kOscMix],
                  p[kMixTargetSlot],
                  p[kFilterCutoff],
                  cutoffTarget,
                  gain,
                  p[kMasterVolume],
                  false,
                  false,
                  false};
    auto moves = [this](double value, double target) {
        return Smooth<ScalarLane>(value, target, kSmoothingRate, dt, true) != value;
    };
    run.mixMoves = moves(run.mix, run.mixTarget);
    run.cutoffMoves = moves(run.cutoff, cutoffTarget);
    run.gainMoves = moves(run.gain, run.gainTarget);
    return run;
}

// The smoothed mix and cutoff end the run in paramValues, where the next one goes on.
void SynthEngine::EndSharedRun(const SharedRun& run) {
    driftVelocity = run.velocity;
    driftPosition = run.position;
    vibrato = run.vibrato;
    paramValues[kOscMix] = run.mix;
    paramValues[kFilterCutoff] = run.cutoff;
    gain = run.gain;
}

// With every voice at rest only the state a later note hears moves on: the drift's walk, the
// vibrato's phase and the smoothing. The values only a sounding voice reads (the drift's and the
// vibrato's sines, the mix weights, the modulated cutoff) are not computed; the weights catch up
// with the mix when a voice sounds. Each word is used as it is drawn, so that the generator's
// arithmetic overlaps the walk's chain of dependent steps, the loop's critical path.
void SynthEngine::RenderQuietRun(int first, int end, double cutoffTarget, double* const* outputs,
                                 int start) {
    SharedRun run = BeginSharedRun(cutoffTarget);
    DriftGenerator::Stream(end - first, [&run](uint32_t word) {
        run.StepDrift(word);
        AdvanceUnheard<ScalarLane>(run.vibrato, run.vibratoRate, run.dt);
    });
    // Every voice at rest gives +0, and the output is the master volume times that sum. The
    // smoothing moves only for a while after a change; then it is no work at all.
    const bool smoothing = run.mixMoves || run.cutoffMoves || run.gainMoves;
    for (int i = first; i < end; ++i) {
        if (smoothing) run.StepSmoothing();
        const double y = run.gain * 0.0;
        outputs[1][start + i] = y;
        outputs[0][start + i] = y;
    }
    EndSharedRun(run);
}

// A run with voices sounding: the shared values of each sample, computed ahead for all of them,
// in the same order, where their long chains of arithmetic overlap. The walk, the vibrato's phase
// and the smoothing go sample by sample; their sines (1 + the drift, which the sine keeps within
// +-0.001 however far the position wanders, the vibrato, the filter's coefficients) then take a
// lane per sample.
void SynthEngine::PrepareRun(const VoiceInputs& in, int first, int end, double cutoffTarget) {
    DriftGenerator::Draw(driftWords + first, end - first);
    SharedRun run = BeginSharedRun(cutoffTarget);
    for (int i = first; i < end; ++i) {
        run.StepDrift(driftWords[i]);
        run.StepSmoothing();
        driftPositions[i] = run.position;
        // The vibrato never fades between waveforms: its value is the sine of its phase.
        AdvanceUnheard<ScalarLane>(run.vibrato, run.vibratoRate, dt);
        vibratoPhases[i] = run.vibrato.phase;
        const double mix = run.mix;
        if (mix != weightsMix) {
            weightsMix = mix;
            weight1 = std::sqrt(1.0 - mix);
            weight2 = std::sqrt(mix);
        }
        mixValues[i] = mix;
        cutoffValues[i] = run.cutoff;
        weight1Values[i] = weight1;
        weight2Values[i] = weight2;
        osc2HeardValues[i] = mix > 0.01;
        gainValues[i] = run.gain;
    }
    EndSharedRun(run);
    // The vibrato reaches the sound only through its three amounts. With all three at 0 every
    // use multiplies it by 0, so its sine is not computed.
    const double* p = paramValues;
    const bool vibratoHeard =
        p[kVibratoAmount] != 0.0 || p[kVibratoToFm] != 0.0 || p[kVibratoToCutoff] != 0.0;
    const SharedSines values{driftPositions,
                             vibratoHeard ? vibratoPhases : nullptr,
                             cutoffValues,
                             driftFactors,
                             vibratoValues,
                             in.filterG != nullptr ? filterGValues : nullptr,
                             filterDValues,
                             in.filter.resonance,
                             dt};
    sharedSines(values, first, end);
}
