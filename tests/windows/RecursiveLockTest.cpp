// RecursiveLock of the platform it is built for: re-entry by the holder, exclusion of others.
#include "RecursiveLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(RecursiveLock, HolderReentersAndOthersWaitUntilTheLastLeave) {
    RecursiveLock lock;
    std::atomic<bool> otherEntered{false};
    lock.Enter();
    lock.Enter(); // a second entry by the holder must not block
    std::thread other([&] {
        LockGuard hold(lock);
        otherEntered = true;
    });
    Pause();
    EXPECT_FALSE(otherEntered) << "another thread should wait while the lock is held twice";
    lock.Leave();
    Pause();
    EXPECT_FALSE(otherEntered) << "another thread should wait until every entry has left";
    lock.Leave();
    other.join();
    EXPECT_TRUE(otherEntered) << "another thread should enter once the holder has left";
}

TEST(RecursiveLock, NestedGuardsOnManyThreadsLoseNoUpdate) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    RecursiveLock lock;
    long counter = 0; // plain on purpose: only the lock keeps the updates apart
    std::thread threads[kThreads];
    for (std::thread& thread : threads) {
        thread = std::thread([&] {
            for (int i = 0; i < kRounds; ++i) {
                LockGuard outer(lock);
                LockGuard inner(lock);
                counter = counter + 1;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, long{kThreads} * kRounds) << "every locked increment should count";
}

TEST(RecursiveLock, AWaitingProcessCallGoesBeforeEveryOtherThread) {
    RecursiveLock lock;
    std::string order; // written under the lock
    lock.Enter();
    std::thread audio([&] {
        AudioLockGuard hold(lock);
        order += 'a';
    });
    Pause(); // the process call now waits
    std::thread host([&] {
        LockGuard hold(lock);
        order += 'h';
    });
    Pause();
    bool tried = true;
    std::thread trying([&] { tried = lock.TryEnter(); });
    trying.join();
    EXPECT_FALSE(tried) << "no other thread should try its way in while audio waits";
    lock.Enter(); // the holder itself re-enters without waiting
    lock.Leave();
    lock.Leave();
    {
        LockGuard again(lock); // at once, before the woken threads run: still after audio
        order += 'm';
    }
    audio.join();
    host.join();
    ASSERT_EQ(order.size(), 3u) << "every thread should have entered once";
    EXPECT_EQ(order[0], 'a') << "the waiting process call should enter first, also before the "
                                "thread that just left and came straight back";
    EXPECT_TRUE(lock.TryEnter()) << "a free lock should be taken by a try";
    lock.Leave();
}

TEST(RecursiveLock, TheAudioThreadReentersAndEntersAheadBetweenItsBlocks) {
    RecursiveLock lock;
    std::string order;
    std::atomic<bool> blockDone{false};
    lock.Enter();
    std::thread audio([&] {
        {
            AudioLockGuard block(lock);
            LockGuard nested(lock); // a host call made from inside the process call
            order += 'a';
        }
        blockDone = true;
        while (blockDone.load()) // until the host thread below waits too
            std::this_thread::yield();
        LockGuard events(lock); // event delivery on the audio thread, before the next block
        order += 'e';
    });
    Pause();
    lock.Leave();
    while (!blockDone.load())
        std::this_thread::yield();
    lock.Enter(); // hold again, so that both threads below must wait
    blockDone = false;
    Pause(); // the audio thread's event delivery waits now
    std::thread host([&] {
        LockGuard hold(lock);
        order += 'h';
    });
    Pause();
    lock.Leave();
    audio.join();
    host.join();
    EXPECT_EQ(order, "aeh") << "the audio thread's own host calls should go before other threads";
}

using Clock = std::chrono::steady_clock;

// The steady audio thread below makes other threads keep 10 ms clear of a block's start. A
// scenario tells something only when its last block ran its part within kInTime of that start:
// a loaded machine may stall a thread longer.
constexpr auto kInTime = std::chrono::milliseconds(8);

// Until `done` or 4 ms: far longer than an entry into a free lock takes once the entering
// thread has started its call, and short enough to stay in time when it is held off.
void WaitShorterThanAHoldOff(const std::function<bool()>& done) {
    const auto giveUp = Clock::now() + std::chrono::milliseconds(4);
    while (!done() && Clock::now() < giveUp)
        std::this_thread::yield();
}

// A steady audio thread: a block every 80 ms, each starting with an automation entry and
// ending with the process call. `duringLastBlock` runs in the fourth block between the two.
// Returns how long the fourth block took from its start to the end of `duringLastBlock`.
Clock::duration RunSteadyAudioThread(RecursiveLock& lock,
                                     const std::function<void()>& duringLastBlock,
                                     bool lastBlockEnds) {
    const auto start = Clock::now();
    for (int block = 0; block < 3; ++block) {
        std::this_thread::sleep_until(start + block * std::chrono::milliseconds(80));
        { LockGuard automation(lock); }
        AudioLockGuard process(lock);
    }
    std::this_thread::sleep_until(start + 3 * std::chrono::milliseconds(80));
    const auto blockStart = Clock::now();
    { LockGuard automation(lock); }
    duringLastBlock();
    const auto took = Clock::now() - blockStart;
    if (lastBlockEnds) AudioLockGuard process(lock);
    return took;
}

// Runs `attempt` (a fresh lock and threads each time, returning its last block's time) until one
// ran in time, at most five times; false when none did.
bool RanInTime(const std::function<Clock::duration()>& attempt) {
    for (int tries = 0; tries < 5; ++tries)
        if (attempt() < kInTime) return true;
    return false;
}

const char* const kStalled = "the machine stalled the threads past the hold-off in every try";

TEST(RecursiveLock, OtherThreadsKeepOutOfTheAudioThreadsBlock) {
    std::string order; // written under the lock
    const bool inTime = RanInTime([&] {
        RecursiveLock lock;
        order.clear();
        std::thread host;
        Clock::duration took{};
        std::thread audio([&] {
            took = RunSteadyAudioThread(
                lock,
                [&] {
                    std::atomic<bool> started{false};
                    host = std::thread([&] {
                        started = true;
                        LockGuard hold(lock);
                        order += 'h';
                    });
                    while (!started.load())
                        std::this_thread::yield();
                    // The lock is free now, but the block has not ended yet.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    LockGuard marker(lock);
                    order += 'p';
                },
                true);
        });
        audio.join();
        host.join();
        return took;
    });
    if (!inTime) GTEST_SKIP() << kStalled;
    EXPECT_EQ(order, "ph") << "a host call made inside the audio thread's block should wait "
                              "for the block's end";
}

TEST(RecursiveLock, AHoldOffEndsWhenTheAudioThreadLeavesItsBlockOpen) {
    RecursiveLock lock;
    std::atomic<bool> entered{false};
    std::thread audio([&] {
        RunSteadyAudioThread(
            lock,
            [&] {
                std::thread host([&] {
                    LockGuard hold(lock);
                    entered = true;
                });
                host.join(); // no process call follows: the host thread must get in anyway
            },
            false);
    });
    audio.join();
    EXPECT_TRUE(entered.load());
}

TEST(RecursiveLock, AnotherOfTheHostsAudioThreadsDoesNotHoldOff) {
    std::string order; // written under the lock
    const bool inTime = RanInTime([&] {
        RecursiveLock lock;
        order.clear();
        std::atomic<int> step{0};
        // A worker that rendered a block before the steady audio thread took over, as in hosts
        // that move blocks between threads: its entries are a block's own and go in at once.
        std::thread worker([&] {
            { AudioLockGuard earlier(lock); }
            step = 1;
            while (step.load() != 2)
                std::this_thread::yield();
            step = 3;
            LockGuard automation(lock);
            order += 'w';
            step = 4;
        });
        while (step.load() != 1)
            std::this_thread::yield();
        Clock::duration took{};
        std::thread audio([&] {
            took = RunSteadyAudioThread(
                lock,
                [&] {
                    step = 2;
                    while (step.load() < 3)
                        std::this_thread::yield();
                    WaitShorterThanAHoldOff([&] { return step.load() == 4; });
                    LockGuard marker(lock);
                    order += 'p';
                },
                true);
        });
        audio.join();
        worker.join();
        return took;
    });
    if (!inTime) GTEST_SKIP() << kStalled;
    EXPECT_EQ(order, "wp");
}

TEST(RecursiveLock, NobodyHoldsOffWhileTheAudioThreadCallsTheHost) {
    bool enteredDuringCall = false;
    const bool inTime = RanInTime([&] {
        RecursiveLock lock;
        std::atomic<bool> entered{false};
        std::thread host;
        Clock::duration took{};
        std::thread audio([&] {
            took = RunSteadyAudioThread(
                lock,
                [&] {
                    // A host may serve the call only once another of its threads got through.
                    AudioCallOut out(lock);
                    std::atomic<bool> started{false};
                    host = std::thread([&] {
                        started = true;
                        LockGuard hold(lock);
                        entered = true;
                    });
                    while (!started.load())
                        std::this_thread::yield();
                    WaitShorterThanAHoldOff([&] { return entered.load(); });
                    enteredDuringCall = entered.load();
                },
                true);
        });
        audio.join();
        host.join();
        return took;
    });
    if (!inTime) GTEST_SKIP() << kStalled;
    EXPECT_TRUE(enteredDuringCall) << "the host thread should have entered during the call";
}

} // namespace
