// Growth and removal of the held-note list.
#include "HeldNotes.h"

#include <cstdint>
#include <cstdlib>

namespace {
// Growable lists grow in steps of 4096 bytes.
constexpr int32_t kGrowthStep = 4096 / sizeof(int32_t);
} // namespace

HeldNotes::~HeldNotes() {
    std::free(notes);
}

void HeldNotes::Append(int32_t note) {
    if (count == capacity) {
        // A capacity an int32 or a size_t cannot count is refused like a failed allocation.
        const int64_t grown = int64_t{capacity} + kGrowthStep;
        if (grown > INT32_MAX || static_cast<uint64_t>(grown) > SIZE_MAX / sizeof(int32_t)) return;
        void* storage = std::realloc(notes, static_cast<size_t>(grown) * sizeof(int32_t));
        if (storage == nullptr) return;
        notes = static_cast<int32_t*>(storage);
        capacity = static_cast<int32_t>(grown);
    }
    notes[count++] = note;
}

void HeldNotes::RemoveAll(int32_t note) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (notes[i] != note) notes[kept++] = notes[i];
    }
    count = kept;
}
