// Every step of the voice kernel, voice by voice and in vector lanes, on the same random inputs:
// each lane must give the scalar result to the bit, so a divergence names its step.
#include "ParamId.h"
#include "ScalarLane.h"
#include "TwinRunners.h"
#include "VoiceLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "TwinUnits.h"

namespace {
// How a step's input is drawn: a real in [low, high] (sometimes an edge value instead), a mask
// (0 or 1) or an envelope stage (0 to 3).
struct Input {
    // The bounds matter for kReal only; Draw ignores them for masks and stages. They do not limit
    // the edge values, which may lie far outside.
    double low;
    double high;
    enum Kind { kReal, kMask, kStage } kind = kReal;
    bool shared = false; // a setting the lanes share: every lane gets lane 0's
};
// For settings that the lane code takes once for all voices, such as rates and the sample time.
// Lanes with different values there would ask for something the scalar runs cannot be compared
// with.
constexpr Input Shared(double low, double high) {
    return {low, high, Input::kReal, true};
}
constexpr Input kMaskInput{0, 1, Input::kMask};
constexpr Input kStageInput{0, 3, Input::kStage};

// `inputs` stands in the order the runner reads its arguments, and `outputs` is how many results
// it writes per lane. The test's scalar buffer holds 8, so a unit with more outputs needs a larger
// one there.
struct TwinUnit {
    const char* name;
    std::vector<Input> inputs;
    int outputs;
};

// Phases reach below 0 and above 1, so that values outside a single cycle are drawn as well as
// those within it.
const Input kPhase{-0.5, 1.5}, kIncrement{-0.1, 1.2}, kState{-1.5, 1.5};
const std::vector<Input> kOscillator{kPhase, kIncrement, kState, {0, 1}, kMaskInput};
// The amount near its ends too: a fade's last sample reaches 1 in some lanes only.
const std::vector<Input> kCrossfading{kPhase,     kIncrement,  kState,
                                      {0, 1},     {-3e4, 3e4}, Shared(0, 0.001),
                                      kMaskInput, {0.9, 1},    kMaskInput};

// In the order of kTwinUnits (TwinUnits.h).
const TwinUnit kTwinUnitNames[kTwinUnitCount] = {
    {"RoundToNearest", {{-1e6, 1e6}}, 2},
    {"Estrin8", {{-3, 3}}, 1},
    {"ExpSeries", {{-0.4, 0.4}}, 1},
    {"Exp", {{-800, 800}}, 1},
    {"SinSmall", {{-1, 1}}, 1},
    {"QuadrantSine", {{-8, 8}, {-0.8, 0.8}}, 1},
    {"Sine", {{-1e6, 1e6}}, 1},
    {"SinTwoPi", {{-0.5, 1.5}}, 1},
    {"Smooth", {{-2, 2}, {-2, 2}, Shared(0, 1000), Shared(0, 0.01), kMaskInput}, 1},
    {"AdvancePhase",
     {kPhase, kIncrement, kState, {0, 1}, {-3e5, 3e5}, Shared(0, 0.001), kMaskInput},
     5},
    {"Correction", {kPhase, kIncrement}, 1},
    {"WrapUnit", {{-1, 3}}, 1},
    {"Pulse", {kPhase, kIncrement}, 1},
    {"Wave sine", kOscillator, 5},
    {"Wave triangle", kOscillator, 5},
    {"Wave saw", kOscillator, 5},
    {"Wave square", kOscillator, 5},
    {"Wave pulse", kOscillator, 5},
    {"Wave noise", kOscillator, 5},
    {"Wave none", kOscillator, 5},
    {"Next triangle",
     {kPhase, kIncrement, kState, {0, 1}, {-3e4, 3e4}, Shared(0, 0.001), kMaskInput},
     5},
    {"Next crossfading noise to triangle", kCrossfading, 7},
    {"Next crossfading triangle to triangle", kCrossfading, 7},
    {"Next crossfading sine to square", kCrossfading, 7},
    {"Envelope Advance",
     {kStageInput,
      {-0.2, 1.2},
      Shared(0, 1000),
      Shared(0, 1000),
      Shared(0, 1),
      Shared(0, 1000),
      Shared(0, 0.01),
      kMaskInput},
     2},
    {"EnvelopeOutput", {{0, 1}, Shared(0, 1), {0, 1}}, 1},
    {"FlushSubnormal", {{-1e-300, 1e-300}, kMaskInput}, 1},
    {"Coefficient", {{-4, 4}}, 1},
    {"PrepareFilter",
     {{0, 1},
      {-9000, 9000},
      {0, 1},
      {0, 1},
      {-1, 1},
      {20, 9000},
      {0, 1, Input::kMask, true},
      Shared(0, 1),
      Shared(-1, 1),
      Shared(-8000, 8000),
      Shared(-8000, 8000),
      Shared(-8000, 8000),
      Shared(0, 0.001),
      kMaskInput},
     4},
    {"RunFilter", {{-5, 5}, {-10, 10}, {0, 1}, {0.01, 1}, {0, 1}, {-3, 3}, kMaskInput}, 3},
};

// Mostly uniform, sometimes an edge of the ranges the steps treat specially.
double Draw(const Input& input, std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (input.kind == Input::kMask) return unit(random) < 0.7 ? 1.0 : 0.0;
    // A unit value of 0.6 gives 2.4 and so stage 2; the four stages are equally likely.
    if (input.kind == Input::kStage) return std::floor(unit(random) * 4.0);
    static const double kEdges[] = {0.0,   -0.0, 1.0,    -1.0, 0.5,  0.25, 0.75,  2.0,      1e-310,
                                    700.0, 0.34, 0.0049, 0.52, 0.53, 2.6,  -3.14, 800000.0, 1e300};
    // About one real in ten is an edge, whatever the input's own range: each of the 18 values
    // comes up in roughly 0.6 percent of draws. Lanes and scalar code must therefore agree even on
    // arguments such as 1e300 or the subnormal 1e-310.
    if (unit(random) < 0.1) return kEdges[random() % std::size(kEdges)];
    return input.low + (input.high - input.low) * unit(random);
}

// Equal bits, or both NaN (a NaN's payload is not part of any result).
bool Same(double a, double b) {
    // Comparing bytes tells 0.0 from -0.0, which == would call equal, and lets no rounding
    // difference through.
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Two lanes are taken unconditionally. The wider runners are added only where LaneRenderersOfWidth
// gives a group renderer, and that is checked before they are asked for.
std::vector<TwinRunners> LaneRunners() {
    std::vector<TwinRunners> runners{TwoLaneTwins()};
    if (LaneRenderersOfWidth(4).group != nullptr) runners.push_back(FourLaneTwins());
    if (LaneRenderersOfWidth(8).group != nullptr) runners.push_back(EightLaneTwins());
    return runners;
}

// Draws a batch of inputs, runs a step once over all lanes, then feeds each lane's inputs alone to
// the scalar version of the same step and compares every output. The message names the step and
// the width, so a failure points at one function.
TEST(KernelTwins, EveryStepInLanesGivesTheScalarResult) {
    const std::vector<TwinRunners> lanes = LaneRunners();
    const TwinRunners scalar = MakeTwinRunners<ScalarLane>();
    // The fixed seed repeats the same inputs on every run. The generator runs on from one width
    // and unit to the next, so adding a unit or changing a draw shifts all that follow.
    std::mt19937_64 random(20261224);
    for (const TwinRunners& runners : lanes) {
        const size_t w = static_cast<size_t>(runners.width);
        for (int u = 0; u < kTwinUnitCount; ++u) {
            const TwinUnit& unit = kTwinUnitNames[u];
            const size_t inputs = unit.inputs.size();
            const size_t outputs = static_cast<size_t>(unit.outputs);
            std::vector<double> in(inputs * w), out(outputs * w), one(inputs), expected(8);
            int differing = 0;
            for (int trial = 0; trial < 4000; ++trial) {
                // Values are stored input by input with the lanes side by side: with 4 lanes,
                // input 2 of lane 3 is in[11]. Lane 0 is drawn first, so a shared input can copy
                // it into the others.
                for (size_t k = 0; k < inputs; ++k)
                    for (size_t j = 0; j < w; ++j)
                        in[k * w + j] = unit.inputs[k].shared && j > 0
                                            ? in[k * w]
                                            : Draw(unit.inputs[k], random);
                runners.units[u](in.data(), out.data());
                for (size_t j = 0; j < w; ++j) {
                    // Gathers this lane's inputs from their strided places into the dense order
                    // the scalar runner, with its single lane, expects.
                    for (size_t k = 0; k < inputs; ++k)
                        one[k] = in[k * w + j];
                    scalar.units[u](one.data(), expected.data());
                    for (size_t k = 0; k < outputs; ++k)
                        differing += !Same(out[k * w + j], expected[k]);
                }
            }
            EXPECT_EQ(differing, 0)
                << unit.name << " in " << w << " lanes: every output identical to the scalar one";
        }
    }
}
// A voice's state, field by field.
std::vector<double> StateOf(const Voice& v) {
    // Gives 42 numbers: 2 for each of 3 envelopes, 6 for each of 5 oscillators and 6 of the voice
    // itself. The tests see a difference in state only through this list, so a field that the
    // kernel starts to write has to be added here. Waveforms are not in it.
    std::vector<double> fields;
    for (const Envelope* e : {&v.volumeEnvelope, &v.modulationEnvelope, &v.vibratoEnvelope})
        fields.insert(fields.end(), {double(e->stage), e->value});
    for (const Oscillator* o : {&v.modulator, &v.osc1, &v.osc1Partner, &v.osc2, &v.osc2Partner})
        fields.insert(fields.end(), {o->phase, o->phaseIncrement, o->integrator, o->noiseState,
                                     o->crossfadeAmount, double(o->crossfading)});
    fields.insert(fields.end(), {v.filter.band, v.filter.low, v.filter.mix, v.currentFrequency,
                                 v.osc1SplitMix, v.osc2SplitMix});
    return fields;
}

// A voice anywhere in its life: any stage and level, pitch, split levels and filter state, and
// its oscillators fading from `previous1` and `previous2` or not, some on their last sample.
Voice RandomVoice(const double* params, int32_t wave1, int32_t wave2, int32_t previous1,
                  int32_t previous2, std::mt19937_64& random) {
    auto real = [&](double low, double high) {
        return low + (high - low) * std::uniform_real_distribution<double>(0.0, 1.0)(random);
    };
    Voice v(params);
    for (Envelope* e : {&v.volumeEnvelope, &v.modulationEnvelope, &v.vibratoEnvelope}) {
        e->stage = static_cast<int32_t>(random() % 4);
        // A stage that is off has level 0 in about half the cases and any level otherwise. The
        // other stages always get a random level, up to a little over 1.
        e->value = e->stage == kStageOff && random() % 2 ? 0.0 : real(0.0, 1.05);
    }
    for (Oscillator* o : {&v.modulator, &v.osc1, &v.osc1Partner, &v.osc2, &v.osc2Partner}) {
        o->phase = real(0.0, 1.0);
        o->phaseIncrement = real(0.0, 0.2);
        o->integrator = real(-1.0, 1.0);
        o->noiseState = real(0.0, 1.0);
    }
    // A pair shares its waveform, and callers pass the same waves for every voice of a group, so
    // the lanes of one call differ in state but not in wave.
    v.osc1.waveform = v.osc1Partner.waveform = wave1;
    v.osc2.waveform = v.osc2Partner.waveform = wave2;
    for (Oscillator* o : {&v.osc1, &v.osc1Partner, &v.osc2, &v.osc2Partner}) {
        // Each of the four oscillators decides on its own, so some lanes fade while others do not.
        // The modulator is left out and never fades here.
        if (random() % 2) continue;
        o->previousWaveform = o == &v.osc1 || o == &v.osc1Partner ? previous1 : previous2;
        o->crossfading = true;
        // Half of the fades start in their last hundredth, so that some reach 1 on the next sample
        // while their neighbours go on.
        o->crossfadeAmount = random() % 2 ? real(0.99, 1.0) : real(0.0, 1.0);
    }
    v.filter = {real(-2.0, 2.0), random() % 4 ? real(-3.0, 3.0) : 0.0, real(0.0, 1.0)};
    v.targetFrequency = real(20.0, 5000.0);
    // In half the cases the voice is already at its target, so both a gliding and a settled pitch
    // are covered.
    v.currentFrequency = random() % 2 ? v.targetFrequency : real(20.0, 5000.0);
    // About two semitones down to two up.
    v.pitchBend = real(0.89, 1.12);
    v.velocity = real(0.0, 1.0);
    v.osc1Ratio = real(0.25, 4.0);
    v.osc2Ratio = real(0.25, 4.0);
    v.osc1SplitRatio = real(0.975, 1.025);
    // Derived from the ratio, not drawn, so the two stay reciprocal as a pair.
    v.osc1SplitInverse = 1.0 / v.osc1SplitRatio;
    v.osc2SplitRatio = real(0.975, 1.025);
    v.osc2SplitInverse = 1.0 / v.osc2SplitRatio;
    // A third of the voices have the exact end values, 1 here and 0 below, and the rest lie
    // somewhere in between.
    v.osc1SplitMix = random() % 3 ? real(0.0, 1.0) : 1.0;
    v.osc2SplitMix = random() % 3 ? real(0.0, 0.02) : 0.0;
    return v;
}

// The per-sample values and the block's settings of a run of samples, drawn at random: now and
// then the filter's cutoff amounts at 0 and its coefficients the shared ones.
struct RandomRun {
    // These vectors own the samples that the pointers in `in` refer to, so a RandomRun has to
    // outlive every use of its `in`. Moving one keeps the pointers valid, because the heap buffers
    // move along; the unique_ptr rules out a copy, which would leave them pointing into the
    // original.
    std::vector<double> vibrato, driftFactor, mix, weight1, weight2, cutoff, filterG, filterD;
    // A plain array, because std::vector<bool> packs its bits and has no bool pointer to give.
    std::unique_ptr<bool[]> osc2Heard;
    VoiceInputs in{};
};

RandomRun MakeRandomRun(int samples, std::mt19937_64& random) {
    auto real = [&](double low, double high) {
        return low + (high - low) * std::uniform_real_distribution<double>(0.0, 1.0)(random);
    };
    RandomRun r;
    VoiceInputs& in = r.in;
    // Mostly the usual sample time, otherwise anything up to a millisecond.
    in.dt = random() % 4 ? 1.0 / 44100.0 : real(0.0, 0.001);
    in.volumeEnvelope = {real(0.5, 1000), real(0.5, 1000), real(0, 1), real(0.5, 1000), real(0, 1)};
    in.modulationEnvelope = {real(0.5, 1000), real(0.5, 1000), real(0, 1), real(0.5, 1000),
                             real(0, 1)};
    // Only the first value is drawn; the others are fixed.
    in.vibratoEnvelope = {real(0.1, 1000), 0.5, 1.0, 0.5, 0.0};
    in.filter = {random() % 2 == 0, real(0, 1),        real(-1, 1),
                 real(-8000, 8000), real(-8000, 8000), real(-8000, 8000)};
    const bool sharedCutoff = random() % 2 == 0;
    // With key tracking and all three envelope amounts at 0, nothing of a single voice moves the
    // cutoff. One set of coefficients per sample then fits all voices, which is what allows
    // filterG and filterD to be handed over below.
    if (sharedCutoff) {
        in.filter.keyTracking = 0.0;
        in.filter.volumeToCutoff = in.filter.modulationToCutoff = in.filter.vibratoToCutoff = 0.0;
    }
    in.glideRate = real(1, 1000);
    in.vibratoAmount = real(-0.1, 0.1);
    in.fmOffset = real(-25, 49);
    in.volumeToFm = real(-24, 24);
    in.modulationToFm = real(-24, 24);
    in.vibratoToFm = real(-24, 24);
    in.fmMode = static_cast<int32_t>(random() % 3);
    in.fmOn = in.fmMode != 0;
    in.split1 = random() % 2 == 0;
    in.split2 = random() % 2 == 0;
    in.splitsAtRest = random() % 4 == 0;
    in.filterAtRest = !in.filter.enabled && random() % 4 == 0;
    // A third of the runs start exactly at one end of the mix, and half keep it constant. A moving
    // mix is clamped: from 0.99 in steps of 0.005 it goes 0.99, 0.995, 1 and stays there.
    const double mixStart = random() % 3 ? real(0.0, 1.0) : double(random() % 2);
    const double mixStep = random() % 2 ? 0.0 : real(-0.01, 0.01);
    r.osc2Heard = std::make_unique<bool[]>(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const double mix = std::clamp(mixStart + i * mixStep, 0.0, 1.0);
        r.vibrato.push_back(real(-1.0, 1.0));
        r.driftFactor.push_back(real(0.999, 1.001));
        r.mix.push_back(mix);
        // Square roots keep the sum of the squared weights at 1: a mix of 0.25 gives about 0.866
        // and 0.5.
        r.weight1.push_back(std::sqrt(1.0 - mix));
        r.weight2.push_back(std::sqrt(mix));
        r.cutoff.push_back(real(20.0, 8000.0));
        r.osc2Heard[static_cast<size_t>(i)] = mix > 0.01;
        // Computed by the scalar step from the same cutoff, resonance and dt, so coefficients
        // handed over equal those a voice would work out itself, to the bit.
        const FilterCoefficients<ScalarLane> c =
            CutoffCoefficients<ScalarLane>(r.cutoff.back(), in.filter.resonance, in.dt);
        r.filterG.push_back(c.g);
        r.filterD.push_back(c.d);
    }
    // The pointers are taken only now, since a push_back may move a vector's buffer and leave an
    // earlier pointer dangling.
    in.vibrato = r.vibrato.data();
    in.driftFactor = r.driftFactor.data();
    in.weight1 = r.weight1.data();
    in.weight2 = r.weight2.data();
    in.mix = r.mix.data();
    in.cutoff = r.cutoff.data();
    in.osc2Heard = r.osc2Heard.get();
    // In the other cases the two pointers keep their initial value, and no shared coefficients are
    // offered.
    if (sharedCutoff && !in.filterAtRest) {
        in.filterG = r.filterG.data();
        in.filterD = r.filterD.data();
    }
    return r;
}

const int32_t kWaves[] = {kWaveSine,  kWaveTriangle, kWaveSaw, kWaveSquare,
                          kWavePulse, kWaveNoise,    kWaveNone};

// Runs a group of voices through one sample in lanes and each voice alone through the scalar
// kernel, from equal starting states. All of them read the same VoiceInputs. Both the sample and
// the state left behind are compared, since a wrong state would show in the sound only later.
TEST(KernelTwins, AVoiceSampleInLanesGivesEachVoicesScalarSample) {
    const std::vector<TwinRunners> lanes = LaneRunners();
    const TwinRunners scalar = MakeTwinRunners<ScalarLane>();
    std::mt19937_64 random(1224);
    // The voices are constructed from zeros; RandomVoice then overwrites the state it wants
    // varied.
    const double params[kParamSlots] = {};
    for (const TwinRunners& runners : lanes) {
        int differing = 0;
        for (int trial = 0; trial < 3000; ++trial) {
            const RandomRun r = MakeRandomRun(1, random);
            const VoiceInputs& in = r.in;
            const int32_t wave1 = kWaves[random() % std::size(kWaves)];
            const int32_t wave2 = kWaves[random() % std::size(kWaves)];
            const int32_t previous1 = kWaves[random() % std::size(kWaves)];
            const int32_t previous2 = kWaves[random() % std::size(kWaves)];
            std::vector<Voice> voices, alone;
            for (int j = 0; j < runners.width; ++j)
                voices.push_back(RandomVoice(params, wave1, wave2, previous1, previous2, random));
            // Copied before the lanes run, because both runners change the voices in place.
            alone = voices;
            // Room for the widest group, 8 lanes.
            double out[8], expected[1];
            runners.voice(voices.data(), in, out);
            for (size_t j = 0; j < voices.size(); ++j) {
                scalar.voice(&alone[j], in, expected);
                differing += !Same(out[j], expected[0]);
                const std::vector<double> a = StateOf(voices[j]), b = StateOf(alone[j]);
                for (size_t f = 0; f < a.size(); ++f)
                    differing += !Same(a[f], b[f]);
            }
        }
        EXPECT_EQ(differing, 0) << "voice sample in " << runners.width
                                << " lanes: every sample and state identical to the scalar one";
    }
}

// Unlike LaneRunners, this checks width 2 as well, and the tests using it loop over nothing if no
// width has a renderer.
std::vector<int> LaneWidths() {
    std::vector<int> widths;
    for (int width : {2, 4, 8})
        if (LaneRenderersOfWidth(width).group != nullptr) widths.push_back(width);
    return widths;
}

// The values all voices share and a lone voice's FM factors and sines, a lane per sample, against
// the scalar steps, over runs that start and end anywhere in a batch.
TEST(KernelTwins, SamplesInLanesGiveTheScalarValues) {
    std::mt19937_64 random(2027);
    auto real = [&](double low, double high) {
        return low + (high - low) * std::uniform_real_distribution<double>(0.0, 1.0)(random);
    };
    for (int width : LaneWidths()) {
        const LaneRenderers renderers = LaneRenderersOfWidth(width);
        int differing = 0;
        for (int trial = 0; trial < 300; ++trial) {
            constexpr size_t kLength = kRunLength;
            // The range is never empty and never passes the end: with a length of 100 and a first
            // of 90, `end` lies between 91 and 100.
            const size_t first = random() % kLength;
            const size_t end = first + 1 + random() % (kLength - first);
            const Input kPosition{-4, 4}, kPhaseInput{-0.5, 1.5}, kCutoff{-100, 9000};
            std::vector<double> positions(kLength), phases(kLength), depths(kLength);
            std::vector<double> cutoffs(kLength), drift(kLength), vibrato(kLength);
            std::vector<double> g(kLength), d(kLength), factors(kLength), sines(kLength);
            for (size_t i = 0; i < kLength; ++i) {
                positions[i] = Draw(kPosition, random);
                phases[i] = Draw(kPhaseInput, random);
                depths[i] = real(-3, 3);
                cutoffs[i] = Draw(kCutoff, random);
            }
            // sharedSines replaces the cutoffs in place by the drifted ones, so the expected
            // values need the inputs from before the call.
            const std::vector<double> smoothed = cutoffs;
            const double resonance = real(0, 1), dt = random() % 2 ? 1.0 / 48000.0 : real(0, 0.001);
            const SharedSines values{positions.data(), phases.data(),  cutoffs.data(),
                                     drift.data(),     vibrato.data(), g.data(),
                                     d.data(),         resonance,      dt};
            const int count = static_cast<int>(end - first);
            // This call takes indices into the full arrays, while the two below take pointers
            // already moved to `first` and a count. Mixing up the two forms would shift the
            // results by `first`.
            renderers.sharedSines(values, static_cast<int>(first), static_cast<int>(end));
            renderers.modulationFactors(&phases[first], &depths[first], &factors[first], count);
            renderers.phaseSines(&phases[first], &sines[first], count);
            for (size_t i = first; i < end; ++i) {
                // The drift is at most a thousandth either way: where the sine is 1 the factor is
                // 1.001, and a cutoff of 8000 becomes 8008.
                const double factor = 1.0 + Sine<ScalarLane>(positions[i]) * 0.001;
                const double cutoff = smoothed[i] * factor;
                const FilterCoefficients<ScalarLane> c =
                    CutoffCoefficients<ScalarLane>(cutoff, resonance, dt);
                const double sine = SinTwoPi<ScalarLane>(phases[i]);
                // Each negated comparison adds 0 or 1, so one sample can add up to 7.
                differing += !Same(drift[i], factor) + !Same(cutoffs[i], cutoff) +
                             !Same(vibrato[i], sine) + !Same(g[i], c.g) + !Same(d[i], c.d) +
                             !Same(factors[i], Exp<ScalarLane>(sine * depths[i])) +
                             !Same(sines[i], sine);
            }
        }
        EXPECT_EQ(differing, 0) << width
                                << " lanes: every sample's values identical to the scalar ones";
    }
}

// A lone voice begins its samples ahead where the lanes compute its sines: the run must give the
// samples and the state of its steps one sample at a time, also where a voice ends in the middle
// (some releases end within the run, some velocities silence a voice), where its envelopes hold
// their sustain and where its filter is fully on.
TEST(KernelTwins, AVoiceRunBegunAheadGivesTheSampleBySampleRun) {
    std::mt19937_64 random(1225);
    const double params[kParamSlots] = {};
    constexpr int kSamples = 150;
    for (int width : LaneWidths()) {
        const LaneRenderers renderers = LaneRenderersOfWidth(width);
        int differing = 0, ended = 0;
        for (int trial = 0; trial < 600; ++trial) {
            RandomRun r = MakeRandomRun(kSamples, random);
            if (random() % 2) r.in.filterAtRest = r.in.filter.enabled = true;
            const int32_t wave1 = kWaves[random() % std::size(kWaves)];
            // Sine comes up in 4 of 7 cases here, the half that forces it plus its share of the
            // other half, as sines are what the lanes compute ahead.
            const int32_t wave2 = random() % 2 ? kWaveSine : kWaves[random() % std::size(kWaves)];
            Voice ahead = RandomVoice(params, wave1, wave2, kWaveSaw, kWaveSine, random);
            if (random() % 2) ahead.velocity = 0.0;
            if (random() % 2) {
                // Decay at exactly the sustain level is an envelope that has arrived and holds.
                ahead.volumeEnvelope = {kStageDecay, r.in.volumeEnvelope.sustain};
                ahead.vibratoEnvelope = {kStageDecay, r.in.vibratoEnvelope.sustain};
                if (random() % 2)
                    ahead.modulationEnvelope = {kStageDecay, r.in.modulationEnvelope.sustain};
            }
            if (r.in.filter.enabled && random() % 2) ahead.filter.mix = 1.0;
            // Copied after the last change to the starting state, so both runs begin alike.
            Voice plain = ahead;
            VoiceInputs aheadInputs = r.in;
            // Only this copy of the inputs gets the lane functions; the plain run below reads
            // r.in, which is not given them.
            aheadInputs.modulationFactors = renderers.modulationFactors;
            aheadInputs.phaseSines = renderers.phaseSines;
            double a[kSamples], b[kSamples];
            RenderVoiceRun(ahead, aheadInputs, 0, kSamples, a);
            // Built from the voice before its first sample and then kept for the whole run, so the
            // waves and the answer of OscillatorsKeepState are those of the start.
            const VoiceRun<ScalarLane> steps{r.in, plain.osc1.waveform, plain.osc2.waveform,
                                             plain.OscillatorsKeepState()};
            // The order matters: each sample starts from the state the one before it left in
            // `plain`.
            for (int i = 0; i < kSamples; ++i)
                b[i] = VoiceSample<ScalarLane>(plain, steps, i);
            for (int i = 0; i < kSamples; ++i)
                differing += !Same(a[i], b[i]);
            const std::vector<double> sa = StateOf(ahead), sb = StateOf(plain);
            for (size_t f = 0; f < sa.size(); ++f)
                differing += !Same(sa[f], sb[f]);
            ended += plain.volumeEnvelope.stage == kStageOff;
        }
        EXPECT_GT(ended, 50) << "some voices end within their run";
        EXPECT_EQ(differing, 0) << width
                                << " lanes: every sample and state identical to the plain run";
    }
}
} // namespace
