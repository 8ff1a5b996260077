// An open editor and a host thread that only reads change nothing in what the instance renders.
#include "EditedInstance.h"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
constexpr int kFrames = 128;
constexpr int kBlocks = 400;

// A host's display and project code: reads values, names, texts and chunks, never writes.
void ReadUntil(AEffect* effect, const std::atomic<bool>& done, std::atomic<long>& reads) {
    char text[512] = {};
    for (int n = 0; !done.load(); ++n) {
        effect->getParameter(effect, n % 38);
        effect->dispatcher(effect, effGetParamDisplay, n % 38, 0, text, 0.0f);
        effect->dispatcher(effect, effGetParamName, n % 38, 0, text, 0.0f);
        effect->dispatcher(effect, effGetProgramNameIndexed, n % 128, 0, text, 0.0f);
        effect->dispatcher(effect, effGetProgramName, 0, 0, text, 0.0f);
        effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f);
        void* data = nullptr;
        effect->dispatcher(effect, effGetChunk, n % 2, 0, &data, 0.0f);
        ++reads;
    }
}

// Notes and automation from the rendering thread, in a fresh copy of the module (its drift
// starts afresh); with `watched`, the editor is open and a host thread reads all along.
std::vector<double> Render(XTestSession& session, bool watched) {
    FreshModule fresh;
    TestHost host(fresh.Module());
    std::vector<double> rendered;
    if (!host.Create()) return rendered;
    host.Start(44100.0f, kFrames);
    AEffect* effect = host.effect;
    HostWindow window(session.Connection(), 40, 40, kEditorWidth, kEditorHeight);
    if (watched) {
        EXPECT_EQ(host.Dispatch(effEditOpen, 0, 0, window.Handle()), 1) << "the editor opens";
    }
    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    std::thread reader;
    if (watched) reader = std::thread([&] { ReadUntil(effect, done, reads); });
    std::vector<double> left, right;
    for (int block = 0; block < kBlocks; ++block) {
        if (block % 50 == 0) host.SendMidi(block % 7, 0x90, 48 + block / 50, 100);
        if (block % 50 == 25) host.SendMidi(3, 0x80, 48 + block / 50, 0);
        // Values whose controls change and dim: the editor has something to paint.
        effect->setParameter(effect, kFilterCutoff,
                             0.3f + 0.002f * static_cast<float>(block % 100));
        effect->setParameter(effect, kFilterEnabled, block % 80 < 40 ? 1.0f : 0.0f);
        host.RenderDouble(kFrames, left, right);
        rendered.insert(rendered.end(), left.begin(), left.end());
        // Paced like an audio thread, so that the reader and the window thread get their turns.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done = true;
    if (reader.joinable()) reader.join();
    if (watched) {
        EXPECT_GT(reads.load(), 0) << "the host thread read while the instance rendered";
        host.Dispatch(effEditClose);
    }
    host.Close();
    return rendered;
}
} // namespace

TEST(ReadingHost, RendersTheSameWithTheEditorOpenAndAHostThreadReading) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X server: DISPLAY is not set";
    XTestSession session;
    if (!session.Usable()) GTEST_SKIP() << "the X server cannot be reached or lacks XTEST";
    std::vector<double> alone = Render(session, false);
    std::vector<double> watched = Render(session, true);
    ASSERT_EQ(alone.size(), static_cast<size_t>(kFrames) * kBlocks) << "every block rendered";
    EXPECT_EQ(watched, alone) << "the render is the same to the bit";
}
