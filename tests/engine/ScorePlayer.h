// The performances the render tests play: notes and parameter moves at given seconds, delivered
// block by block as a host would.
#pragma once

#include "DefaultParams.h"
#include "EngineDriver.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

struct Event {
    double second;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

// Notes, releases, a pitch-bend sweep and parameter moves spread over ten seconds.
inline const Event kScore[] = {
    {0.00, 0x90, 48, 100}, {0.00, 0x90, 55, 90},  {0.30, 0x90, 60, 70},   {0.50, 0xE0, 0, 80},
    {0.70, 0x90, 64, 127}, {1.00, 0x80, 55, 0},   {1.20, 0xE0, 0, 20},    {1.50, 0x90, 67, 40},
    {2.00, 0x90, 71, 60},  {2.10, 0x90, 74, 64},  {2.20, 0x90, 77, 64},   {2.30, 0x90, 79, 90},
    {2.40, 0x90, 83, 100}, {3.00, 0xE0, 0, 64},   {3.50, 0x80, 48, 0},    {4.00, 0x90, 36, 127},
    {5.00, 0xB0, 123, 0},  {5.50, 0x90, 62, 110}, {6.00, 0xE0, 127, 127}, {7.00, 0x80, 62, 0},
    {7.20, 0x90, 65, 80},  {8.50, 0x90, 69, 30},  {9.00, 0x80, 65, 0},    {9.20, 0x80, 69, 0},
};

// A chord held for five seconds, released, then a second chord that overlaps its tails.
inline const Event kChordScore[] = {
    {0.00, 0x90, 36, 100}, {0.00, 0x90, 43, 100}, {0.00, 0x90, 48, 100}, {0.00, 0x90, 52, 100},
    {0.00, 0x90, 55, 100}, {0.00, 0x90, 59, 100}, {0.00, 0x90, 64, 100}, {0.00, 0x90, 71, 100},
    {5.00, 0x80, 36, 0},   {5.00, 0x80, 43, 0},   {5.00, 0x80, 48, 0},   {5.00, 0x80, 52, 0},
    {5.00, 0x80, 55, 0},   {5.00, 0x80, 59, 0},   {5.00, 0x80, 64, 0},   {5.00, 0x80, 71, 0},
    {6.00, 0x90, 40, 80},  {6.00, 0x90, 47, 90},  {6.00, 0x90, 62, 127}, {8.00, 0x80, 47, 0},
};

struct ParamMove {
    double second;
    int index;
    double value;
};

template <class Engine> struct Player {
    Engine& engine;
    const Event* score;
    size_t scoreSize;
    double cutoff = 8000.0;
    double rate = 44100.0;

    void Block(long first, int frames, const ParamMove* moves, size_t moveCount) {
        for (size_t i = 0; i < moveCount; ++i) {
            const long at = static_cast<long>(moves[i].second * rate);
            if (at >= first && at < first + frames) {
                SetParam(engine, moves[i].index, moves[i].value);
                if (moves[i].index == 13) cutoff = moves[i].value;
            }
        }
        for (size_t i = 0; i < scoreSize; ++i) {
            const Event& e = score[i];
            const long at = static_cast<long>(e.second * rate);
            if (at >= first && at < first + frames)
                SendMidi(engine, e.status, e.data1, e.data2, static_cast<int32_t>(at - first));
        }
    }
};

// What is played: the notes, and the cutoff "Filter cutoff" starts at.
struct Score {
    const Event* events;
    size_t size;
    double cutoff;
};

inline const Score kMixedScore{kScore, std::size(kScore), 8000.0};

inline const ParamMove kPolyMoves[] = {
    {4.5, kOscMix, 0.5}, {6.5, kOsc1Split, -0.02}, {8.0, kOsc1Waveform, 3}};

// Every waveform, crossfades, FM mode 1, mono and legato modes and a moving cutoff.
inline const ParamMove kWaveMoves[] = {
    {0.0, kFmMode, 1},
    {0.0, kFmCoarse, 12},
    {0.0, kVolToFm, 5},
    {0.0, kFilterEnabled, 1},
    {0.0, kFilterResonance, 0.7},
    {0.0, kOscMix, 0.6},
    {0.0, kOsc1Waveform, 1},
    {0.0, kOsc2Waveform, 4},
    {0.0, kOsc2Split, 0.02},
    {0.0, kVibratoAmount, 0.08},
    {0.0, kVibratoDelay, 990},
    {0.0, kFilterCutoff, 1500},
    {1.0, kOsc1Waveform, 5},
    {1.5, kOsc2Waveform, 0},
    {2.2, kVoiceMode, 1},
    {2.5, kOsc1Waveform, 3},
    {3.0, kFilterCutoff, 600},
    {3.3, kOsc2Waveform, 1},
    {4.0, kVoiceMode, 2},
    {4.4, kFmMode, 2},
    {5.1, kOsc1Waveform, 7},
    {5.2, kOsc1Waveform, 1},
    {6.0, kOsc2Waveform, 5},
    {6.5, kFilterKeyTracking, -1},
    {7.0, kFilterCutoff, 6000},
    {7.5, kGlideSpeed, 800},
    {8.0, kFilterEnabled, 0},
    {8.7, kFilterEnabled, 1},
    {9.0, kOsc1Split, -0.025},
    {9.5, kOsc1Waveform, 4},
};
