// The voice's note start and, voice by voice, its per-sample signal path.
#include "Voice.h"

#include "EngineMath.h"
#include "ParamId.h"
#include "ScalarLane.h"
#include "VoiceSteps.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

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
int BeginAhead(Voice& v, const VoiceRun<ScalarLane>& run, HeldEnvelopes held, int first, int end,
               SampleValues<ScalarLane>* s) {
    // A volume envelope held at a non-zero output sounds through the run: every sample begins,
    // and none is taken back.
    const double loudness = EnvelopeOutput<ScalarLane>(
        v.velocity, run.in.volumeEnvelope.sensitivity, v.volumeEnvelope.value);
    if (held.volume && v.volumeEnvelope.stage != kStageOff && loudness != 0.0) {
        for (int i = first; i < end; ++i)
            BeginSample<ScalarLane>(v, run, i, s[i - first], held);
        return end - first;
    }
    for (int i = first; i < end; ++i) {
        if (v.volumeEnvelope.stage == kStageOff) return i - first;
        const BegunState saved = SaveBegun(v);
        SampleValues<ScalarLane>& values = s[i - first];
        if (!BeginSample<ScalarLane>(v, run, i, values, held) || values.volumeOutput == 0.0) {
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
    if (count <= 0) return;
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

// A pair of sine oscillators that is not fading: its phases go sample by sample, its sines then
// take a lane per sample. The pair runs where it is heard, the partner where its level is.
class SinePairAhead {
public:
    SinePairAhead(Oscillator& o, Oscillator& p, double ratio, double inverse, int32_t w,
                  PhaseSines phaseSines)
        : oscillator(o), partner(p), splitRatio(ratio), splitInverse(inverse),
          ready(phaseSines != nullptr && w == kWaveSine && !o.crossfading && !p.crossfading),
          sines(phaseSines) {}

    // Whether Value serves the pair's samples.
    bool Ready() const { return ready; }

    // Runs the pair through `count` begun samples at frequency f[n] with partner level mix[n],
    // where heard[n].
    template <class Heard, class Frequency, class Level>
    void Run(int count, double dt, Heard heard, Frequency f, Level mix) {
        for (int n = 0; n < count; ++n) {
            phases[0][n] = phases[1][n] = 0.0;
            partnerOn[n] = false;
            if (!heard(n)) continue;
            AdvancePhase<ScalarLane>(oscillator, f(n) * splitRatio, dt, true);
            phases[0][n] = oscillator.phase;
            partnerOn[n] = mix(n) > 0.01;
            if (!partnerOn[n]) continue;
            AdvancePhase<ScalarLane>(partner, f(n) * splitInverse, dt, true);
            phases[1][n] = partner.phase;
        }
        sines(phases[0], sines0, count);
        sines(phases[1], sines1, count);
        for (int n = 0; n < count; ++n)
            values[n] = partnerOn[n] ? sines0[n] + mix(n) * sines1[n] : sines0[n];
    }

    double Value(int n) const { return values[n]; }

private:
    Oscillator& oscillator;
    Oscillator& partner;
    double splitRatio;
    double splitInverse;
    bool ready;
    PhaseSines sines;
    double phases[2][kAheadSamples];
    bool partnerOn[kAheadSamples];
    double sines0[kAheadSamples];
    double sines1[kAheadSamples];
    double values[kAheadSamples];
};

// A waveform as a template argument, so that a pair's per-sample choice of waveform is made
// once per run; kRunWave reads the run's own (one the waveforms do not name).
constexpr int32_t kRunWave = -2;
constexpr int32_t kWaveCount = 6; // kWaveSine to kWaveNoise

// The oscillators and the filter through `count` begun samples from first on: sine pairs a
// lane per sample first, then sample by sample the other pairs as VoiceSample runs them, the
// mix and the filter, whose chain of dependent steps overlaps the oscillators' arithmetic.
template <int32_t W1, int32_t W2>
void FinishAhead(Voice& v, const VoiceRun<ScalarLane>& run, int first, int count,
                 SampleValues<ScalarLane>* s, double* out) {
    const VoiceInputs& in = run.in;
    if (count <= 0) return;
    const int32_t wave1 = W1 == kRunWave ? run.wave1 : W1;
    const int32_t wave2 = W2 == kRunWave ? run.wave2 : W2;
    SinePairAhead pair1(v.osc1, v.osc1Partner, v.osc1SplitRatio, v.osc1SplitInverse, wave1,
                        in.phaseSines);
    SinePairAhead pair2(v.osc2, v.osc2Partner, v.osc2SplitRatio, v.osc2SplitInverse, wave2,
                        in.phaseSines);
    if (pair1.Ready())
        pair1.Run(
            count, in.dt, [&](int n) { return in.mix[first + n] < 0.99; },
            [&](int n) { return s[n].f1; }, [&](int n) { return s[n].osc1SplitMix; });
    if (pair2.Ready())
        pair2.Run(
            count, in.dt, [&](int n) { return in.osc2Heard[first + n]; },
            [&](int n) { return s[n].f2; }, [&](int n) { return s[n].osc2SplitMix; });
    // The outputs go to a local array first: a store through `out` could change the voice, as
    // far as the compiler knows, and would send the filter's state through memory every sample.
    // The oscillators and the filter are kept in locals for the same reason.
    double y[kAheadSamples];
    Filter filter = v.filter;
    Oscillator osc1 = v.osc1, osc1Partner = v.osc1Partner;
    Oscillator osc2 = v.osc2, osc2Partner = v.osc2Partner;
    const double split1[] = {v.osc1SplitRatio, v.osc1SplitInverse};
    const double split2[] = {v.osc2SplitRatio, v.osc2SplitInverse};
    // On and mixed in fully, with the shared coefficients, the filter stays so through the run
    // and filters every begun sample: its output is then (1 - 1) x + 1 low, which is 0 x + low.
    // That loop is a copy of its own, which the general filter's code does not crowd.
    auto loop = [&](auto fullyOn) __attribute__((always_inline)) {
        for (int n = 0; n < count; ++n) {
            SampleValues<ScalarLane>& values = s[n];
            const double x = MixPairs<ScalarLane>(
                in, first + n, values,
                [&] {
                    return pair1.Ready()
                               ? pair1.Value(n)
                               : Pair<ScalarLane>(osc1, osc1Partner, wave1, values.f1, split1[0],
                                                  split1[1], values.osc1SplitMix, in.dt, true);
                },
                [&] {
                    return pair2.Ready()
                               ? pair2.Value(n)
                               : Pair<ScalarLane>(osc2, osc2Partner, wave2, values.f2, split2[0],
                                                  split2[1], values.osc2SplitMix, in.dt, true);
                });
            if constexpr (decltype(fullyOn)::value) {
                const FilterCoefficients<ScalarLane> c{in.filterG[first + n],
                                                       in.filterD[first + n]};
                y[n] = 0.0 * x + StepFilter<ScalarLane>(filter, c, x, true);
            } else {
                y[n] = FilterOutput<ScalarLane>(filter, run, first + n, values, x);
            }
        }
    };
    if (in.filterG != nullptr && in.filter.enabled && !in.filterAtRest && filter.mix == 1.0)
        loop(std::true_type{});
    else
        loop(std::false_type{});
    std::copy(y, y + count, out + first);
    v.filter = filter;
    v.osc1 = osc1;
    v.osc1Partner = osc1Partner;
    v.osc2 = osc2;
    v.osc2Partner = osc2Partner;
}

using Finisher = void (*)(Voice&, const VoiceRun<ScalarLane>&, int, int, SampleValues<ScalarLane>*,
                          double*);
using FinisherRow = std::array<Finisher, kWaveCount>;

template <int32_t W1, int32_t... W2>
constexpr FinisherRow MakeFinisherRow(std::integer_sequence<int32_t, W2...>) {
    return {FinishAhead<W1, W2>...};
}
template <int32_t... W1>
constexpr std::array<FinisherRow, kWaveCount> MakeFinishers(std::integer_sequence<int32_t, W1...>) {
    return {MakeFinisherRow<W1>(std::make_integer_sequence<int32_t, kWaveCount>{})...};
}
// FinishAhead for each pair of waveforms, by oscillator 1's and then oscillator 2's.
constexpr std::array<FinisherRow, kWaveCount> kFinishers =
    MakeFinishers(std::make_integer_sequence<int32_t, kWaveCount>{});

Finisher FinisherOf(const VoiceRun<ScalarLane>& run) {
    auto named = [](int32_t w) { return w >= 0 && w < kWaveCount; };
    if (!named(run.wave1) || !named(run.wave2)) return FinishAhead<kRunWave, kRunWave>;
    return kFinishers[static_cast<size_t>(run.wave1)][static_cast<size_t>(run.wave2)];
}

// Renders from `first` on, a stretch of begun samples at a time, and returns the sample where it
// stopped: the run's end, or a sample whose beginning needs the filter's state. The stretches
// are the voice's own steps in another order: the envelopes and pitches, then FM, then the
// oscillators, then the filter, each touching state the others do not. A begun sample's
// oscillators always run (its volume output is not 0), so their sum is the filter's input.
int RenderAhead(Voice& v, const VoiceRun<ScalarLane>& run, HeldEnvelopes held, int first, int end,
                double* out) {
    SampleValues<ScalarLane> s[kAheadSamples];
    const Finisher finish = FinisherOf(run);
    while (first < end) {
        const int wanted = std::min(kAheadSamples, end - first);
        const int count = BeginAhead(v, run, held, first, first + wanted, s);
        if (run.in.fmOn) ModulateAhead(v, run, first, count, s);
        finish(v, run, first, count, s, out);
        first += count;
        if (count < wanted) break;
    }
    return first;
}

// Whether the envelope's step leaves it as it is, to the bit: in its decay, that holds for every
// later step with the same settings, and off it holds until a note starts.
bool Holds(const Envelope& e, const EnvelopeSettings& s, double dt) {
    if (e.stage == kStageOff) return true;
    if (e.stage != kStageDecay) return false;
    Envelope next = e;
    Advance<ScalarLane>(next, s, dt, true);
    return ScalarLane::AsBits(next.value) == ScalarLane::AsBits(e.value);
}
} // namespace

// One voice through a run: the per-sample set-up of the voice loop is paid once per run. Where
// the lanes can compute sines, the samples are begun ahead so that FM's and the sine pairs' take
// a lane per sample; the modulator never fades, and the filter's mix decides nothing a
// beginning computes while the filter is on or at rest.
void RenderVoiceRun(Voice& voice, const VoiceInputs& in, int first, int end, double* out) {
    const VoiceRun<ScalarLane> run{in, voice.osc1.waveform, voice.osc2.waveform,
                                   voice.OscillatorsKeepState()};
    const HeldEnvelopes held{Holds(voice.volumeEnvelope, in.volumeEnvelope, in.dt),
                             Holds(voice.modulationEnvelope, in.modulationEnvelope, in.dt),
                             Holds(voice.vibratoEnvelope, in.vibratoEnvelope, in.dt)};
    const bool ahead = in.modulationFactors != nullptr && !voice.modulator.crossfading &&
                       (in.filter.enabled || in.filterAtRest);
    if (ahead) first = RenderAhead(voice, run, held, first, end, out);
    for (int i = first; i < end; ++i)
        out[i] = VoiceSample<ScalarLane>(voice, run, i, held);
}
