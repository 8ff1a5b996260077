// The host's audio thread beside an open editor: it processes block after block and passes the
// editor's edits on to the processor, as a host does with what its component handler heard.
#pragma once

#include "Vst3TestHost.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

class HostAudioThread {
public:
    // Starts processing from this thread (the host's UI thread), then the audio thread, whose
    // every block carries the performEdit values the handler heard since the block before.
    explicit HostAudioThread(Vst3Instance& plugin);
    ~HostAudioThread(); // the audio thread ends, then processing stops
    HostAudioThread(const HostAudioThread&) = delete;
    HostAudioThread& operator=(const HostAudioThread&) = delete;

    bool Running() const { return worker.joinable(); }
    // Waits until a finished block has carried every call the handler had heard when asked;
    // false after `milliseconds`.
    bool CaughtUp(int milliseconds = 2000);
    // Blocks whose process call was refused.
    int Refusals() const { return refusals.load(); }

private:
    void Run();

    Vst3Instance& plugin;
    std::atomic<bool> quit{false};
    std::atomic<size_t> carried{0}; // handler calls a finished block has passed on
    std::atomic<int> refusals{0};
    std::thread worker;
};

// The drag tests' host: an audio thread when `processing`, else none.
std::unique_ptr<HostAudioThread> AudioThreadIf(bool processing, Vst3Instance& plugin);
