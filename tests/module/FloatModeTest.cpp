// The samples do not depend on the floating-point mode the host's audio thread has set.
#include "TestHost.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstring>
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

bool ModeIs(const HostMode& mode) {
    unsigned short x87 = 0;
    __asm__ volatile("fnstcw %0" : "=m"(x87));
    return _mm_getcsr() == mode.sse && x87 == mode.x87;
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
// not. The blocks take the three process paths in turn; `mode` is the audio thread's around each
// block's event delivery and process call.
Render RenderRingDown(const HostMode& mode) {
    FreshModule fresh;
    TestHost host(fresh.Module());
    host.Create();
    host.Start(static_cast<float>(kRate), kFrames);
    host.Dispatch(effSetProgram, 0, 1);
    host.effect->setParameter(host.effect, 35, 0.0f);
    constexpr long kRelease = kRate / kFrames;
    constexpr long kSecondChord = kRelease + 79 * kRate / kFrames;
    constexpr long kBlocks = kSecondChord + kRate / kFrames;
    Render render;
    render.left.reserve(kBlocks * kFrames);
    std::vector<double> left(kFrames), right(kFrames);
    std::vector<float> floatLeft(kFrames), floatRight(kFrames);
    double* doubles[2] = {left.data(), right.data()};
    float* floats[2] = {floatLeft.data(), floatRight.data()};
    for (long block = 0; block < kBlocks; ++block) {
        SetMode(mode);
        if (block == 0 || block == kSecondChord) SendChord(host, 0x90, 100);
        if (block == kRelease) SendChord(host, 0x80, 0);
        floatLeft.assign(kFrames, 0.0f);
        if (block % 3 == 0)
            host.effect->processDoubleReplacing(host.effect, nullptr, doubles, kFrames);
        if (block % 3 == 1) host.effect->processReplacing(host.effect, nullptr, floats, kFrames);
        if (block % 3 == 2) host.effect->process(host.effect, nullptr, floats, kFrames);
        if (!ModeIs(mode)) ++render.callsChangingTheMode;
        SetMode(kPlainMode);
        for (int i = 0; i < kFrames; ++i)
            render.left.push_back(block % 3 == 0 ? left[i] : floatLeft[i]);
    }
    return render;
}

long FirstDifference(const std::vector<double>& a, const std::vector<double>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}
} // namespace

TEST(FloatMode, HostModesGiveTheSameSamples) {
    const Render plain = RenderRingDown(kPlainMode);
    EXPECT_EQ(plain.callsChangingTheMode, 0) << "every process call gives the host's mode back";
    for (const HostMode& mode : kOtherModes) {
        const Render other = RenderRingDown(mode);
        EXPECT_EQ(FirstDifference(plain.left, other.left), -1)
            << mode.name << ": the samples are the same to the bit (first differing sample)";
        EXPECT_EQ(other.callsChangingTheMode, 0) << mode.name << ": the mode is given back";
    }
}
