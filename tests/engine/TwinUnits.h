// Every step of the voice kernel as a runner over plain arrays, for one lane type L: the twin
// test runs each one voice by voice and in vector lanes on the same inputs.
//
// Templates only, like the kernel: each vector width includes this inside its own target region.
#pragma once

#include "TwinRunners.h"
#include "VoiceSteps.h"

#include <cstring>

// Input k of lane j is in[k * L::kWidth + j]; outputs likewise.
template <class L> struct TwinIo {
    using Value = typename L::Value;
    static Value Get(const double* in, int k) {
        if constexpr (L::kWidth == 1) {
            return in[k];
        } else {
            Value v;
            for (int j = 0; j < L::kWidth; ++j)
                v[j] = in[k * L::kWidth + j];
            return v;
        }
    }
    static typename L::Mask GetMask(const double* in, int k) { return Get(in, k) != 0.0; }
    static typename L::Stage GetStage(const double* in, int k) {
        if constexpr (L::kWidth == 1) {
            return static_cast<int32_t>(in[k]);
        } else {
            typename L::Stage s;
            for (int j = 0; j < L::kWidth; ++j)
                s[j] = static_cast<int32_t>(in[k * L::kWidth + j]);
            return s;
        }
    }
    template <class T> static void Put(double* out, int k, T v) {
        for (int j = 0; j < L::kWidth; ++j) {
            if constexpr (L::kWidth == 1) {
                out[k] = static_cast<double>(v);
            } else {
                out[k * L::kWidth + j] = static_cast<double>(v[j]);
            }
        }
    }
    // A mask as 0 or 1 in every lane.
    static void PutMask(double* out, int k, typename L::Mask m) {
        Put(out, k, L::Select(m, L::Splat(1.0), L::Splat(0.0)));
    }
    static void PutBits(double* out, int k, typename L::Bits bits) {
        for (int j = 0; j < L::kWidth; ++j) {
            uint64_t b;
            if constexpr (L::kWidth == 1) {
                b = bits;
            } else {
                b = bits[j];
            }
            std::memcpy(&out[k * L::kWidth + j], &b, sizeof b);
        }
    }
};

template <class L> struct OscillatorOf {
    typename L::Value phase, phaseIncrement, integrator, noiseState;
    typename L::Value crossfadeAmount;
    typename L::Mask crossfading;
    int32_t previousWaveform;
};

// An oscillator at `phase` and `increment`, not fading, the rest 0.
template <class L>
OscillatorOf<L> MakeOscillator(typename L::Value phase, typename L::Value increment) {
    return {phase,         increment,           L::Splat(0.0), L::Splat(0.0),
            L::Splat(1.0), L::SplatMask(false), kWaveNone};
}

template <class L> OscillatorOf<L> GetOscillator(const double* in) {
    using Io = TwinIo<L>;
    OscillatorOf<L> o = MakeOscillator<L>(Io::Get(in, 0), Io::Get(in, 1));
    o.integrator = Io::Get(in, 2);
    o.noiseState = Io::Get(in, 3);
    return o;
}

template <class L> void PutOscillator(double* out, const OscillatorOf<L>& o) {
    using Io = TwinIo<L>;
    Io::Put(out, 1, o.phase);
    Io::Put(out, 2, o.phaseIncrement);
    Io::Put(out, 3, o.integrator);
    Io::Put(out, 4, o.noiseState);
}

// Inputs: phase, increment, integrator, noise state, on.
template <class L, int kWave> void WaveUnit(const double* in, double* out) {
    OscillatorOf<L> o = GetOscillator<L>(in);
    TwinIo<L>::Put(out, 0, Wave<L>(o, kWave, TwinIo<L>::GetMask(in, 4)));
    PutOscillator<L>(out, o);
}

// Inputs: phase, increment, integrator, noise state, frequency, dt, on (dt per lane: lane 0's).
template <class L, int kWave> void NextUnit(const double* in, double* out) {
    OscillatorOf<L> o = GetOscillator<L>(in);
    const double dt = in[5 * L::kWidth];
    TwinIo<L>::Put(out, 0, Next<L>(o, kWave, TwinIo<L>::Get(in, 4), dt, TwinIo<L>::GetMask(in, 6)));
    PutOscillator<L>(out, o);
}

// Inputs: phase, increment, integrator, noise state, frequency, dt (lane 0's), on, crossfade
// amount, crossfading; from waveform kPrevious (every lane's) to kWave.
template <class L, int kWave, int kPrevious>
void NextCrossfadingUnit(const double* in, double* out) {
    using Io = TwinIo<L>;
    OscillatorOf<L> o = GetOscillator<L>(in);
    o.crossfadeAmount = Io::Get(in, 7);
    o.crossfading = Io::GetMask(in, 8);
    o.previousWaveform = kPrevious;
    Io::Put(out, 0, Next<L>(o, kWave, Io::Get(in, 4), in[5 * L::kWidth], Io::GetMask(in, 6)));
    PutOscillator<L>(out, o);
    Io::Put(out, 5, o.crossfadeAmount);
    Io::PutMask(out, 6, o.crossfading);
}

template <class L> void RoundUnit(const double* in, double* out) {
    const NearestInteger<L> n = RoundToNearest<L>(TwinIo<L>::Get(in, 0));
    TwinIo<L>::Put(out, 0, n.value);
    TwinIo<L>::PutBits(out, 1, n.bits);
}

template <class L> void Estrin8Unit(const double* in, double* out) {
    TwinIo<L>::Put(out, 0, Estrin8(kCosSeries, TwinIo<L>::Get(in, 0)));
}

template <class L> void ExpSeriesUnit(const double* in, double* out) {
    TwinIo<L>::Put(out, 0, ExpSeries<L>(TwinIo<L>::Get(in, 0)));
}

template <class L> void ExpUnit(const double* in, double* out) {
    TwinIo<L>::Put(out, 0, Exp<L>(TwinIo<L>::Get(in, 0)));
}

template <class L> void SinSmallUnit(const double* in, double* out) {
    TwinIo<L>::Put(out, 0, SinSmall<L>(TwinIo<L>::Get(in, 0)));
}

// Inputs: the quadrant (a whole number), r.
template <class L> void QuadrantSineUnit(const double* in, double* out) {
    const NearestInteger<L> q = RoundToNearest<L>(TwinIo<L>::Get(in, 0));
    TwinIo<L>::Put(out, 0, QuadrantSine<L>(q.bits, TwinIo<L>::Get(in, 1)));
}

template <class L> void SineUnit(const double* in, double* out) {
    TwinIo<L>::Put(out, 0, Sine<L>(TwinIo<L>::Get(in, 0)));
}

template <class L> void SinTwoPiUnit(const double* in, double* out) {
    TwinIo<L>::Put(out, 0, SinTwoPi<L>(TwinIo<L>::Get(in, 0)));
}

// Inputs: value, target, rate (lane 0's), dt (lane 0's), on.
template <class L> void SmoothUnit(const double* in, double* out) {
    using Io = TwinIo<L>;
    Io::Put(out, 0,
            Smooth<L>(Io::Get(in, 0), Io::Get(in, 1), in[2 * L::kWidth], in[3 * L::kWidth],
                      Io::GetMask(in, 4)));
}

// Inputs: phase, increment, integrator, noise state, frequency, dt (lane 0's), on.
template <class L> void AdvancePhaseUnit(const double* in, double* out) {
    OscillatorOf<L> o = GetOscillator<L>(in);
    AdvancePhase<L>(o, TwinIo<L>::Get(in, 4), in[5 * L::kWidth], TwinIo<L>::GetMask(in, 6));
    TwinIo<L>::Put(out, 0, o.phase);
    PutOscillator<L>(out, o);
}

template <class L> void CorrectionUnit(const double* in, double* out) {
    TwinIo<L>::Put(out, 0, Correction<L>(TwinIo<L>::Get(in, 0), TwinIo<L>::Get(in, 1)));
}

template <class L> void WrapUnitUnit(const double* in, double* out) {
    TwinIo<L>::Put(out, 0, WrapUnit<L>(TwinIo<L>::Get(in, 0)));
}

// Inputs: phase, increment; the 75 % pulse.
template <class L> void PulseUnit(const double* in, double* out) {
    const OscillatorOf<L> o = MakeOscillator<L>(TwinIo<L>::Get(in, 0), TwinIo<L>::Get(in, 1));
    TwinIo<L>::Put(out, 0, Pulse<L>(o, 0.75));
}

template <class L> struct EnvelopeOf {
    typename L::Stage stage;
    typename L::Value value;
};

// Inputs: stage, value, attack, decay, sustain, release (lane 0's settings), dt (lane 0's), on.
template <class L> void AdvanceUnit(const double* in, double* out) {
    using Io = TwinIo<L>;
    const int w = L::kWidth;
    EnvelopeOf<L> e{Io::GetStage(in, 0), Io::Get(in, 1)};
    const EnvelopeSettings s{in[2 * w], in[3 * w], in[4 * w], in[5 * w], 0.0};
    Advance<L>(e, s, in[6 * w], Io::GetMask(in, 7));
    Io::Put(out, 0, e.stage);
    Io::Put(out, 1, e.value);
}

// Inputs: velocity value, sensitivity (lane 0's), envelope value.
template <class L> void EnvelopeOutputUnit(const double* in, double* out) {
    using Io = TwinIo<L>;
    Io::Put(out, 0, EnvelopeOutput<L>(Io::Get(in, 0), in[1 * L::kWidth], Io::Get(in, 2)));
}

template <class L> void FlushSubnormalUnit(const double* in, double* out) {
    typename L::Value v = TwinIo<L>::Get(in, 0);
    FlushSubnormal<L>(v, TwinIo<L>::GetMask(in, 1));
    TwinIo<L>::Put(out, 0, v);
}

template <class L> void CoefficientUnit(const double* in, double* out) {
    TwinIo<L>::Put(out, 0, Coefficient<L>(TwinIo<L>::Get(in, 0)));
}

template <class L> struct FilterOf { typename L::Value band, low, mix; };

// Inputs: mix, cutoff, volume, modulation and vibrato outputs, note frequency, then lane 0's
// enabled, resonance, key tracking, three cutoff amounts, dt, and the mask on.
template <class L> void PrepareFilterUnit(const double* in, double* out) {
    using Io = TwinIo<L>;
    const int w = L::kWidth;
    FilterOf<L> f{L::Splat(0.0), L::Splat(0.0), Io::Get(in, 0)};
    const FilterInputs<L> sources{Io::Get(in, 1), Io::Get(in, 2), Io::Get(in, 3), Io::Get(in, 4),
                                  Io::Get(in, 5)};
    const FilterSettings s{in[6 * w] != 0.0, in[7 * w],  in[8 * w],
                           in[9 * w],        in[10 * w], in[11 * w]};
    FilterCoefficients<L> c{L::Splat(0.0), L::Splat(0.0)};
    const typename L::Mask filtered =
        PrepareFilter<L>(f, sources, s, in[12 * w], Io::GetMask(in, 13), c);
    Io::PutMask(out, 0, filtered);
    Io::Put(out, 1, f.mix);
    Io::Put(out, 2, L::Select(filtered, c.g, L::Splat(0.0)));
    Io::Put(out, 3, L::Select(filtered, c.d, L::Splat(0.0)));
}

// Inputs: band, low, mix, g, d, x, filtered.
template <class L> void RunFilterUnit(const double* in, double* out) {
    using Io = TwinIo<L>;
    FilterOf<L> f{Io::Get(in, 0), Io::Get(in, 1), Io::Get(in, 2)};
    const FilterCoefficients<L> c{Io::Get(in, 3), Io::Get(in, 4)};
    Io::Put(out, 0, RunFilter<L>(f, c, Io::Get(in, 5), Io::GetMask(in, 6)));
    Io::Put(out, 1, f.band);
    Io::Put(out, 2, f.low);
}

// The runners in the order of kTwinUnitNames (KernelTwinTest.cpp).
template <class L>
inline constexpr TwinUnitFunction kTwinUnits[kTwinUnitCount] = {
    RoundUnit<L>,
    Estrin8Unit<L>,
    ExpSeriesUnit<L>,
    ExpUnit<L>,
    SinSmallUnit<L>,
    QuadrantSineUnit<L>,
    SineUnit<L>,
    SinTwoPiUnit<L>,
    SmoothUnit<L>,
    AdvancePhaseUnit<L>,
    CorrectionUnit<L>,
    WrapUnitUnit<L>,
    PulseUnit<L>,
    WaveUnit<L, 0>,
    WaveUnit<L, 1>,
    WaveUnit<L, 2>,
    WaveUnit<L, 3>,
    WaveUnit<L, 4>,
    WaveUnit<L, 5>,
    WaveUnit<L, 7>,
    NextUnit<L, 1>,
    NextCrossfadingUnit<L, 1, 5>,
    NextCrossfadingUnit<L, 1, 1>,
    NextCrossfadingUnit<L, 3, 0>,
    AdvanceUnit<L>,
    EnvelopeOutputUnit<L>,
    FlushSubnormalUnit<L>,
    CoefficientUnit<L>,
    PrepareFilterUnit<L>,
    RunFilterUnit<L>,
};

// The vector lanes' record of voices and its load and store (VectorLanes.h, where the lanes are).
namespace {
template <class L> struct VoicesInLanes;
template <class L> void LoadLanes(const Voice* const* voices, VoicesInLanes<L>& l);
template <class L> void StoreLanes(const VoicesInLanes<L>& l, Voice* const* voices, int count);
template <class L> typename L::Mask KeepStateMask(const Voice* const* lanes);
} // namespace

template <class L> void VoiceSampleUnit(Voice* voices, const VoiceInputs& in, double* out) {
    if constexpr (L::kWidth == 1) {
        const VoiceRun<L> run{in, voices[0].osc1.waveform, voices[0].osc2.waveform,
                              voices[0].OscillatorsKeepState()};
        out[0] = VoiceSample<L>(voices[0], run, 0);
    } else {
        Voice* lanes[L::kWidth];
        for (int j = 0; j < L::kWidth; ++j)
            lanes[j] = &voices[j];
        const VoiceRun<L> run{in, voices[0].osc1.waveform, voices[0].osc2.waveform,
                              KeepStateMask<L>(lanes)};
        VoicesInLanes<L> v;
        LoadLanes(lanes, v);
        const typename L::Value y = VoiceSample<L>(v, run, 0);
        StoreLanes(v, lanes, L::kWidth);
        for (int j = 0; j < L::kWidth; ++j)
            out[j] = y[j];
    }
}

template <class L> TwinRunners MakeTwinRunners() {
    return {L::kWidth, kTwinUnits<L>, VoiceSampleUnit<L>};
}
