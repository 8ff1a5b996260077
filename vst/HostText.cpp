// Bounded, terminated text copies into host buffers.
#include "HostText.h"

#include <cstring>

namespace {
bool IsContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}
} // namespace

void CopyHostText(char* destination, const char* source, size_t capacity) {
    if (!destination || capacity == 0) return;
    if (!source) source = "";
    size_t length = std::strlen(source);
    if (length >= capacity) {
        length = capacity - 1;
        // Never leave half of a multi-byte character at the end.
        while (length > 0 && IsContinuationByte(static_cast<unsigned char>(source[length])))
            --length;
    }
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}
