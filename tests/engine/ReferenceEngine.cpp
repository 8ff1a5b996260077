// The reference transcription of the oscillator, envelope, filter, voice, note logic and loop.
#include "ReferenceEngine.h"

#include <algorithm>
#include <cmath>

namespace {
// Computes the synthesizer's sound one sample at a time in plain double arithmetic. RenderBlock
// hands due messages from the sorted queue to Handle, glides mix, cutoff and gain, advances the
// vibrato and drift that the voices share, and sums what Render returns for each voice. Handle
// picks a voice by voice mode and calls StartNote or ReleaseVoice, which set the envelope stages
// that Render then follows: 0 attack, 1 decay, 2 release, 3 off. ApplyParamChange fills params and
// the ratios cached in the voices, so parameter changes must go through it.
const double kPiRef = 3.14159265358979323846;
}

ReferenceEngine::ReferenceEngine(uint32_t x0, uint32_t y0, uint32_t z0) : x(x0), y(y0), z(z0) {}

double ReferenceEngine::Osc::Correction(double t) const {
    const double d = increment;
    if (t < d) {
        const double u = t / d;
        return 2 * u - u * u - 1;
    }
    if (t > 1 - d) {
        const double u = (t - 1) / d;
        return u * u + 2 * u + 1;
    }
    return 0.0;
}

double ReferenceEngine::Osc::Evaluate(int32_t w) {
    const double t = phase;
    const double d = increment;
    if (w == 0) return std::sin(2 * kPiRef * t);
    if (w == 2) return 1 - 2 * t + Correction(t);
    if (w == 3 || w == 1) {
        const double s = t < 0.5 ? 1.0 : -1.0;
        const double q = s + Correction(t) - Correction(std::fmod(t + 0.5, 1.0));
        if (w == 3) return q;
        // Summing the square gives a triangle. The small leak, d per sample, lets an offset fade
        // over a few cycles, and for small d the level settles at a peak near 0.245, which the
        // factor 5 brings to about 1.22.
        integrator = q * d + integrator * (1 - d);
        return 5 * integrator;
    }
    if (w == 4) {
        const double s = t < 0.75 ? 1.0 : -1.0;
        return s + Correction(t) - Correction(std::fmod(t + 0.25, 1.0));
    }
    if (w == 5) {
        // The fraction of (noise + 19) squared serves as both the output and the next seed: 0.5
        // gives 380.25, so 0.25 is kept and -0.25 comes out.
        double v = noise + 19;
        v = v * v;
        v = v - std::trunc(v);
        noise = v;
        return v - 0.5;
    }
    return 0.0;
}

double ReferenceEngine::Osc::Next(double frequency, double dt) {
    increment = frequency * dt;
    phase += increment;
    while (phase > 1.0)
        phase -= 1.0;
    if (crossfading) {
        crossfadeAmount += 100 * dt;
        if (crossfadeAmount >= 1.0) {
            crossfadeAmount = 1.0;
            crossfading = false;
        }
        const double a = Evaluate(waveform) * crossfadeAmount;
        return a + Evaluate(previousWaveform) * (1 - crossfadeAmount);
    }
    return Evaluate(waveform);
}

// Attack aims at 1.1 and release at -0.1, so the exponential curves actually reach 1 and 0; a full
// attack takes about ln(11) / a seconds. Decay closes in on s and stays in stage 1 until another
// method changes the stage.
void ReferenceEngine::Env::Advance(double a, double d, double s, double r, double dt) {
    if (stage == 0) {
        value += (1.1 - value) * a * dt;
        if (value >= 1.0) {
            value = 1.0;
            stage = 1;
        }
    } else if (stage == 1) {
        value += (s - value) * d * dt;
    } else if (stage == 2) {
        value -= (value + 0.1) * r * dt;
        if (value <= 0.0) {
            value = 0.0;
            stage = 3;
        }
    }
}

void ReferenceEngine::QueueMidi(const MidiMessage& message) {
    size_t i = queue.size();
    // The strict comparison puts a message after those with the same offset, which keeps arrival
    // order. Stopping at front keeps it behind messages already handled.
    while (i > front && message.offset < queue[i - 1].offset)
        --i;
    queue.insert(queue.begin() + static_cast<long>(i), message);
}

void ReferenceEngine::ApplyParamChange(int i, double v, double lo, double hi) {
    if (i == 8) {
        params[kMixTargetSlot] = lo + hi - v;
    } else if (i == 13) {
    } else if (i == 16 || i == 17 || i == 19 || i == 21 || i == 22 || i == 24 || i == 28 ||
               i == 36) {
        // Mirrors the value within its range: 0.25 in a range of 0 to 1 becomes 0.75.
        params[i] = lo + hi - v;
    } else if (i == 34) {
        // A square curve that keeps the sign: 4000 gives 8000 * 0.25 = 2000, and -4000 gives
        // -2000.
        params[kVibratoToCutoff] = 8000 * ((v * 0.000125) * (v * 0.000125)) * (v < 0 ? -1 : 1);
    } else {
        params[i] = v;
    }
    // Before the first frame is rendered the gain jumps to the volume, so playback does not fade
    // in from the old gain.
    if (i == kMasterVolume && !rendered) gain = v;
    for (int k = 0; k < 8; ++k) {
        RefVoice& vc = voices[k];
        Osc* pair[2] = {nullptr, nullptr};
        if (i == 0) pair[0] = &vc.o1, pair[1] = &vc.o1p;
        if (i == 4) pair[0] = &vc.o2, pair[1] = &vc.o2p;
        for (Osc* o : pair) {
            if (o == nullptr) continue;
            o->previousWaveform = o->waveform;
            o->waveform = static_cast<int32_t>(params[i]);
            o->crossfading = true;
            o->crossfadeAmount = 0.0;
        }
        if (i == 1 || i == 2) vc.ratio1 = std::pow(1.0595, params[kOsc1Fine] + params[kOsc1Coarse]);
        if (i == 5 || i == 6) vc.ratio2 = std::pow(1.0595, params[kOsc2Fine] + params[kOsc2Coarse]);
        if (i == 3) vc.split1 = params[kOsc1Split] + 1, vc.inverse1 = 1 / (params[kOsc1Split] + 1);
        if (i == 7) vc.split2 = params[kOsc2Split] + 1, vc.inverse2 = 1 / (params[kOsc2Split] + 1);
        if (i == 35 && k > 0) ReleaseVoice(vc);
    }
}

void ReferenceEngine::ReleaseVoice(RefVoice& v) {
    v.volume.stage = 2;
    v.modulation.stage = 2;
    v.vibrato.stage = 2;
}

// Set the voice's velocity before the call, since the loudness test reads it. A silent voice
// restarts its phases, mixes and envelopes from scratch; a sounding one keeps them and attacks
// from its present level, because a reset would click.
void ReferenceEngine::StartNote(RefVoice& v) {
    const double loudness = ((v.velocity - 1) * params[kVolVelocity] + 1) * v.volume.value;
    if (loudness == 0) {
        Osc* all[5] = {&v.fm, &v.o1, &v.o1p, &v.o2, &v.o2p};
        for (Osc* o : all) {
            o->phase = 0.0;
            o->crossfading = false;
            o->crossfadeAmount = 1.0;
        }
        if (params[kOsc1Split] < 0) v.o1p.phase = 0.33;
        if (params[kOsc2Split] < 0) v.o2p.phase = 0.33;
        v.volume.value = v.modulation.value = v.vibrato.value = 0.0;
        v.splitMix1 = params[kOsc1Split] != 0 ? 1.0 : 0.0;
        v.splitMix2 = params[kOsc2Split] != 0 ? 1.0 : 0.0;
        v.filterMix = params[kFilterEnabled] != 0 ? 1.0 : 0.0;
    }
    v.volume.stage = v.modulation.stage = v.vibrato.stage = 0;
}

double ReferenceEngine::Render(RefVoice& v, double vib, double drift) {
    const double* p = params;
    v.volume.Advance(p[kVolAttack], p[kVolDecay], p[kVolSustain], p[kVolRelease], dt);
    v.modulation.Advance(p[kModAttack], p[kModDecay], p[kModSustain], p[kModRelease], dt);
    v.vibrato.Advance(p[kVibratoDelay], 0.5, 1.0, 0.5, dt);
    const double volOut = ((v.velocity - 1) * p[kVolVelocity] + 1) * v.volume.value;
    const double modOut = ((v.velocity - 1) * p[kModVelocity] + 1) * v.modulation.value;
    // The envelopes have already moved, but glide, mixes and oscillators stand still for a silent
    // voice. The test on low lets the filter ring out after the envelope reaches 0.
    if (volOut == 0 && v.low == 0) return 0.0;
    v.current += (v.target - v.current) * p[kGlideSpeed] * dt;
    const double vibOut = v.vibrato.value * vib;
    const double t1 = (p[kOsc1Split] != 0 && v.o1p.waveform != 5) ? 1.0 : 0.0;
    v.splitMix1 += (t1 - v.splitMix1) * 100 * dt;
    const double t2 = (p[kOsc2Split] != 0 && v.o2p.waveform != 5) ? 1.0 : 0.0;
    v.splitMix2 += (t2 - v.splitMix2) * 100 * dt;
    const double base = v.current * v.bend * (1 + drift);
    double f1 = v.ratio1 * base;
    if (p[kVibratoAmount] < 0) f1 = f1 * (1 + std::fabs(p[kVibratoAmount]) * vibOut);
    double f2 = v.ratio2 * base * (1 + std::fabs(p[kVibratoAmount]) * vibOut);
    const int fmMode = static_cast<int>(p[kFmMode]);
    if (fmMode == 1 || fmMode == 2) {
        const double depth = p[kFmFine] + p[kFmCoarse] + p[kVolToFm] * volOut +
                             p[kModToFm] * modOut + p[kVibratoToFm] * vibOut;
        const double m = v.fm.Next(f1, dt);
        const double k = std::pow(1.0595, m * depth);
        if (fmMode == 1) f1 = f1 * k;
        if (fmMode == 2) f2 = f2 * k;
    }
    const double w = p[kOscMix];
    double o = 0.0;
    // Square-root gains keep the power even across the mix, 0.707 each at 0.5. Close to either end
    // the unheard oscillator is skipped and its phase stops.
    if (w < 0.99) {
        double a = v.o1.Next(f1 * v.split1, dt);
        if (v.splitMix1 > 0.01) a += v.splitMix1 * v.o1p.Next(f1 * v.inverse1, dt);
        o = std::sqrt(1 - w) * a;
    }
    if (w > 0.01) {
        double b = v.o2.Next(f2 * v.split2, dt);
        if (v.splitMix2 > 0.01) b += v.splitMix2 * v.o2p.Next(f2 * v.inverse2, dt);
        o = std::sqrt(w) * b + o;
    }
    const double xIn = volOut * o;
    v.filterMix += ((p[kFilterEnabled] != 0 ? 1.0 : 0.0) - v.filterMix) * 100 * dt;
    if (v.filterMix <= 0.01) return xIn;
    const double fc = p[kFilterCutoff] * (1 + drift) + p[kVolToCutoff] * volOut +
                      p[kModToCutoff] * modOut + p[kVibratoToCutoff] * vibOut +
                      p[kFilterKeyTracking] * (v.current * v.bend);
    // g reaches its ceiling of 1 when fc is a sixth of the sample rate, 7350 Hz at 44100. The
    // resonance limit 1 - g^5 has then fallen to 0, so damping is full at high cutoffs.
    double g = 2 * std::sin(kPiRef * fc * dt);
    g = std::min(std::max(g, 0.01), 1.0);
    const double q = std::min(1 - std::pow(g, 5), p[kFilterResonance]);
    const double d = 1 - q;
    // high uses the last sample's band and low, while low uses the new band, so the order of these
    // steps matters.
    const double high = xIn - (d * v.band + v.low);
    v.band = g * high + v.band;
    const double raw = g * v.band + v.low;
    const double s = raw * 0.1;
    // Soft limiting inside the loop: a raw value of 1 passes as 0.997, 10 becomes 7.81, and low
    // cannot go beyond about 9.45.
    v.low = 10 * s / (0.28 * (s * s) + 1);
    return (1 - v.filterMix) * xIn + v.filterMix * v.low;
}

void ReferenceEngine::Handle(const MidiMessage& m) {
    int kind = (m.status / 16 >= 8 && m.status / 16 <= 14) ? m.status / 16 : 0;
    const int note = m.data1;
    const double velocity = std::pow(m.data2 * 0.0078125, 1.25);
    if (kind == 9 && velocity == 0) kind = 8;
    const int mode = static_cast<int>(params[kVoiceMode]);
    auto freq = [](int n) { return 440 * std::pow(1.0595, n - 69); };
    if (kind == 8) {
        held.erase(std::remove(held.begin(), held.end(), note), held.end());
        if (mode == 0) {
            for (RefVoice& v : voices)
                if (v.note == note) ReleaseVoice(v);
        } else if (held.empty()) {
            ReleaseVoice(voices[0]);
        } else {
            voices[0].note = held.back();
            voices[0].target = freq(held.back());
        }
    } else if (kind == 9) {
        if (mode == 0) {
            auto isFree = [](const RefVoice& v) { return v.volume.stage >= 2; };
            auto loud = [&](const RefVoice& v) {
                return ((v.velocity - 1) * params[kVolVelocity] + 1) * v.volume.value;
            };
            int best = 0;
            for (int k = 1; k < 8; ++k) {
                // A released or finished voice beats a busy one; between equals the strictly
                // quieter wins, so a tie stays with the lower index.
                if (isFree(voices[k]) == isFree(voices[best])) {
                    if (loud(voices[k]) < loud(voices[best])) best = k;
                } else if (isFree(voices[k])) {
                    best = k;
                }
            }
            RefVoice& v = voices[best];
            v.note = note;
            v.target = v.current = freq(note);
            v.velocity = velocity;
            StartNote(v);
        } else if (mode == 1) {
            voices[0].note = note;
            // current is left alone, so the pitch glides from the previous note.
            voices[0].target = freq(note);
            voices[0].velocity = velocity;
            StartNote(voices[0]);
        } else {
            voices[0].note = note;
            voices[0].target = freq(note);
            // This must be tested before the new key is added below, or a first note would not
            // start.
            if (held.empty()) {
                voices[0].velocity = velocity;
                voices[0].current = voices[0].target;
                StartNote(voices[0]);
            }
        }
        held.push_back(note);
    } else if (kind == 14) {
        const double b = (m.data2 * 128 + m.data1 - 8192) / 8192.0;
        for (RefVoice& v : voices)
            v.bend = std::pow(1.0595, 2 * b);
    } else if (kind == 11 && m.data1 == 123) {
        for (RefVoice& v : voices)
            ReleaseVoice(v);
    }
}

void ReferenceEngine::RenderBlock(double* const* outputs, int frameCount, double cutoffTarget) {
    rendered = rendered || frameCount > 0;
    for (int s = 0; s < frameCount; ++s) {
        // At the block's last sample every queued message is due, however late its offset.
        while (front < queue.size() && (queue[front].offset <= s || s == frameCount - 1))
            Handle(queue[front++]);
        params[kOscMix] += (params[kMixTargetSlot] - params[kOscMix]) * 100 * dt;
        params[kFilterCutoff] += (cutoffTarget - params[kFilterCutoff]) * 100 * dt;
        gain += (params[kMasterVolume] - gain) * 100 * dt;
        const double vib = vibratoOsc.Next(params[kVibratoFrequency], dt);
        uint32_t t = x ^ (x << 16);
        t ^= t >> 5;
        t ^= t << 1;
        x = y;
        y = z;
        z = t ^ x ^ y;
        const double r = z * (2.0 / 4294967295.0) - 1.0;
        // A random push, a friction of 2 per second and the sine make a slow wander that stays
        // within 0.1 percent of the pitch.
        driftVelocity = driftVelocity + r * 10000 * dt;
        driftVelocity = driftVelocity - 2 * driftVelocity * dt;
        driftPosition += driftVelocity * dt;
        const double drift = std::sin(driftPosition) * 0.001;
        double sum = 0.0;
        for (RefVoice& v : voices)
            sum += Render(v, vib, drift);
        outputs[1][s] = outputs[0][s] = gain * sum;
    }
}
