// A lock held on a thread of its own, as a busy host thread holds stateLock, for the tests that
// show a window layer painting while another thread is inside the plug-in.
#pragma once

#include "RecursiveLock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Holds `lock` from construction until destruction; `whileHeld` runs on that thread first,
// inside the lock. The constructor returns once the lock is held.
class HeldLock {
public:
    HeldLock(RecursiveLock& lock, const std::function<void()>& whileHeld)
        : holder([this, &lock, whileHeld] {
              LockGuard hold(lock);
              whileHeld();
              held.store(true);
              while (!released.load())
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }) {
        while (!held.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HeldLock() {
        released.store(true);
        holder.join();
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    std::thread holder;
};
