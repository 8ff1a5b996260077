// The test host's audio thread: blocks of silence in, the editor's edits as parameter changes.
#include "HostAudioThread.h"

#include <chrono>
#include <vector>

namespace {
// A worker thread feeds the plug-in block after block while the test drives the editor from
// another thread. Each round copies the handler's call log, gives one process call the performEdit
// values not yet passed on, and only then publishes the log's length in `carried`. CaughtUp polls
// that count against the length it saw when asked. No worker starts if Start fails.
constexpr int kBlockFrames = 64;
constexpr double kSampleRate = 44100.0;
} // namespace

HostAudioThread::HostAudioThread(Vst3Instance& instance) : plugin(instance) {
    if (plugin.Start(kSampleRate, kBlockFrames)) worker = std::thread(&HostAudioThread::Run, this);
}

HostAudioThread::~HostAudioThread() {
    // Without `quit` the join would never return; joining before Stop keeps processing from ending
    // under a running block.
    quit.store(true);
    if (worker.joinable()) worker.join();
    plugin.Stop();
}

bool HostAudioThread::CaughtUp(int milliseconds) {
    const size_t heard = plugin.handler.Calls().size();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (carried.load() < heard) {
        if (!Running() || std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void HostAudioThread::Run() {
    std::vector<float> left(kBlockFrames), right(kBlockFrames);
    size_t passed = 0;
    while (!quit.load()) {
        const std::vector<RecordingHandler::Call> calls = plugin.handler.Calls();
        ParameterChanges changes;
        // With 3 calls passed and 5 logged, only indices 3 and 4 are looked at.
        for (size_t i = passed; i < calls.size(); ++i)
            if (calls[i].kind == 'p') changes.Add(calls[i].id, 0, calls[i].value);
        if (plugin.Process(kBlockFrames, left.data(), right.data(), nullptr, &changes) !=
            vst3::kResultOk)
            ++refusals;
        passed = calls.size();
        carried.store(passed);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::unique_ptr<HostAudioThread> AudioThreadIf(bool processing, Vst3Instance& plugin) {
    return processing ? std::make_unique<HostAudioThread>(plugin) : nullptr;
}
