// The keys currently held, in the order their note-ons were handled; a key may repeat.
#pragma once

#include <cstdint>

class HeldNotes {
public:
    HeldNotes() = default;
    ~HeldNotes();
    HeldNotes(const HeldNotes&) = delete;
    HeldNotes& operator=(const HeldNotes&) = delete;

    // Appends a key. May allocate (this is the one allocation the render path allows); when
    // the storage cannot grow the key is not recorded.
    void Append(int32_t note);

    // Removes every entry equal to `note`; the others keep their order.
    void RemoveAll(int32_t note);

    void Clear() { count = 0; }
    bool Empty() const { return count == 0; }
    int32_t Count() const { return count; }
    int32_t At(int32_t index) const { return notes[index]; }
    int32_t Last() const { return notes[count - 1]; }

private:
    int32_t* notes = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
