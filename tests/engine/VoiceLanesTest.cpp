// Voices rendered side by side in vector lanes against the same performance voice by voice.
#include "DefaultParams.h"
#include "DriftGenerator.h"
#include "EngineDriver.h"
#include "ScorePlayer.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {
struct Performance {
    const char* name;
    std::function<void(SynthEngine&)> setUp;
    Score score;
    const ParamMove* moves;
    size_t moveCount;
    double rate;
    int blockFrames;
    double seconds;
};

// Every voice's state after the performance, field by field.
std::vector<double> VoiceStates(const SynthEngine& engine) {
    std::vector<double> fields;
    for (int k = 0; k < kVoiceCount; ++k) {
        const Voice& v = engine.VoiceAt(k);
        const Envelope* envelopes[] = {&v.volumeEnvelope, &v.modulationEnvelope,
                                       &v.vibratoEnvelope};
        for (const Envelope* e : envelopes)
            fields.insert(fields.end(), {double(e->stage), e->value});
        const Oscillator* oscillators[] = {&v.modulator, &v.osc1, &v.osc1Partner, &v.osc2,
                                           &v.osc2Partner};
        for (const Oscillator* o : oscillators)
            fields.insert(fields.end(), {o->phase, o->phaseIncrement, o->integrator, o->noiseState,
                                         o->crossfadeAmount, double(o->crossfading)});
        fields.insert(fields.end(), {v.filter.band, v.filter.low, v.filter.mix, v.currentFrequency,
                                     v.osc1SplitMix, v.osc2SplitMix});
    }
    return fields;
}

struct Played {
    std::vector<double> left;
    std::vector<double> states;
};

// The left channel of the whole performance and the voices' states at its end, from the drift
// state `start`.
Played Play(const Performance& p, int laneWidth, const DriftState& start) {
    DriftGenerator::Restore(start);
    SynthEngine engine;
    EXPECT_TRUE(engine.SetVoiceLanes(laneWidth));
    p.setUp(engine);
    engine.SetSampleRate(p.rate);
    Player<SynthEngine> player{engine, p.score.events, p.score.size, p.score.cutoff, p.rate};
    Played played;
    for (long first = 0; first < static_cast<long>(p.seconds * p.rate); first += p.blockFrames) {
        player.Block(first, p.blockFrames, p.moves, p.moveCount);
        const Rendered block = Render(engine, p.blockFrames, player.cutoff);
        played.left.insert(played.left.end(), block.left.begin(), block.left.end());
    }
    played.states = VoiceStates(engine);
    return played;
}

// How many values differ in their bits.
size_t Differing(const std::vector<double>& a, const std::vector<double>& b) {
    size_t differing = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        differing += std::memcmp(&a[i], &b[i], sizeof(double)) != 0;
    return differing;
}

// A few notes: groups with one sounding voice, with some at rest, and notes starting mid-run.
const Event kFewNotes[] = {
    {0.00, 0x90, 60, 100}, {0.13, 0x90, 64, 80},   {0.41, 0x90, 67, 60}, {0.90, 0x80, 64, 0},
    {1.20, 0x90, 72, 127}, {1.60, 0x80, 60, 0},    {1.61, 0x80, 67, 0},  {1.62, 0x80, 72, 0},
    {2.40, 0x90, 48, 90},  {2.45, 0xE0, 127, 127}, {2.90, 0x80, 48, 0},
};

// The extremes the lanes hand back to the scalar functions: increments beyond a cycle per
// sample, FM exponents past the series, cutoffs beyond the clamp, at a low sample rate.
const ParamMove kExtremeMoves[] = {
    {0.0, kFmMode, 1},          {0.0, kFmCoarse, 48},         {0.0, kModToFm, 24},
    {0.0, kVolToFm, 24},        {0.0, kFilterEnabled, 1},     {0.0, kFilterCutoff, 8000},
    {0.0, kVolToCutoff, 8000},  {0.0, kFilterKeyTracking, 1}, {0.0, kOsc1Waveform, 1},
    {0.0, kOsc2Waveform, 3},    {0.0, kOscMix, 0.5},          {0.0, kFilterResonance, 1},
    {1.0, kOsc1Waveform, 4},    {1.5, kOsc2Waveform, 0},      {2.0, kFmMode, 2},
    {2.5, kVolToCutoff, -8000}, {2.5, kFilterCutoff, 20},
};

// Settings no host can reach, which the engine still renders: split partners running backwards
// (negative phases for the sine and the pulse) and an FM depth whose exponent nears 705.
const ParamMove kBeyondRangeMoves[] = {
    {0.0, kOsc1Waveform, 0},   {0.0, kOsc2Waveform, 4}, {0.0, kOsc1Split, -1.5},
    {0.0, kOsc2Split, -1.7},   {0.0, kOscMix, 0.5},     {0.0, kFmMode, 1},
    {0.0, kFmCoarse, 12197.0}, {1.0, kFmCoarse, 0},     {1.5, kFmMode, 0},
};

// Switches flipped under a held chord, so that every voice of a group goes through the fades:
// the filter off (its mix decaying below the bypass level) and on, splits off and on, the mix
// through both ends, waveforms changing, the FM mode.
const ParamMove kToggleMoves[] = {
    {0.5, kFilterEnabled, 0}, {1.2, kFilterEnabled, 1}, {1.6, kOsc1Split, 0},
    {2.0, kOsc1Split, 0.01},  {2.2, kOsc2Split, 0},     {2.4, kOscMix, 0},
    {2.8, kOscMix, 1},        {3.2, kOscMix, 0.3},      {3.5, kOsc1Waveform, 3},
    {3.8, kOsc2Waveform, 1},  {4.2, kFmMode, 1},        {4.6, kFmMode, 0},
    {5.5, kFilterEnabled, 0}, {6.5, kOsc1Waveform, 4},  {7.0, kOsc2Waveform, 0},
    {7.5, kFilterEnabled, 1}, {8.0, kGlideSpeed, 900},  {8.1, kVoiceMode, 1},
};

// A note joining a group whose split levels have just begun to rise: its own starts full. Each
// note comes at the start of the block whose first sample the split moves at.
const Event kLateNote[] = {
    {0.00, 0x90, 60, 100},     {0.00, 0x90, 64, 100}, {0.00, 0x90, 67, 100},
    {0.998469, 0x90, 72, 100}, {1.80, 0x80, 64, 0},   {1.898243, 0x90, 76, 90},
};
const ParamMove kLateNoteMoves[] = {{0.5, kOsc1Split, 0},    {0.5, kOsc2Split, 0},
                                    {1.0, kOsc1Split, 0.02}, {1.0, kOsc2Split, -0.02},
                                    {1.5, kOsc1Split, 0},    {1.9, kOsc1Split, 0.01}};

// Noise in both pairs with both splits on, under a chord: the lanes carry each voice's noise
// state, and the partners' levels fade out.
const ParamMove kNoiseMoves[] = {
    {0.0, kOsc1Waveform, 5},  {0.0, kOsc2Waveform, 5}, {0.0, kOsc1Split, 0.02},
    {0.0, kOsc2Split, -0.01}, {2.0, kOsc2Waveform, 2}, {3.0, kOsc1Split, 0},
};

// Waveforms flipped under sounding voices again and again, many times within a fade (10 ms),
// so that fades restart mid-way, and notes starting mid-fade (a note start ends its voice's
// fade): the lanes of a group fade by different amounts, some not at all.
const ParamMove kFlipMoves[] = {
    {0.100, kOsc1Waveform, 1}, {0.103, kOsc1Waveform, 5},  {0.108, kOsc2Waveform, 3},
    {0.125, kOsc1Waveform, 2}, {0.128, kOsc2Waveform, 4},  {0.131, kOsc1Waveform, 2},
    {0.200, kOsc1Waveform, 0}, {0.2035, kOsc2Waveform, 5}, {0.405, kOsc1Waveform, 3},
    {0.407, kOsc2Waveform, 1}, {0.409, kOsc1Waveform, 4},  {0.600, kOsc1Waveform, 1},
    {0.600, kOsc2Waveform, 1}, {0.604, kOsc1Waveform, 1},  {1.195, kOsc2Waveform, 2},
    {1.198, kOsc1Waveform, 5}, {1.203, kOsc1Waveform, 3},  {1.595, kOsc2Waveform, 0},
    {1.605, kOsc1Waveform, 0}, {1.615, kOsc2Waveform, 4},  {2.395, kOsc1Waveform, 1},
    {2.448, kOsc2Waveform, 3}, {2.452, kOsc1Waveform, 2},  {2.455, kOsc2Waveform, 5},
};

const Event kHighChord[] = {
    {0.00, 0x90, 127, 127}, {0.00, 0x90, 120, 100}, {0.00, 0x90, 100, 90}, {0.00, 0x90, 90, 64},
    {0.00, 0x90, 12, 30},   {0.50, 0xE0, 127, 127}, {1.70, 0xE0, 0, 0},    {2.80, 0xB0, 123, 0},
};

TEST(VoiceLanes, RenderEveryPerformanceExactlyAsVoiceByVoice) {
    std::vector<int> widths;
    for (int width : {2, 4, 8}) {
        SynthEngine probe;
        if (probe.SetVoiceLanes(width)) widths.push_back(width);
    }
    auto defaults = [](SynthEngine& e) { ApplyDefaults(e); };
    auto poly = [](SynthEngine& e) { ApplyDefaults(e), SetParam(e, kVoiceMode, 0); };
    auto heavy = [](SynthEngine& e) { ApplyHeavy(e); };
    auto program = [](const double* values) {
        return [values](SynthEngine& e) { ApplyProgram(e, values); };
    };
    const Score mixed = kMixedScore;
    const Score chord{kChordScore, std::size(kChordScore), 8000.0};
    const Score few{kFewNotes, std::size(kFewNotes), 8000.0};
    const Score high{kHighChord, std::size(kHighChord), 8000.0};
    const Score late{kLateNote, std::size(kLateNote), 8000.0};
    const Performance kPerformances[] = {
        {"defaults", poly, mixed, kPolyMoves, std::size(kPolyMoves), 44100.0, 256, 10.0},
        {"heavy", heavy, mixed, kPolyMoves, std::size(kPolyMoves), 44100.0, 1000, 10.0},
        {"waveforms and modes", defaults, mixed, kWaveMoves, std::size(kWaveMoves), 44100.0, 64,
         10.0},
        {"switches under a chord", heavy, chord, kToggleMoves, std::size(kToggleMoves), 44100.0,
         128, 9.0},
        {"a note joining rising splits", heavy, late, kLateNoteMoves, std::size(kLateNoteMoves),
         44100.0, 256, 2.5},
        {"noise under a chord", heavy, chord, kNoiseMoves, std::size(kNoiseMoves), 44100.0, 256,
         4.0},
        {"waveforms flipped under a chord", heavy, chord, kFlipMoves, std::size(kFlipMoves),
         44100.0, 64, 3.0},
        {"waveforms flipped as notes start", heavy, few, kFlipMoves, std::size(kFlipMoves), 48000.0,
         100, 3.0},
        {"waveforms flipped by defaults", poly, few, kFlipMoves, std::size(kFlipMoves), 44100.0,
         256, 3.0},
        {"Echo Chrome", program(kEchoChromeProgram), chord, nullptr, 0, 44100.0, 256, 9.0},
        {"Horn", program(kHornProgram), chord, nullptr, 0, 44100.0, 256, 9.0},
        {"Plng", program(kPlngProgram), chord, nullptr, 0, 44100.0, 97, 9.0},
        {"a few notes", heavy, few, kWaveMoves, std::size(kWaveMoves), 48000.0, 333, 3.5},
        {"extremes", poly, high, kExtremeMoves, std::size(kExtremeMoves), 1000.0, 32, 3.0},
        {"beyond the ranges", poly, few, kBeyondRangeMoves, std::size(kBeyondRangeMoves), 44100.0,
         256, 2.5},
    };
    const DriftState start = DriftGenerator::Snapshot();
    for (const Performance& p : kPerformances) {
        const Played single = Play(p, 0, start);
        double level = 0.0;
        for (double x : single.left)
            level = std::max(level, std::fabs(x));
        EXPECT_GT(level, 0.01) << p.name << ": the performance is heard";
        for (int width : widths) {
            const Played lanes = Play(p, width, start);
            ASSERT_EQ(lanes.left.size(), single.left.size());
            EXPECT_EQ(Differing(lanes.left, single.left), 0u)
                << p.name << ", " << width << " lanes: every sample identical to the bit";
            EXPECT_EQ(Differing(lanes.states, single.states), 0u)
                << p.name << ", " << width << " lanes: every voice ends in the identical state";
        }
    }
}
} // namespace
