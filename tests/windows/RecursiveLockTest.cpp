// RecursiveLock of the platform it is built for: re-entry by the holder, exclusion of others.
#include "RecursiveLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

} // namespace
