// Four-stage envelope state (attack, decay to sustain, release, off) and its settings.
#pragma once

#include <cstdint>

constexpr int32_t kStageAttack = 0;
constexpr int32_t kStageDecay = 1;
constexpr int32_t kStageRelease = 2;
constexpr int32_t kStageOff = 3;

// The per-sample step (Advance) is in UnitSteps.h.
struct Envelope {
    int32_t stage = kStageOff;
    double value = 0.0;
};

// Rates per second and the sustain level of one envelope, and how far velocity scales it.
struct EnvelopeSettings {
    double attack;
    double decay;
    double sustain;
    double release;
    double sensitivity; // 0: the value itself; 1: velocity times the value
};
