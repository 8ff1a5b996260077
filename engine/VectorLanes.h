// Voices side by side, one per lane of a vector register: the lane types, load and store, the
// group renderer and the renderer of the values all voices share.
//
// Include only inside a region that enables the vector width (VectorRegion.h), after every
// header that defines ordinary inline functions: what is defined here takes the region's
// instructions, and lives in an unnamed namespace so that it stays the including file's own. No
// fused multiply-add is ever formed (the engine is built with -ffp-contract=off), so each lane
// rounds exactly as the scalar code does.
#pragma once

#include "VoiceSteps.h"

namespace {
// The vectors of N doubles and of their bit patterns (the attribute takes no template argument).
template <int N> struct LaneVectors;
template <> struct LaneVectors<2> {
    typedef double Value __attribute__((vector_size(16)));
    typedef uint64_t Bits __attribute__((vector_size(16)));
};
template <> struct LaneVectors<4> {
    typedef double Value __attribute__((vector_size(32)));
    typedef uint64_t Bits __attribute__((vector_size(32)));
};
template <> struct LaneVectors<8> {
    typedef double Value __attribute__((vector_size(64)));
    typedef uint64_t Bits __attribute__((vector_size(64)));
};

// N voices, one per lane: the lane type of the kernel's templates (see ScalarLane.h). A stage is
// kept as a double: SSE2 has no comparison of 64-bit integers, and GCC would take such a vector
// apart lane by lane.
template <int N> struct VectorLanes {
    static constexpr int kWidth = N;
    using Value = typename LaneVectors<N>::Value;
    using Bits = typename LaneVectors<N>::Bits;
    using Mask = decltype(Value{} < Value{}); // all ones where true
    using Stage = Value;

    [[gnu::always_inline]] static Value Splat(double x) {
        Value v;
        for (int j = 0; j < N; ++j)
            v[j] = x;
        return v;
    }
    [[gnu::always_inline]] static Mask SplatMask(bool b) {
        Mask m;
        for (int j = 0; j < N; ++j)
            m[j] = b ? -1 : 0;
        return m;
    }
    [[gnu::always_inline]] static int LaneBitsSet(Mask m) {
        if constexpr (N == 2) {
            return _mm_movemask_pd((__m128d)m);
        } else if constexpr (N == 4) {
            return _mm256_movemask_pd((__m256d)m);
        } else {
            return _mm512_test_epi64_mask((__m512i)m, (__m512i)m);
        }
    }
    [[gnu::always_inline]] static bool Any(Mask m) { return LaneBitsSet(m) != 0; }
    [[gnu::always_inline]] static bool All(Mask m) { return LaneBitsSet(m) == (1 << N) - 1; }
    [[gnu::always_inline]] static Mask Not(Mask m) { return ~m; }
    // Where both masks are set. With SSE2 as the processor's and: GCC takes the plain `&` of two
    // comparisons for lanes of truth values, which it then rebuilds lane by lane for a test.
    [[gnu::always_inline]] static Mask Both(Mask a, Mask b) {
        if constexpr (N == 2) return (Mask)_mm_and_pd((__m128d)a, (__m128d)b);
        return a & b;
    }
    // With SSE2, which has no blend, in bit operations: GCC's `m ? a : b` there tests the mask
    // lane by lane with branches.
    [[gnu::always_inline]] static Value Select(Mask m, Value a, Value b) {
        if constexpr (N == 2) {
            return (Value)(((Bits)a & (Bits)m) | ((Bits)b & ~(Bits)m));
        } else {
            return m ? a : b;
        }
    }
    [[gnu::always_inline]] static Stage SelectStage(Mask m, int32_t a, Stage b) {
        return Select(m, Splat(a), b);
    }
    // Bit n of each lane's pattern, as a mask.
    [[gnu::always_inline]] static Mask BitSet(Bits bits, int n) {
        return (Mask)(Bits{} - ((bits >> n) & 1));
    }
    [[gnu::always_inline]] static Value Abs(Value x) {
        return (Value)((Bits)x & 0x7fffffffffffffffu);
    }
    // std::min and std::max as the scalar code calls them: min(a, b) is b < a ? b : a, max(a, b)
    // is a < b ? b : a, which the wider lanes compile to the processor's minimum and maximum. With
    // SSE2 these are written out (GCC would take the ?: apart): its minimum of (b, a) is
    // b < a ? b : a, NaN and signed zeros included, and its maximum of (b, a) is b > a ? b : a.
    [[gnu::always_inline]] static Value Min(Value a, Value b) {
        if constexpr (N == 2) return (Value)_mm_min_pd((__m128d)b, (__m128d)a);
        return b < a ? b : a;
    }
    [[gnu::always_inline]] static Value Max(Value a, Value b) {
        if constexpr (N == 2) return (Value)_mm_max_pd((__m128d)b, (__m128d)a);
        return a < b ? b : a;
    }
    [[gnu::always_inline]] static Value Trunc(Value x) {
        constexpr int kTowardZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
        if constexpr (N == 2) {
            // SSE2 has no rounding instruction. Below 2^52 in size, adding and taking off 2^52
            // rounds to a whole number, one too far where it rounded up; from 2^52 up (and for
            // NaN) the value is its own integer part. Every step is exact; the sign goes back on
            // last, so -0.5 gives -0 as std::trunc does.
            const Value size = Abs(x);
            Value whole = (size + 0x1p52) - 0x1p52;
            whole = Select(whole > size, whole - 1.0, whole);
            whole = Select(size < 0x1p52, whole, size);
            return (Value)((Bits)whole | ((Bits)x & 0x8000000000000000u));
        } else if constexpr (N == 4) {
            return (Value)_mm256_round_pd((__m256d)x, kTowardZero);
        } else {
            // The masked form: the plain one reads an undefined register GCC warns about.
            return (Value)_mm512_mask_roundscale_pd((__m512d)x, 0xff, (__m512d)x, kTowardZero);
        }
    }
    [[gnu::always_inline]] static Bits AsBits(Value x) { return (Bits)x; }
    [[gnu::always_inline]] static uint64_t AsBits(double x) {
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits;
    }
    [[gnu::always_inline]] static Value FromBits(Bits bits) { return (Value)bits; }
    // Arguments outside the range the fast formula covers go to the scalar function, lane by
    // lane. With SSE2 the lanes are found from the bits of the mask where the formula holds: its
    // complement GCC would compute lane by lane. The wider lanes test the complement's lanes,
    // which GCC compiles best.
    template <class Scalar>
    [[gnu::always_inline]] static Value Fallback(Mask holds, Value fast, Value x, Scalar f) {
        if constexpr (N == 2) {
            const int lanes = LaneBitsSet(holds);
            if (lanes != 3) {
                for (int j = 0; j < N; ++j)
                    if (((lanes >> j) & 1) == 0) fast[j] = f(x[j]);
            }
        } else {
            const Mask outside = Not(holds);
            if (Any(outside)) {
                for (int j = 0; j < N; ++j)
                    if (outside[j]) fast[j] = f(x[j]);
            }
        }
        return fast;
    }
};

// The state of N voices, a field of Voice per lane vector, under the same names.
template <class L> struct OscillatorLanes {
    typename L::Value phase, phaseIncrement, integrator, noiseState, crossfadeAmount;
    typename L::Mask crossfading;
    int32_t previousWaveform; // every fading lane's (LanesCover)
};
template <class L> struct EnvelopeLanes {
    typename L::Stage stage;
    typename L::Value value;
};
template <class L> struct FilterLanes { typename L::Value band, low, mix; };
template <class L> struct VoicesInLanes {
    EnvelopeLanes<L> volumeEnvelope, modulationEnvelope, vibratoEnvelope;
    FilterLanes<L> filter;
    typename L::Value currentFrequency, targetFrequency, pitchBend, velocity;
    typename L::Value osc1Ratio, osc1SplitRatio, osc1SplitInverse, osc1SplitMix;
    typename L::Value osc2Ratio, osc2SplitRatio, osc2SplitInverse, osc2SplitMix;
    OscillatorLanes<L> modulator, osc1, osc1Partner, osc2, osc2Partner;
};

// The fields a lane reads and writes; Load and Store walk the same list. `visit` gets each
// field's lane vector and the voice's own field.
template <class VoiceRef, class LanesRef, class Visit>
void ForEachField(VoiceRef& v, LanesRef& l, Visit visit) {
    auto osc = [&](auto& lanes, auto& scalar) {
        visit(lanes.phase, scalar.phase);
        visit(lanes.phaseIncrement, scalar.phaseIncrement);
        visit(lanes.integrator, scalar.integrator);
        visit(lanes.noiseState, scalar.noiseState);
        visit(lanes.crossfadeAmount, scalar.crossfadeAmount);
        visit(lanes.crossfading, scalar.crossfading);
    };
    auto env = [&](auto& lanes, auto& scalar) {
        visit(lanes.value, scalar.value);
        visit(lanes.stage, scalar.stage);
    };
    env(l.volumeEnvelope, v.volumeEnvelope);
    env(l.modulationEnvelope, v.modulationEnvelope);
    env(l.vibratoEnvelope, v.vibratoEnvelope);
    visit(l.filter.band, v.filter.band);
    visit(l.filter.low, v.filter.low);
    visit(l.filter.mix, v.filter.mix);
    visit(l.currentFrequency, v.currentFrequency);
    visit(l.targetFrequency, v.targetFrequency);
    visit(l.pitchBend, v.pitchBend);
    visit(l.velocity, v.velocity);
    visit(l.osc1Ratio, v.osc1Ratio);
    visit(l.osc1SplitRatio, v.osc1SplitRatio);
    visit(l.osc1SplitInverse, v.osc1SplitInverse);
    visit(l.osc1SplitMix, v.osc1SplitMix);
    visit(l.osc2Ratio, v.osc2Ratio);
    visit(l.osc2SplitRatio, v.osc2SplitRatio);
    visit(l.osc2SplitInverse, v.osc2SplitInverse);
    visit(l.osc2SplitMix, v.osc2SplitMix);
    osc(l.modulator, v.modulator);
    osc(l.osc1, v.osc1);
    osc(l.osc1Partner, v.osc1Partner);
    osc(l.osc2, v.osc2);
    osc(l.osc2Partner, v.osc2Partner);
}

// The oscillators of a voice in the order of OscillatorLanes in VoicesInLanes.
constexpr int kLaneOscillators = 5;
inline void OscillatorsOf(const Voice& v, const Oscillator* (&oscillators)[kLaneOscillators]) {
    oscillators[0] = &v.modulator;
    oscillators[1] = &v.osc1;
    oscillators[2] = &v.osc1Partner;
    oscillators[3] = &v.osc2;
    oscillators[4] = &v.osc2Partner;
}

// The previous waveform of each oscillator of the sounding voices that fade, false where two of
// them differ (each lane's current one is the group's, so one evaluation serves every lane). A
// voice at rest stays so through the run (only a message wakes it, and a message ends the run),
// so its lane changes nothing and its oscillators do not count.
template <class L>
bool SharedPreviousWaveforms(const Voice* const* voices, int32_t (&previous)[kLaneOscillators]) {
    bool seen[kLaneOscillators] = {};
    for (int n = 0; n < kLaneOscillators; ++n)
        previous[n] = kWaveNone;
    for (int j = 0; j < L::kWidth; ++j) {
        if (voices[j]->AtRest()) continue;
        const Oscillator* oscillators[kLaneOscillators];
        OscillatorsOf(*voices[j], oscillators);
        for (int n = 0; n < kLaneOscillators; ++n) {
            const Oscillator& o = *oscillators[n];
            if (!o.crossfading) continue;
            if (seen[n] && o.previousWaveform != previous[n]) return false;
            seen[n] = true;
            previous[n] = o.previousWaveform;
        }
    }
    return true;
}

template <class L> void LoadLanes(const Voice* const* voices, VoicesInLanes<L>& l) {
    for (int j = 0; j < L::kWidth; ++j)
        ForEachField(*voices[j], l, [j](auto& lanes, const auto& field) {
            // A mask lane is all ones where true.
            if constexpr (std::is_same_v<std::decay_t<decltype(field)>, bool>) {
                lanes[j] = field ? -1 : 0;
            } else {
                lanes[j] = field;
            }
        });
    int32_t previous[kLaneOscillators];
    SharedPreviousWaveforms<L>(voices, previous);
    OscillatorLanes<L>* oscillators[] = {&l.modulator, &l.osc1, &l.osc1Partner, &l.osc2,
                                         &l.osc2Partner};
    for (int n = 0; n < kLaneOscillators; ++n)
        oscillators[n]->previousWaveform = previous[n];
}

// Lanes 0 to count - 1; the ones past them only fill the vector.
template <class L> void StoreLanes(const VoicesInLanes<L>& l, Voice* const* voices, int count) {
    for (int j = 0; j < count; ++j)
        ForEachField(*voices[j], l, [j](const auto& lanes, auto& field) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(lanes[j]);
        });
}

// The lanes follow one waveform per oscillator pair, each sounding voice's, and one previous
// waveform per oscillator where its voices fade; a fade's amount and end are each lane's own.
template <class L> bool LanesCover(const Voice* const* voices) {
    int32_t previous[kLaneOscillators];
    if (!SharedPreviousWaveforms<L>(voices, previous)) return false;
    const Voice& first = *voices[0];
    for (int j = 0; j < L::kWidth; ++j) {
        const Voice& v = *voices[j];
        if (v.AtRest()) continue;
        if (v.modulator.waveform != kWaveSine || v.osc1.waveform != first.osc1.waveform ||
            v.osc1Partner.waveform != first.osc1.waveform ||
            v.osc2.waveform != first.osc2.waveform || v.osc2Partner.waveform != first.osc2.waveform)
            return false;
    }
    return true;
}

// Voice::OscillatorsKeepState lane by lane.
template <class L> typename L::Mask KeepStateMask(const Voice* const* lanes) {
    typename L::Mask keep;
    for (int j = 0; j < L::kWidth; ++j)
        keep[j] = lanes[j]->OscillatorsKeepState() ? -1 : 0;
    return keep;
}

// The lanes hold `lanes`, of which the first count are `voices`, the ones the run changes.
template <class L>
void RenderLaneRun(const Voice* const* lanes, Voice* const* voices, int count,
                   const VoiceInputs& in, int first, int end, double* const* outputs) {
    VoicesInLanes<L> v;
    LoadLanes(lanes, v);
    const VoiceRun<L> run{in, voices[0]->osc1.waveform, voices[0]->osc2.waveform,
                          KeepStateMask<L>(lanes)};
    typename L::Value samples[kRunLength];
    for (int i = first; i < end; ++i)
        samples[i - first] = VoiceSample<L>(v, run, i);
    StoreLanes(v, voices, count);
    for (int j = 0; j < count; ++j)
        for (int i = first; i < end; ++i)
            outputs[j][i] = samples[i - first][j];
}

// Voices 0 to count - 1 (count at most the width) through the run, in lanes where they cover
// the group; voices[count] to voices[width - 1] fill the other lanes, which are not stored.
template <class L>
void RenderGroup(Voice* const* voices, int count, const VoiceInputs& in, int first, int end,
                 double* const* outputs) {
    const Voice* lanes[L::kWidth];
    for (int j = 0; j < L::kWidth; ++j)
        lanes[j] = voices[j];
    if (LanesCover<L>(lanes)) {
        RenderLaneRun<L>(lanes, voices, count, in, first, end, outputs);
    } else {
        for (int j = 0; j < count; ++j)
            RenderVoiceRun(*voices[j], in, first, end, outputs[j]);
    }
}

// Lanes 0 to count - 1 from values[0] on; the others repeat the last one (their results are
// dropped, and any value of the array serves for that).
template <class L> typename L::Value LoadSamples(const double* values, int count) {
    typename L::Value v;
    if (count == L::kWidth) {
        std::memcpy(&v, values, sizeof v);
        return v;
    }
    for (int j = 0; j < L::kWidth; ++j)
        v[j] = values[j < count ? j : count - 1];
    return v;
}

template <class L> void StoreSamples(double* values, typename L::Value v, int count) {
    if (count == L::kWidth) {
        std::memcpy(values, &v, sizeof v);
        return;
    }
    for (int j = 0; j < count; ++j)
        values[j] = v[j];
}

// A lane per sample: the drift's and the vibrato's sines and the filter's coefficients depend on
// nothing of the neighbouring samples once the walk has reached each sample's state.
template <class L> void RenderSharedSines(const SharedSines& s, int first, int end) {
    using Value = typename L::Value;
    for (int i = first; i < end; i += L::kWidth) {
        const int count = std::min(L::kWidth, end - i);
        const Value drift = 1.0 + Sine<L>(LoadSamples<L>(s.driftPositions + i, count)) * 0.001;
        StoreSamples<L>(s.driftFactors + i, drift, count);
        const Value cutoff = LoadSamples<L>(s.cutoffs + i, count) * drift;
        StoreSamples<L>(s.cutoffs + i, cutoff, count);
        const Value vibrato = s.vibratoPhases == nullptr
                                  ? L::Splat(0.0)
                                  : SinTwoPi<L>(LoadSamples<L>(s.vibratoPhases + i, count));
        StoreSamples<L>(s.vibratoValues + i, vibrato, count);
        if (s.filterG == nullptr) continue;
        const FilterCoefficients<L> c = CutoffCoefficients<L>(cutoff, s.resonance, s.dt);
        StoreSamples<L>(s.filterG + i, c.g, count);
        StoreSamples<L>(s.filterD + i, c.d, count);
    }
}

// FM's factors, a lane per sample: a voice's modulator phases and depths are known for a run of
// samples before its oscillators need the factors (Voice.cpp).
template <class L>
void RenderModulationFactors(const double* phases, const double* depths, double* factors,
                             int count) {
    for (int i = 0; i < count; i += L::kWidth) {
        const int n = std::min(L::kWidth, count - i);
        const typename L::Value m = SinTwoPi<L>(LoadSamples<L>(phases + i, n));
        StoreSamples<L>(factors + i, Exp<L>(m * LoadSamples<L>(depths + i, n)), n);
    }
}

// A sine oscillator's values, a lane per sample, from its phases.
template <class L> void RenderPhaseSines(const double* phases, double* values, int count) {
    for (int i = 0; i < count; i += L::kWidth) {
        const int n = std::min(L::kWidth, count - i);
        StoreSamples<L>(values + i, SinTwoPi<L>(LoadSamples<L>(phases + i, n)), n);
    }
}

} // namespace
