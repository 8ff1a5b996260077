// RecursiveLock of the platform it is built for: re-entry by the holder, exclusion of others.
#include "RecursiveLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// With `audio` waiting for `lock`, held by this thread, a host thread asks for it too; then the
// lock is left, and both threads are joined. The host thread adds 'h' to `order`.
void ReleaseToAudioAndHost(RecursiveLock& lock, std::string& order, std::thread& audio) {
    std::thread host([&] {
        LockGuard hold(lock);
        order += 'h';
    });
    Pause();
    lock.Leave();
    audio.join();
    host.join();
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
    ReleaseToAudioAndHost(lock, order, audio);
    EXPECT_EQ(order, "aeh") << "the audio thread's own host calls should go before other threads";
}

TEST(RecursiveLock, AThreadMarkedForAudioEntersAheadBeforeItsFirstProcessCall) {
    RecursiveLock lock;
    std::string order;
    std::atomic<bool> marked{false};
    lock.Enter();
    std::thread audio([&] {
        lock.MarkAudioThread(); // a face's audio thread, about to apply its parameter changes
        marked = true;
        LockGuard automation(lock);
        order += 'a';
    });
    while (!marked.load())
        std::this_thread::yield();
    Pause(); // the automation entry waits now
    ReleaseToAudioAndHost(lock, order, audio);
    EXPECT_EQ(order, "ah") << "the marked audio thread should enter before the host thread";
}

} // namespace
