// Long renders of the engine against the plain transcription of its formulas.
#include "DefaultParams.h"
#include "DriftGenerator.h"
#include "EngineDriver.h"
#include "ReferenceEngine.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {
constexpr double kRate = 44100.0;

struct Event {
    double second;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

// Notes, releases, a pitch-bend sweep and parameter moves spread over ten seconds.
const Event kScore[] = {
    {0.00, 0x90, 48, 100}, {0.00, 0x90, 55, 90},  {0.30, 0x90, 60, 70},   {0.50, 0xE0, 0, 80},
    {0.70, 0x90, 64, 127}, {1.00, 0x80, 55, 0},   {1.20, 0xE0, 0, 20},    {1.50, 0x90, 67, 40},
    {2.00, 0x90, 71, 60},  {2.10, 0x90, 74, 64},  {2.20, 0x90, 77, 64},   {2.30, 0x90, 79, 90},
    {2.40, 0x90, 83, 100}, {3.00, 0xE0, 0, 64},   {3.50, 0x80, 48, 0},    {4.00, 0x90, 36, 127},
    {5.00, 0xB0, 123, 0},  {5.50, 0x90, 62, 110}, {6.00, 0xE0, 127, 127}, {7.00, 0x80, 62, 0},
    {7.20, 0x90, 65, 80},  {8.50, 0x90, 69, 30},  {9.00, 0x80, 65, 0},    {9.20, 0x80, 69, 0},
};

struct ParamMove {
    double second;
    int index;
    double value;
};

template <class Engine> struct Player {
    Engine& engine;
    double cutoff = 8000.0;

    void Block(long first, int frames, const ParamMove* moves, size_t moveCount) {
        for (size_t i = 0; i < moveCount; ++i) {
            const long at = static_cast<long>(moves[i].second * kRate);
            if (at >= first && at < first + frames) {
                SetParam(engine, moves[i].index, moves[i].value);
                if (moves[i].index == 13) cutoff = moves[i].value;
            }
        }
        for (const Event& e : kScore) {
            const long at = static_cast<long>(e.second * kRate);
            if (at >= first && at < first + frames)
                SendMidi(engine, e.status, e.data1, e.data2, static_cast<int32_t>(at - first));
        }
    }
};

// Renders ten seconds in blocks of `frames` and returns the largest difference of any sample.
double MaxDifference(int frames, const std::function<void(SynthEngine&)>& setUp,
                     const std::function<void(ReferenceEngine&)>& setUpReference,
                     const ParamMove* moves, size_t moveCount) {
    SynthEngine engine;
    setUp(engine);
    engine.SetSampleRate(kRate);
    const DriftState s = DriftGenerator::Snapshot();
    ReferenceEngine reference(s.x, s.y, s.z);
    setUpReference(reference);
    reference.SetSampleRate(kRate);

    Player<SynthEngine> player{engine};
    Player<ReferenceEngine> referencePlayer{reference};
    double worst = 0.0;
    for (long first = 0; first < static_cast<long>(10 * kRate); first += frames) {
        player.Block(first, frames, moves, moveCount);
        referencePlayer.Block(first, frames, moves, moveCount);
        const Rendered a = Render(engine, frames, player.cutoff);
        const Rendered b = Render(reference, frames, referencePlayer.cutoff);
        for (int i = 0; i < frames; ++i) {
            if (!(std::fabs(a.left[i] - b.left[i]) <= worst))
                worst = std::fabs(a.left[i] - b.left[i]);
        }
    }
    return worst;
}

const ParamMove kPolyMoves[] = {{4.5, 8, 0.5}, {6.5, 3, -0.02}, {8.0, 0, 3}};

TEST(ReferenceRender, DefaultsMatchTheFormulas) {
    const double worst = MaxDifference(
        256, [](SynthEngine& e) { ApplyDefaults(e), SetParam(e, 35, 0); },
        [](ReferenceEngine& e) { ApplyDefaults(e), SetParam(e, 35, 0); }, kPolyMoves,
        std::size(kPolyMoves));
    std::printf("defaults: largest difference %.3g\n", worst);
    EXPECT_LE(worst, 1e-9) << "every sample agrees with the plain formulas";
}

TEST(ReferenceRender, HeavySettingsMatchTheFormulas) {
    const double worst = MaxDifference(
        1000, [](SynthEngine& e) { ApplyHeavy(e); }, [](ReferenceEngine& e) { ApplyHeavy(e); },
        kPolyMoves, std::size(kPolyMoves));
    std::printf("heavy: largest difference %.3g\n", worst);
    EXPECT_LE(worst, 1e-9) << "every sample agrees with the plain formulas";
}

// Every waveform, crossfades, FM mode 1, mono and legato modes and a moving cutoff.
const ParamMove kWaveMoves[] = {
    {0.0, 9, 1},    {0.0, 10, 12},   {0.0, 29, 5}, {0.0, 12, 1},     {0.0, 14, 0.7},
    {0.0, 8, 0.6},  {0.0, 0, 1},     {0.0, 4, 4},  {0.0, 7, 0.02},   {0.0, 26, 0.08},
    {0.0, 28, 990}, {0.0, 13, 1500}, {1.0, 0, 5},  {1.5, 4, 0},      {2.2, 35, 1},
    {2.5, 0, 3},    {3.0, 13, 600},  {3.3, 4, 1},  {4.0, 35, 2},     {4.4, 9, 2},
    {5.1, 0, 7},    {5.2, 0, 1},     {6.0, 4, 5},  {6.5, 15, -1},    {7.0, 13, 6000},
    {7.5, 36, 800}, {8.0, 12, 0},    {8.7, 12, 1}, {9.0, 3, -0.025}, {9.5, 0, 4},
};

TEST(ReferenceRender, WaveformsAndModesMatchTheFormulas) {
    const double worst = MaxDifference(
        64, [](SynthEngine& e) { ApplyDefaults(e); }, [](ReferenceEngine& e) { ApplyDefaults(e); },
        kWaveMoves, std::size(kWaveMoves));
    std::printf("waveforms and modes: largest difference %.3g\n", worst);
    EXPECT_LE(worst, 1e-9) << "every sample agrees with the plain formulas";
}
} // namespace
