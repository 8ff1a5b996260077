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

    // Hands the next `count` words of the sequence to step(word) one by one, as Draw would give
    // them, while no other engine draws: for a loop that uses each word as it comes, so that the
    // generator's arithmetic overlaps the loop's. Keep `step` to a few arithmetic steps.
    template <class Step> static void Stream(int count, Step step);

    // A copy of the current state words, for comparing against a private generator.
    static DriftState Snapshot();
    // Sets the state words, so that a test can replay the sequence from a snapshot.
    static void Restore(const DriftState& state);

private:
    // Waits for the state words and returns them; Release gives them back.
    static DriftState& Acquire();
    static void Release();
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

template <class Step> void DriftGenerator::Stream(int count, Step step) {
    DriftState& shared = Acquire();
    DriftState state = shared; // a copy that no store of step's can alias
    for (int i = 0; i < count; ++i)
        step(NextDriftWord(state));
    shared = state;
    Release();
}
