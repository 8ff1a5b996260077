// Attack, decay, sustain and release timing of the envelope.
#include "Envelope.h"
#include "ScalarSteps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kDt = 1.0 / 44100.0;

// Counts the steps up to and including the one that changes the stage. The cap of 10000000
// samples, about 227 seconds at this rate, ends the loop if the stage is never left. The envelope
// is changed in place, so callers can check its final value and stage.
int SamplesUntilStageLeaves(Envelope& env, int32_t stage, double a, double d, double s, double r) {
    int samples = 0;
    while (env.stage == stage && samples < 10000000) {
        AdvanceEnvelope(env, a, d, s, r, kDt);
        ++samples;
    }
    return samples;
}

TEST(Envelope, AttackReachesOneAfterLn11OverRate) {
    for (double rate : {1000.0, 10.0, 0.5}) {
        Envelope env;
        env.stage = kStageAttack;
        const int samples = SamplesUntilStageLeaves(env, kStageAttack, rate, 1.0, 0.5, 1.0);
        // ln 11 is about 2.398, so rate 10 takes 0.24 s or about 10575 samples, and rate 1000 only
        // about 106. The 1.5 % margin is under two samples there, and the added 1 allows for
        // counting in whole samples.
        const double expected = std::log(11.0) / rate / kDt;
        EXPECT_NEAR(samples, expected, expected * 0.015 + 1)
            << "attack at rate " << rate << " takes about ln 11 / rate seconds";
        EXPECT_EQ(env.value, 1.0) << "the attack ends exactly at 1";
        EXPECT_EQ(env.stage, kStageDecay) << "the attack hands over to the decay";
    }
}

TEST(Envelope, ReleaseReachesZeroAfterLnOfLevelRatio) {
    for (double rate : {1000.0, 0.5}) {
        Envelope env;
        env.stage = kStageRelease;
        env.value = 1.0;
        const int samples = SamplesUntilStageLeaves(env, kStageRelease, 1.0, 1.0, 1.0, rate);
        // The ratio 1.1 / 0.1 is that of an exponential curve aimed 0.1 below zero: it is 1.1 from
        // its target at level 1 and 0.1 from it at level 0. This is the same factor of 11 as in
        // the attack.
        const double expected = std::log(1.1 / 0.1) / rate / kDt;
        EXPECT_NEAR(samples, expected, expected * 0.015 + 1)
            << "release from 1 at rate " << rate << " takes about ln 11 / rate seconds";
        EXPECT_EQ(env.value, 0.0) << "the release ends exactly at 0";
        EXPECT_EQ(env.stage, kStageOff) << "the release hands over to off";
    }
}

TEST(Envelope, SustainLevelsHoldInTheDecayStage) {
    Envelope zero;
    zero.stage = kStageAttack;
    Envelope one;
    one.stage = kStageAttack;
    for (int i = 0; i < 44100; ++i) {
        // The attack at rate 1000 is over after about 106 of the 44100 samples, which leaves
        // nearly a full second for the decay. At rate 50 an exponential falls by about e^-50 in
        // that time, far below the 1e-9 tested at the end.
        AdvanceEnvelope(zero, 1000.0, 50.0, 0.0, 1.0, kDt);
        AdvanceEnvelope(one, 1000.0, 50.0, 1.0, 1.0, kDt);
        // The value is still rising during the attack, so the check applies from the first decay
        // sample on.
        if (one.stage == kStageDecay) {
            ASSERT_EQ(one.value, 1.0) << "sustain 1 holds exactly 1";
        }
    }
    EXPECT_EQ(zero.stage, kStageDecay) << "sustain 0 never leaves the decay stage by itself";
    EXPECT_LT(zero.value, 1e-9) << "sustain 0 decays toward 0";
}

TEST(Envelope, ZeroTimeStepMovesNothing) {
    for (int32_t stage : {kStageAttack, kStageDecay, kStageRelease, kStageOff}) {
        Envelope env;
        env.stage = stage;
        // A level of 0.5 lies away from both ends, so a stage change here could not be put down to
        // the level already being at a limit.
        env.value = 0.5;
        AdvanceEnvelope(env, 1000.0, 1000.0, 0.0, 1000.0, 0.0);
        EXPECT_EQ(env.value, 0.5) << "dt 0 leaves the value of stage " << stage;
        EXPECT_EQ(env.stage, stage) << "dt 0 leaves stage " << stage;
    }
}

TEST(Envelope, ReleaseOfAnOffEnvelopeStaysAtZero) {
    Envelope env;
    // Leaves the value as constructed, so the test also depends on a new envelope starting at 0.
    env.stage = kStageRelease;
    AdvanceEnvelope(env, 1.0, 1.0, 1.0, 1000.0, kDt);
    EXPECT_EQ(env.value, 0.0) << "one release step from 0 clamps back to 0";
    EXPECT_EQ(env.stage, kStageOff) << "and the envelope is off again";
}

TEST(Envelope, OutputScalesWithVelocitySensitivity) {
    // The arguments are velocity value, sensitivity and envelope value. At sensitivity 0 the
    // velocity must drop out exactly, while the full-sensitivity case below allows a few units of
    // rounding.
    EXPECT_EQ(EnvelopeOutput<ScalarLane>(0.42, 0.0, 0.8), 0.8) << "sensitivity 0 gives the value";
    EXPECT_DOUBLE_EQ(EnvelopeOutput<ScalarLane>(0.42, 1.0, 1.0), 0.42)
        << "sensitivity 1 peaks at the velocity value";
}
} // namespace
