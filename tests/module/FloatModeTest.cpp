// The samples do not depend on the floating-point mode the host's threads have set.
#include "SampleDifference.h"
#include "TestHost.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <vector>

namespace {
constexpr int kFrames = 256;
constexpr long kRate = 44100;
constexpr int kChord[] = {48, 55, 60, 64};

// The MXCSR register of the SSE unit and the x87 control word, as a host's thread leaves them.
struct HostMode {
    const char* name;
    unsigned int sse;
    unsigned short x87;
};
constexpr HostMode kPlainMode = {"round to nearest, subnormals kept", 0x1F80, 0x037F};
constexpr HostMode kOtherModes[] = {
    {"flush-to-zero and denormals-are-zero", 0x9FC0, 0x037F},
    {"flush-to-zero only", 0x9F80, 0x037F},
    {"x87 at 53 bits, the Windows default", 0x1F80, 0x027F},
};

void SetMode(const HostMode& mode) {
    _mm_setcsr(mode.sse);
    __asm__ volatile("fldcw %0" : : "m"(mode.x87));
}

// The control bits only: the six exception flags in MXCSR record arithmetic, not a mode.
bool ModeIs(const HostMode& mode) {
    constexpr unsigned int kFlags = 0x3F;
    unsigned short x87 = 0;
    __asm__ volatile("fnstcw %0" : "=m"(x87));
    return (_mm_getcsr() & ~kFlags) == (mode.sse & ~kFlags) && x87 == mode.x87;
}

void SendChord(TestHost& host, int status, int velocity) {
    for (int note : kChord)
        host.SendMidi(17, status, note, velocity);
}

struct Render {
    std::vector<double> left;
    long callsChangingTheMode = 0;
};

// Program 1, polyphonic: a chord held for a second and released; its resonant filter rings down
// through the subnormal range about 78 s later, where a second chord finds the voices at rest or
// not. The blocks take the three process paths in turn. The host's threads are in `mode` from
// the instance's creation to its end, so every call meets it: dispatcher, parameters, process.
Render RenderInMode(const HostMode& mode) {
    FreshModule fresh;
    TestHost host(fresh.Module());
    Render render;
    auto call = [&](auto&& hostCall) {
        hostCall();
        if (!ModeIs(mode)) ++render.callsChangingTheMode;
    };
    call([&] { host.Create(); });
    call([&] { host.Start(static_cast<float>(kRate), kFrames); });
    call([&] { host.Dispatch(effSetProgram, 0, 1); });
    call([&] { host.effect->setParameter(host.effect, 35, 0.0f); });
    constexpr long kRelease = kRate / kFrames;
    constexpr long kSecondChord = kRelease + 79 * kRate / kFrames;
    constexpr long kBlocks = kSecondChord + kRate / kFrames;
    render.left.reserve(kBlocks * kFrames);
    std::vector<double> left(kFrames), right(kFrames);
    std::vector<float> floatLeft(kFrames), floatRight(kFrames);
    double* doubles[2] = {left.data(), right.data()};
    float* floats[2] = {floatLeft.data(), floatRight.data()};
    for (long block = 0; block < kBlocks; ++block) {
        if (block == 0 || block == kSecondChord) call([&] { SendChord(host, 0x90, 100); });
        if (block == kRelease) call([&] { SendChord(host, 0x80, 0); });
        floatLeft.assign(kFrames, 0.0f);
        call([&] {
            if (block % 3 == 0)
                host.effect->processDoubleReplacing(host.effect, nullptr, doubles, kFrames);
            if (block % 3 == 1)
                host.effect->processReplacing(host.effect, nullptr, floats, kFrames);
            if (block % 3 == 2) host.effect->process(host.effect, nullptr, floats, kFrames);
        });
        for (size_t i = 0; i < kFrames; ++i)
            render.left.push_back(block % 3 == 0 ? left[i] : floatLeft[i]);
    }
    call([&] { host.Close(); });
    return render;
}

Render RenderRingDown(const HostMode& mode) {
    SetMode(mode);
    Render render = RenderInMode(mode);
    SetMode(kPlainMode);
    return render;
}

} // namespace

TEST(FloatMode, HostModesGiveTheSameSamples) {
    const Render plain = RenderRingDown(kPlainMode);
    EXPECT_EQ(plain.callsChangingTheMode, 0) << "every call gives the host's mode back";
    for (const HostMode& mode : kOtherModes) {
        const Render other = RenderRingDown(mode);
        EXPECT_EQ(FirstDifference(plain.left, other.left), -1)
            << mode.name << ": the samples are the same to the bit (first differing sample)";
        EXPECT_EQ(other.callsChangingTheMode, 0) << mode.name << ": the mode is given back";
    }
}
