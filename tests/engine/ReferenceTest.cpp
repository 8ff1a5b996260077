// Long renders of the engine against the plain transcription of its formulas.
#include "DefaultParams.h"
#include "DriftGenerator.h"
#include "EngineDriver.h"
#include "ReferenceEngine.h"
#include "ScorePlayer.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {
// Plays the same notes and parameter moves through SynthEngine and ReferenceEngine and compares
// their left channels. MaxDifference sets up both engines, starts them from one drift state and
// feeds them block by block through a Player each. The tests then require the worst difference
// over the whole render to stay within 1e-9, a tolerance that leaves room for rounding but not for
// a differing formula.
constexpr double kRate = 44100.0;

// Renders ten seconds in blocks of `frames` and returns the largest difference of any sample.
double MaxDifference(int frames, const std::function<void(SynthEngine&)>& setUp,
                     const std::function<void(ReferenceEngine&)>& setUpReference,
                     const ParamMove* moves, size_t moveCount, const Score& score = kMixedScore) {
    SynthEngine engine;
    setUp(engine);
    engine.SetSampleRate(kRate);
    // The reference must start from the generator state the engine is about to use. Anything that
    // stepped the generator between this snapshot and the first block would give the two renders
    // different drift.
    const DriftState s = DriftGenerator::Snapshot();
    ReferenceEngine reference(s.x, s.y, s.z);
    setUpReference(reference);
    reference.SetSampleRate(kRate);

    Player<SynthEngine> player{engine, score.events, score.size, score.cutoff};
    Player<ReferenceEngine> referencePlayer{reference, score.events, score.size, score.cutoff};
    double worst = 0.0;
    // Runs whole blocks only, so the last one may pass the ten-second mark: 256 frames take 1723
    // blocks, or 441088 samples.
    for (long first = 0; first < static_cast<long>(10 * kRate); first += frames) {
        player.Block(first, frames, moves, moveCount);
        referencePlayer.Block(first, frames, moves, moveCount);
        // The cutoff is read after Block, which may just have changed it through a parameter move.
        const Rendered a = Render(engine, frames, player.cutoff);
        const Rendered b = Render(reference, frames, referencePlayer.cutoff);
        for (size_t i = 0; i < a.left.size(); ++i) {
            if (!(std::fabs(a.left[i] - b.left[i]) <= worst))
                worst = std::fabs(a.left[i] - b.left[i]);
        }
    }
    return worst;
}

template <class Engine> void PolyDefaults(Engine& e) {
    ApplyDefaults(e);
    SetParam(e, kVoiceMode, 0);
}

TEST(ReferenceRender, SettingsMatchTheFormulas) {
    // Each row names its set-up twice because the template is instantiated once per engine type.
    // The block sizes differ so that events fall at different offsets within a block.
    const struct {
        const char* name;
        int frames;
        void (*setUp)(SynthEngine&);
        void (*setUpReference)(ReferenceEngine&);
        const ParamMove* moves;
        size_t moveCount;
    } kRenders[] = {
        {"defaults", 256, PolyDefaults<SynthEngine>, PolyDefaults<ReferenceEngine>, kPolyMoves,
         std::size(kPolyMoves)},
        {"heavy", 1000, ApplyHeavy<SynthEngine>, ApplyHeavy<ReferenceEngine>, kPolyMoves,
         std::size(kPolyMoves)},
        {"waveforms and modes", 64, ApplyDefaults<SynthEngine>, ApplyDefaults<ReferenceEngine>,
         kWaveMoves, std::size(kWaveMoves)},
    };
    for (const auto& r : kRenders) {
        const double worst =
            MaxDifference(r.frames, r.setUp, r.setUpReference, r.moves, r.moveCount);
        std::printf("%s: largest difference %.3g\n", r.name, worst);
        EXPECT_LE(worst, 1e-9) << r.name << ": every sample agrees with the plain formulas";
    }
}

// The costliest factory programs, each through a held chord, its release and a second chord.
TEST(ReferenceRender, HeavyFactoryProgramsMatchTheFormulas) {
    const struct {
        const char* name;
        const double* values;
    } kPrograms[] = {
        {"Echo Chrome", kEchoChromeProgram}, {"Horn", kHornProgram}, {"Plng", kPlngProgram}};
    for (const auto& program : kPrograms) {
        // The cutoff target reaches the engine with each render call, so the score has to carry
        // the program's own value; the default of 8000 would pull the filter away from it.
        const Score chord{kChordScore, std::size(kChordScore), program.values[kFilterCutoff]};
        const double worst = MaxDifference(
            256, [&](SynthEngine& e) { ApplyProgram(e, program.values); },
            [&](ReferenceEngine& e) { ApplyProgram(e, program.values); }, nullptr, 0, chord);
        std::printf("%s: largest difference %.3g\n", program.name, worst);
        EXPECT_LE(worst, 1e-9) << program.name << ": every sample agrees with the plain formulas";
    }
}
} // namespace
