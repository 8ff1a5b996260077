// A voice's per-sample signal path, for one voice or a vector of voices (lane type L).
//
// V is the voice record: Voice itself voice by voice, or the lanes' record of the same field
// names (VoiceLanes.h), one vector per field. Each lane takes exactly the operations of one
// voice in the same order, so a vector of voices renders identically to the bit.
// Templates only: each vector unit includes this inside its own target region.
#pragma once

#include "UnitSteps.h"
#include "Voice.h"

// The block's inputs of a run of samples, and each oscillator pair's waveform (a pair's two
// oscillators always share it; vector lanes also share it across voices).
template <class L> struct VoiceRun {
    const VoiceInputs& in;
    int32_t wave1;
    int32_t wave2;
    typename L::Mask oscillatorsKeepState; // Voice::OscillatorsKeepState, voice by voice
};

// Voice by voice, the envelopes whose step leaves them as they are (a decay at a value it keeps,
// or off): they stay so through the run, which no message interrupts, and their steps are
// skipped. Vector lanes hold none.
struct HeldEnvelopes {
    bool volume = false;
    bool modulation = false;
    bool vibrato = false;
};

// What the first steps of a sample leave for the later ones.
template <class L> struct SampleValues {
    typename L::Mask on;            // the voice sounds this sample
    typename L::Mask oscillatorsOn; // and its oscillators run (VoiceSample)
    typename L::Value volumeOutput;
    typename L::Value modulationOutput; // only with FM or the filter running
    typename L::Value vibratoOutput;
    typename L::Value f1; // oscillator 1 pair's frequency, Hz
    typename L::Value f2; // oscillator 2 pair's frequency, Hz (only while oscillator 2 is heard)
    typename L::Mask filterOn; // the filter runs or is still fading out
    typename L::Mask filtered; // and is not bypassed this sample
    FilterCoefficients<L> filter;
    // The voice's split levels and note frequency (Hz, for key tracking) this sample.
    typename L::Value osc1SplitMix;
    typename L::Value osc2SplitMix;
    typename L::Value noteFrequency;
};

// Envelopes off and the filter settled at 0: every sample would find the voice silent, and
// only a note start changes that.
template <class L, class V> [[gnu::always_inline]] inline typename L::Mask IsAtRest(const V& v) {
    const typename L::Mask off = v.volumeEnvelope.stage == kStageOff;
    if (!L::Any(off)) return off; // a sounding voice needs one test
    return off & (v.modulationEnvelope.stage == kStageOff) &
           (v.vibratoEnvelope.stage == kStageOff) & (v.filter.low == 0.0);
}

// Envelopes, silence test, glide, split levels and pitches. False when the voice is silent
// this sample: its output is then 0 and nothing else changes. Values nothing reads this sample
// (the modulation output without FM or filter, oscillator 2's pitch while it is weighted out)
// are not computed.
template <class L, class V>
[[gnu::always_inline]] inline bool BeginSample(V& v, const VoiceRun<L>& run, int i,
                                               SampleValues<L>& s, HeldEnvelopes held = {}) {
    using Value = typename L::Value;
    const VoiceInputs& in = run.in;
    const double dt = in.dt;
    const typename L::Mask running = L::Not(IsAtRest<L>(v));
    if (!L::Any(running)) return false;
    if (!held.volume) Advance<L>(v.volumeEnvelope, in.volumeEnvelope, dt, running);
    if (!held.modulation) Advance<L>(v.modulationEnvelope, in.modulationEnvelope, dt, running);
    FlushSubnormal<L>(v.modulationEnvelope.value, running);
    if (!held.vibrato) Advance<L>(v.vibratoEnvelope, in.vibratoEnvelope, dt, running);
    s.volumeOutput =
        EnvelopeOutput<L>(v.velocity, in.volumeEnvelope.sensitivity, v.volumeEnvelope.value);
    s.on = running & L::Not((s.volumeOutput == 0.0) & (v.filter.low == 0.0));
    // With its volume envelope ended and its filter still, a voice gives 0 until a note starts
    // it, and that restarts the other two envelopes from 0: nothing of theirs can be heard, so
    // they end too, and the voice is at rest from the next sample on.
    const typename L::Mask ended = running & L::Not(s.on) & (v.volumeEnvelope.stage == kStageOff);
    if (L::Any(ended)) {
        auto end = [ended](auto& e) {
            e.stage = L::SelectStage(ended, kStageOff, e.stage);
            e.value = L::Select(ended, L::Splat(0.0), e.value);
        };
        end(v.modulationEnvelope);
        end(v.vibratoEnvelope);
    }
    if (!L::Any(s.on)) return false;

    v.currentFrequency = Smooth<L>(v.currentFrequency, v.targetFrequency, in.glideRate, dt, s.on);
    s.vibratoOutput = v.vibratoEnvelope.value * in.vibrato[i];
    // A partner's level is full while its split is non-zero, except for noise.
    if (!in.splitsAtRest) {
        const double target1 = in.split1 && run.wave1 != kWaveNoise ? 1.0 : 0.0;
        const double target2 = in.split2 && run.wave2 != kWaveNoise ? 1.0 : 0.0;
        v.osc1SplitMix = Smooth<L>(v.osc1SplitMix, L::Splat(target1), kSmoothingRate, dt, s.on);
        v.osc2SplitMix = Smooth<L>(v.osc2SplitMix, L::Splat(target2), kSmoothingRate, dt, s.on);
    }

    const Value base = v.currentFrequency * v.pitchBend * in.driftFactor[i];
    const Value vibratoDepth = 1.0 + std::fabs(in.vibratoAmount) * s.vibratoOutput;
    s.f1 = v.osc1Ratio * base;
    if (in.vibratoAmount < 0.0) s.f1 = s.f1 * vibratoDepth;
    s.f2 = L::Splat(0.0);
    if (in.osc2Heard[i]) s.f2 = v.osc2Ratio * base * vibratoDepth;

    s.filterOn = in.filterAtRest     ? L::SplatMask(false)
                 : in.filter.enabled ? s.on
                                     : s.on & (v.filter.mix != 0.0);
    s.filtered = L::SplatMask(false);
    s.filter = {L::Splat(0.0), L::Splat(0.0)};
    s.modulationOutput = L::Splat(0.0);
    if (in.fmOn || L::Any(s.filterOn))
        s.modulationOutput = EnvelopeOutput<L>(v.velocity, in.modulationEnvelope.sensitivity,
                                               v.modulationEnvelope.value);
    s.oscillatorsOn = s.on & (run.oscillatorsKeepState | (s.volumeOutput != 0.0));
    s.osc1SplitMix = v.osc1SplitMix;
    s.osc2SplitMix = v.osc2SplitMix;
    s.noteFrequency = v.currentFrequency * v.pitchBend;
    return true;
}

// The FM depth in semitones, kept as a natural-log factor: the modulator m bends a pair's
// frequency by 1.0595^(m depth) = e^(m depth ln 1.0595).
template <class L>
[[gnu::always_inline]] inline typename L::Value ModulationDepth(const VoiceInputs& in,
                                                                const SampleValues<L>& s) {
    return (in.fmOffset + in.volumeToFm * s.volumeOutput + in.modulationToFm * s.modulationOutput +
            in.vibratoToFm * s.vibratoOutput) *
           kLnPitchBase;
}

// Bends the pair FM modulates by the factor k.
template <class L>
[[gnu::always_inline]] inline void ApplyModulation(const VoiceInputs& in, int i, SampleValues<L>& s,
                                                   typename L::Value k) {
    if (in.fmMode == 1) {
        s.f1 = s.f1 * k;
    } else if (in.osc2Heard[i]) {
        s.f2 = s.f2 * k;
    }
}

// The modulator, always a sine, runs at oscillator 1's frequency.
template <class L, class V>
[[gnu::always_inline]] inline void Modulate(V& v, const VoiceRun<L>& run, int i,
                                            SampleValues<L>& s) {
    const typename L::Value logDepth = ModulationDepth<L>(run.in, s);
    const typename L::Value m = Next<L>(v.modulator, kWaveSine, s.f1, run.in.dt, s.oscillatorsOn);
    ApplyModulation<L>(run.in, i, s, Exp<L>(m * logDepth));
}

// One oscillator pair at `frequency`: the oscillator, plus its partner where its level is heard
// (a partner faded out is not run).
template <class L, class O>
[[gnu::always_inline]] inline typename L::Value
Pair(O& oscillator, O& partner, int32_t w, typename L::Value frequency,
     typename L::Value splitRatio, typename L::Value splitInverse, typename L::Value splitMix,
     double dt, typename L::Mask on) {
    typename L::Value a = Next<L>(oscillator, w, frequency * splitRatio, dt, on);
    const typename L::Mask partnerOn = on & (splitMix > 0.01);
    if (L::Any(partnerOn))
        a = L::Select(partnerOn,
                      a + splitMix * Next<L>(partner, w, frequency * splitInverse, dt, partnerOn),
                      a);
    return a;
}

// Equal-power mix of the two pairs' values pair1() and pair2(), enveloped; a pair weighted out
// is not run.
template <class L, class Pair1, class Pair2>
[[gnu::always_inline]] inline typename L::Value
MixPairs(const VoiceInputs& in, int i, const SampleValues<L>& s, Pair1 pair1, Pair2 pair2) {
    typename L::Value o = L::Splat(0.0);
    if (in.mix[i] < 0.99) o = in.weight1[i] * pair1();
    if (in.osc2Heard[i]) o = in.weight2[i] * pair2() + o;
    return s.volumeOutput * o;
}

// The mix of the two pairs, each run at its frequency.
template <class L, class V>
[[gnu::always_inline]] inline typename L::Value MixOscillators(V& v, const VoiceRun<L>& run, int i,
                                                               const SampleValues<L>& s) {
    const double dt = run.in.dt;
    return MixPairs<L>(
        run.in, i, s,
        [&] {
            return Pair<L>(v.osc1, v.osc1Partner, run.wave1, s.f1, v.osc1SplitRatio,
                           v.osc1SplitInverse, s.osc1SplitMix, dt, s.oscillatorsOn);
        },
        [&] {
            return Pair<L>(v.osc2, v.osc2Partner, run.wave2, s.f2, v.osc2SplitRatio,
                           v.osc2SplitInverse, s.osc2SplitMix, dt, s.oscillatorsOn);
        });
}

// The oscillators' sum, the filter's input: +0 where they do not run.
template <class L, class V>
[[gnu::always_inline]] inline typename L::Value OscillatorInput(V& v, const VoiceRun<L>& run, int i,
                                                                const SampleValues<L>& s) {
    typename L::Value x = L::Splat(0.0);
    if (L::Any(s.oscillatorsOn)) x = L::Select(s.oscillatorsOn, MixOscillators<L>(v, run, i, s), x);
    return x;
}

// The filter's mix, coefficients and step for input x, and the sample's output.
template <class L, class F>
[[gnu::always_inline]] inline typename L::Value
FilterOutput(F& filter, const VoiceRun<L>& run, int i, SampleValues<L>& s, typename L::Value x) {
    const VoiceInputs& in = run.in;
    if (L::Any(s.filterOn) && in.filterG != nullptr) {
        s.filtered = MixFilter<L>(filter, in.filter, in.dt, s.filterOn);
        s.filter = {L::Splat(in.filterG[i]), L::Splat(in.filterD[i])};
    } else if (L::Any(s.filterOn)) {
        const FilterInputs<L> sources{L::Splat(in.cutoff[i]), s.volumeOutput, s.modulationOutput,
                                      s.vibratoOutput, s.noteFrequency};
        s.filtered = PrepareFilter<L>(filter, sources, in.filter, in.dt, s.filterOn, s.filter);
    }
    const typename L::Value y =
        L::Any(s.filtered) ? RunFilter<L>(filter, s.filter, x, s.filtered) : x;
    return L::Select(s.on, y, L::Splat(0.0));
}

// Sample i of the run: envelopes, the silence test (a silent voice gives 0), glide, split
// levels, pitches, FM, the oscillator mix and the filter. Once the volume envelope has ended, a
// voice sounds only through its ringing filter, whose input is 0 times the oscillators: with no
// oscillator state that a later note continues from (a note from silence restarts the phases),
// the oscillators are not run and the input is +0. Their values are finite, so the product
// would be +0 or -0, which the filter takes the same way: its input is added to a non-zero sum,
// and a zero output leaves the voices' sum as it is. The oscillators and the filter share no
// state, so the filter's mix may move after the oscillators ran.
template <class L, class V>
[[gnu::always_inline]] inline typename L::Value VoiceSample(V& v, const VoiceRun<L>& run, int i,
                                                            HeldEnvelopes held = {}) {
    SampleValues<L> s;
    if (!BeginSample<L>(v, run, i, s, held)) return L::Splat(0.0);
    if (run.in.fmOn && L::Any(s.oscillatorsOn)) Modulate<L>(v, run, i, s);
    const typename L::Value x = OscillatorInput<L>(v, run, i, s);
    return FilterOutput<L>(v.filter, run, i, s, x);
}
