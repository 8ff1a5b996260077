// Construction, parameter translation and the per-sample render loop of the engine.
#include "SynthEngine.h"

#include "EngineMath.h"

#include <algorithm>
#include <cmath>

SynthEngine::SynthEngine()
    : paramValues{}, voices{Voice(paramValues), Voice(paramValues), Voice(paramValues),
                            Voice(paramValues), Voice(paramValues), Voice(paramValues),
                            Voice(paramValues), Voice(paramValues)},
      driftWords{} {}

SynthEngine::~SynthEngine() = default;

void SynthEngine::SetSampleRate(double sampleRate) {
    dt = 1.0 / sampleRate;
}

void SynthEngine::QueueMidi(const MidiMessage& message) {
    midiQueue.Add(message);
}

void SynthEngine::ApplyParamChange(int index, double value, double minimum, double maximum) {
    if (index < 0 || index >= kParamCount) return;
    StoreParamValue(index, value, minimum, maximum);
    PushParamToVoices(index);
}

void SynthEngine::StoreParamValue(int index, double value, double minimum, double maximum) {
    switch (index) {
    case 8: // the render loop glides slot 8 toward this target
        paramValues[kMixTargetSlot] = minimum + maximum - value;
        break;
    case 13: // the render loop smooths slot 13 toward the parameter itself
        break;
    case 16: // times are stored mirrored and used as rates per second
    case 17:
    case 19:
    case 21:
    case 22:
    case 24:
    case 28:
    case 36:
        paramValues[index] = minimum + maximum - value;
        break;
    case 34: { // square law gives finer control of small vibrato-to-cutoff amounts
        const double scaled = value * 0.000125;
        const double amount = 8000.0 * (scaled * scaled);
        paramValues[index] = value < 0.0 ? -amount : amount;
        break;
    }
    default:
        paramValues[index] = value;
        break;
    }
}

void SynthEngine::PushParamToVoices(int index) {
    const double* p = paramValues;
    for (int k = 0; k < kVoiceCount; ++k) {
        Voice& voice = voices[k];
        switch (index) {
        case 0:
            voice.osc1.StartCrossfade(IntegerPart(p[0]));
            voice.osc1Partner.StartCrossfade(IntegerPart(p[0]));
            break;
        case 1:
        case 2:
            voice.osc1Ratio = PitchRatio(p[2] + p[1]);
            break;
        case 3:
            voice.osc1SplitRatio = p[3] + 1.0;
            voice.osc1SplitInverse = 1.0 / (p[3] + 1.0);
            break;
        case 4:
            voice.osc2.StartCrossfade(IntegerPart(p[4]));
            voice.osc2Partner.StartCrossfade(IntegerPart(p[4]));
            break;
        case 5:
        case 6:
            voice.osc2Ratio = PitchRatio(p[6] + p[5]);
            break;
        case 7:
            voice.osc2SplitRatio = p[7] + 1.0;
            voice.osc2SplitInverse = 1.0 / (p[7] + 1.0);
            break;
        case 35: // voice 0 keeps playing: it is the voice of the mono and legato modes
            if (k > 0) voice.Release();
            break;
        default:
            break;
        }
    }
}

void SynthEngine::RenderBlock(double* const* outputs, int frameCount, double cutoffTarget) {
    if (outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) return;
    // The shared drift generator is drawn in runs of words rather than per sample, so its
    // spinlock is taken a few times per block. One engine alone sees the same words.
    for (int start = 0; start < frameCount; start += kDriftBatch) {
        const int count = std::min(kDriftBatch, frameCount - start);
        DriftGenerator::Draw(driftWords, count);
        for (int i = 0; i < count; ++i) {
            const int s = start + i;
            ProcessQueuedMidi(s);
            const double y = RenderSample(driftWords[i], cutoffTarget);
            outputs[1][s] = y;
            outputs[0][s] = y;
        }
    }
}

double SynthEngine::RenderSample(uint32_t driftWord, double cutoffTarget) {
    double* p = paramValues;
    p[8] += (p[kMixTargetSlot] - p[8]) * kSmoothingRate * dt;
    p[13] += (cutoffTarget - p[13]) * kSmoothingRate * dt;
    const double v = vibrato.Next(p[27], dt);
    const double d = NextDrift(driftWord);
    double sum = 0.0;
    for (Voice& voice : voices)
        sum += voice.Render(dt, v, d);
    return p[37] * sum;
}

// A random walk with a leak: velocity integrates noise, position integrates velocity, and the
// sine keeps the drift within +-0.001 however far the position wanders.
double SynthEngine::NextDrift(uint32_t word) {
    const double r = static_cast<double>(word) * (2.0 / 4294967295.0) - 1.0;
    driftVelocity = driftVelocity + r * 10000.0 * dt;
    driftVelocity = driftVelocity - 2.0 * driftVelocity * dt;
    driftPosition += driftVelocity * dt;
    return std::sin(driftPosition) * 0.001;
}
