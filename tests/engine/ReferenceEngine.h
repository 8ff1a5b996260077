// A plain, unoptimised transcription of the engine's formulas, the yardstick for the real one.
#pragma once

#include "MidiMessage.h"
#include "ParamId.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Everything here is written term by term as the formulas read (pow, fmod, repeated phase
// subtraction), with its own copy of the drift generator. Renders must match SynthEngine.
class ReferenceEngine {
public:
    // x, y, z: the drift generator's state words at the moment the comparison starts.
    ReferenceEngine(uint32_t x, uint32_t y, uint32_t z);

    double params[kParamSlots] = {};

    void SetSampleRate(double sampleRate) { dt = 1.0 / sampleRate; }
    void QueueMidi(const MidiMessage& message);
    void ApplyParamChange(int index, double value, double minimum, double maximum);
    void RenderBlock(double* const* outputs, int frameCount, double cutoffTarget);

private:
    struct Osc {
        int32_t previousWaveform = 7;
        int32_t waveform = 0;
        bool crossfading = false;
        double crossfadeAmount = 1.0;
        double phase = 0.0;
        double increment = 0.0;
        double integrator = 0.0;
        double noise = 19.19191919191919;
        double Next(double frequency, double dt);
        double Evaluate(int32_t w);
        double Correction(double t) const;
    };
    struct Env {
        int32_t stage = 3;
        double value = 0.0;
        void Advance(double a, double d, double s, double r, double dt);
    };
    struct RefVoice {
        Osc fm, o1, o1p, o2, o2p;
        Env volume, modulation, vibrato;
        double band = 0.0, low = 0.0;
        int32_t note = 69;
        double target = 440.0, current = 440.0, bend = 1.0, velocity = 0.0;
        double ratio1 = 1.0, split1 = 1.0, inverse1 = 1.0, splitMix1 = 0.0;
        double ratio2 = 1.0, split2 = 1.0, inverse2 = 1.0, splitMix2 = 0.0;
        double filterMix = 0.0;
    };

    void StartNote(RefVoice& v);
    double Render(RefVoice& v, double vibratoValue, double drift);
    void Handle(const MidiMessage& m);
    void ReleaseVoice(RefVoice& v);

    std::vector<MidiMessage> queue;
    size_t front = 0;
    std::vector<int32_t> held;
    double dt = 0.0;
    double gain = 0.0; // follows slot 37 at once until the first sample
    bool rendered = false;
    Osc vibratoOsc;
    double driftVelocity = 0.0, driftPosition = 0.0;
    RefVoice voices[8];
    uint32_t x, y, z;
};
