// Fixed-size text copies that never overrun and never split a UTF-8 sequence.
#include "FixedText.h"

#include <cstring>

namespace {
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

void CopyFixedText(char* dest, int size, const char* source) {
    CopyFixedText(dest, size, source, source ? static_cast<int>(std::strlen(source)) : 0);
}

void CopyFixedText(char* dest, int size, const char* source, int length) {
    if (!dest || size < 1) return;
    int count = 0;
    if (source) {
        while (count < length && source[count] != '\0')
            ++count;
    }
    if (count > size - 1) {
        count = size - 1;
        // source[count] is the first byte left out; back off to the start of its character.
        while (count > 0 && IsContinuationByte(source[count]))
            --count;
    }
    if (count > 0) std::memcpy(dest, source, static_cast<size_t>(count));
    dest[count] = '\0';
}
