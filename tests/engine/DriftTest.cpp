// The shared drift generator: its word sequence, and one whole sequence across threads.
#include "DefaultParams.h"
#include "DriftGenerator.h"
#include "EngineDriver.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {
// Works on a local state, so the shared generator does not move. Each call advances `s` in place,
// which makes the order of the expected words matter.
TEST(DriftGenerator, XorshiftWordsFromTheLoadState) {
    DriftState s{123456789u, 362436069u, 521288629u};
    const uint32_t expected[] = {1588437975u, 2268752316u, 3071397075u, 1066942004u, 2996772340u};
    for (uint32_t word : expected)
        EXPECT_EQ(NextDriftWord(s), word) << "three-word xorshift";
}

// Takes the state by value, so the caller's start state stays usable after the replay.
std::vector<uint32_t> SequenceFrom(DriftState s, size_t count) {
    std::vector<uint32_t> words(count);
    for (uint32_t& w : words)
        w = NextDriftWord(s);
    return words;
}

TEST(DriftGenerator, ConcurrentDrawsShareOneSequenceInWholeRuns) {
    constexpr int kBatches = 2000;
    // Must be read before the threads start, since the expected sequence is replayed from here. A
    // draw by anyone else before the joins would leave a gap in the words collected below.
    const DriftState start = DriftGenerator::Snapshot();
    std::vector<std::vector<uint32_t>> runs[2];
    auto draw = [&runs](int thread) {
        for (int i = 0; i < kBatches; ++i) {
            // Gives lengths from 1 to 256 that differ between the threads: batch 0 has 1 word on
            // thread 0 and 12 on thread 1, and batch 7 on thread 0 has 1 + 259 % 256 = 4.
            std::vector<uint32_t> run(static_cast<size_t>(1 + (i * 37 + thread * 11) % 256));
            DriftGenerator::Draw(run.data(), static_cast<int>(run.size()));
            // Each thread appends to its own element of `runs`, so the collecting needs no lock.
            runs[thread].push_back(std::move(run));
        }
    };
    std::thread a(draw, 0);
    std::thread b(draw, 1);
    a.join();
    b.join();

    size_t total = 0;
    for (const auto& thread : runs)
        for (const auto& run : thread)
            total += run.size();
    const std::vector<uint32_t> expected = SequenceFrom(start, total);
    std::vector<uint32_t> drawn;
    for (const auto& thread : runs)
        for (const auto& run : thread) {
            // The search shows that a batch is contiguous but not that two batches are disjoint.
            // The sorted comparison below covers that.
            const auto at = std::search(expected.begin(), expected.end(), run.begin(), run.end());
            ASSERT_NE(at, expected.end()) << "every batch is one unbroken run of the sequence";
            drawn.insert(drawn.end(), run.begin(), run.end());
        }
    std::vector<uint32_t> sortedExpected = expected;
    // Sorting removes the interleaving of the threads, which differs from run to run.
    std::sort(drawn.begin(), drawn.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(drawn, sortedExpected) << "together the threads drew each word exactly once";
}

TEST(DriftGenerator, EnginesOnTwoThreadsAdvanceTheSharedState) {
    constexpr int kBlocks = 200;
    constexpr int kFrames = 300; // not a multiple of the batch size
    const DriftState start = DriftGenerator::Snapshot();
    auto play = [] {
        SynthEngine engine;
        ApplyDefaults(engine);
        engine.SetSampleRate(44100.0);
        SendMidi(engine, 0x90, 60, 100);
        for (int i = 0; i < kBlocks; ++i)
            Render(engine, kFrames);
    };
    std::thread a(play);
    std::thread b(play);
    a.join();
    b.join();
    DriftState expected = start;
    // Replays 2 * 200 * 300 = 120000 words, one for each frame of each engine. An engine that drew
    // spare words for a later block would leave the shared state past this point.
    for (int i = 0; i < 2 * kBlocks * kFrames; ++i)
        NextDriftWord(expected);
    const DriftState now = DriftGenerator::Snapshot();
    EXPECT_EQ(now.x, expected.x) << "every sample of both engines drew exactly one word";
    EXPECT_EQ(now.y, expected.y) << "no draw was lost or repeated";
    EXPECT_EQ(now.z, expected.z) << "the shared state is the single generator's";
}
} // namespace
