// The audio path beside other host threads: no block is rendered from a half-loaded bank, and
// the process calls' own host callback leaves the instance free for the host's other threads.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {
constexpr int kFrames = 64;
constexpr int kMasterVolume = 37; // plain 0 to 0.5, applied to every sample unsmoothed
constexpr int kParamCount = 38;

using Bytes = std::vector<unsigned char>;

Bytes SavedBank(TestHost& host) {
    void* data = nullptr;
    VstIntPtr size = host.Dispatch(effGetChunk, 0, 0, &data);
    auto* bytes = static_cast<unsigned char*>(data);
    return size > 0 ? Bytes(bytes, bytes + size) : Bytes();
}

// The bank with master volume `current` in program 0 and silence (0) in every other program.
Bytes WithMasterVolumes(Bytes bank, double current) {
    size_t pos = 8;
    for (int slot = 0; slot < 128; ++slot) {
        int32_t length = 0;
        std::memcpy(&length, &bank[pos], 4);
        pos += 4 + static_cast<size_t>(length);
        bool stored = bank[pos++] != 0;
        if (!stored) continue;
        double volume = slot == 0 ? current : 0.0;
        std::memcpy(&bank[pos + 8 * kMasterVolume], &volume, 8);
        pos += 8 * kParamCount;
    }
    return bank;
}
} // namespace

// Every program but the current one is silent, so a block rendered from any state between
// "before" and "after" would hold exact zeros while the note sounds.
TEST(ChunkLoad, ABankLoadedWhileAnotherThreadRendersIsHeardWhollyBeforeOrAfter) {
    TestHost host;
    ASSERT_NE(host.Create(), nullptr);
    host.Start(44100.0f, kFrames);
    AEffect* effect = host.effect;
    effect->setParameter(effect, kMasterVolume, 1.0f); // plain 0.5, program 0 is current
    host.SendMidi(0, 0x90, 57, 100); // volume sustain is 1 in "Init": the note holds
    std::vector<double> left, right;
    for (int i = 0; i < 100; ++i)
        host.RenderDouble(kFrames, left, right);
    const Bytes saved = SavedBank(host);
    ASSERT_FALSE(saved.empty()) << "the instance hands out its bank";
    const Bytes banks[2] = {WithMasterVolumes(saved, 0.25), WithMasterVolumes(saved, 0.5)};

    std::atomic<bool> loading{true};
    long blocks = 0;
    long blocksWithSilence = 0;
    std::thread audio([&] {
        std::vector<double> l, r;
        while (loading.load()) {
            host.RenderDouble(kFrames, l, r);
            ++blocks;
            for (double sample : l)
                if (sample == 0.0) {
                    ++blocksWithSilence;
                    break;
                }
            std::this_thread::sleep_for(std::chrono::microseconds(50)); // a paced audio thread
        }
    });
    for (int n = 0; n < 60; ++n) {
        Bytes copy = banks[n % 2];
        EXPECT_EQ(host.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data()),
                  1)
            << "bank load " << n << " succeeds";
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    loading = false;
    audio.join();
    EXPECT_GT(blocks, 60) << "the audio thread rendered all along";
    EXPECT_EQ(blocksWithSilence, 0)
        << "no block was rendered with a program of the bank other than the current one";
    EXPECT_FLOAT_EQ(effect->getParameter(effect, kMasterVolume), 1.0f)
        << "the last bank's current program sets the master volume";
}

namespace {
// A host whose audioMasterWantMidi answer waits for its other thread to read a parameter, as a
// host does that takes its own lock there while its GUI thread is inside our dispatcher.
std::atomic<int> readsWaitedFor{0};
std::atomic<int> readsStuck{0};
std::vector<std::thread> readers; // joined by the test once the process calls have returned

VstIntPtr VSTCALLBACK WaitingHost(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void*,
                                  float) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode != audioMasterWantMidi) return 0;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> read = done->get_future();
    readers.emplace_back([effect, done] {
        effect->getParameter(effect, 0);
        done->set_value();
    });
    if (read.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        ++readsWaitedFor;
    else
        ++readsStuck; // the read waits for the lock this thread holds: a real host would hang
    return 0;
}
} // namespace

TEST(AudioPath, AskingTheHostForMidiLeavesTheInstanceFreeForOtherThreads) {
    using EntryPoint = AEffect*(VSTCALLBACK*)(audioMasterCallback);
    auto entry = reinterpret_cast<EntryPoint>(SharedModule().Symbol("VSTPluginMain"));
    ASSERT_NE(entry, nullptr) << "the module exports VSTPluginMain";
    AEffect* effect = entry(&WaitingHost);
    ASSERT_NE(effect, nullptr) << "the module creates an instance";
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, kFrames, nullptr, 0.0f);
    float left[kFrames] = {};
    float right[kFrames] = {};
    float* floats[2] = {left, right};
    double doubleLeft[kFrames] = {};
    double doubleRight[kFrames] = {};
    double* doubles[2] = {doubleLeft, doubleRight};
    effect->processReplacing(effect, nullptr, floats, kFrames);
    effect->process(effect, nullptr, floats, kFrames);
    effect->processDoubleReplacing(effect, nullptr, doubles, kFrames);
    for (std::thread& reader : readers)
        reader.join();
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(readsWaitedFor.load(), 3) << "each process path asked for MIDI once";
    EXPECT_EQ(readsStuck.load(), 0) << "no process call held stateLock while it asked the host";
}
