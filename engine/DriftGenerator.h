// The process-wide random source of the pitch drift, shared by every engine in the process.
#pragma once

#include <cstdint>

// The three state words of the xorshift generator.
struct DriftState {
    uint32_t x;
    uint32_t y;
    uint32_t z;
};

class DriftGenerator {
public:
    // Draws the next `count` words of the shared sequence into `words`, in order. Engines
    // rendering on different threads each get whole runs of the one sequence.
    static void Draw(uint32_t* words, int count);

    // A copy of the current state words, for comparing against a private generator.
    static DriftState Snapshot();
    // Sets the state words, so that a test can replay the sequence from a snapshot.
    static void Restore(const DriftState& state);
};

// One step of Marsaglia's three-word xorshift; returns the new z.
inline uint32_t NextDriftWord(DriftState& s) {
    uint32_t t = s.x ^ (s.x << 16);
    t = t ^ (t >> 5);
    t = t ^ (t << 1);
    s.x = s.y;
    s.y = s.z;
    s.z = t ^ s.x ^ s.y;
    return s.z;
}
