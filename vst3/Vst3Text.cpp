// UTF-8 to UTF-16 and back for names, program names and parameter texts.
#include "Vst3Text.h"

#include <cstdint>

namespace {
// The code point at `text`, advancing past it; malformed bytes read as U+FFFD.
uint32_t NextCodePoint(const unsigned char*& text) {
    // The caller checks that the text is not at its terminator; at least one byte is consumed, so
    // its loop always moves on.
    const unsigned char lead = *text++;
    if (lead < 0x80) return lead;
    // The lead byte tells how many bytes follow: 0xE2 gives 2, while 0x80 to 0xBF cannot start a
    // character and gives -1.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead >= 0xF8) return 0xFFFD;
    // Keeps the lead's payload bits: masks 0x1F, 0x0F and 0x07 for 1, 2 and 3 following bytes. E2
    // 82 AC grows from 0x2 to 0x82 to 0x20AC.
    uint32_t point = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The terminator fails this test too, so a cut-off sequence never reads past the end. The
        // byte that failed stays unread and starts the next character.
        if ((*text & 0xC0) != 0x80) return 0xFFFD;
        point = (point << 6) | (*text++ & 0x3F);
    }
    // Four bytes can spell values beyond Unicode: F4 90 80 80 gives 0x110000.
    return point > 0x10FFFF ? 0xFFFD : point;
}

// Appends `point` as UTF-8 if it fits in the bytes left before the terminator.
bool PutUtf8(uint32_t point, char*& out, const char* end) {
    unsigned char bytes[4];
    int count = 0;
    if (point < 0x80) {
        bytes[count++] = static_cast<unsigned char>(point);
    } else if (point < 0x800) {
        bytes[count++] = static_cast<unsigned char>(0xC0 | (point >> 6));
        bytes[count++] = static_cast<unsigned char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        bytes[count++] = static_cast<unsigned char>(0xE0 | (point >> 12));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | (point & 0x3F));
    } else {
        bytes[count++] = static_cast<unsigned char>(0xF0 | (point >> 18));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((point >> 12) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | (point & 0x3F));
    }
    // Checked before any byte is written, so a character is never cut in half and `out` moves only
    // on success.
    if (end - out < count) return false;
    for (int i = 0; i < count; ++i)
        *out++ = static_cast<char>(bytes[i]);
    return true;
}
} // namespace

void CopyToUtf16(const char* text, vst3::char16* out, size_t units) {
    // With no room even for a terminator, nothing is written.
    if (!out || units == 0) return;
    size_t used = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*in) {
        uint32_t point = NextCodePoint(in);
        if (point < 0x10000) {
            // One unit stays free for the terminator; the pair below needs two free besides it.
            if (used + 1 >= units) break;
            out[used++] = static_cast<vst3::char16>(point);
        } else {
            if (used + 2 >= units) break;
            // U+1F600 leaves 0xF600: the upper ten bits give 0xD83D, the lower ten 0xDE00.
            point -= 0x10000;
            out[used++] = static_cast<vst3::char16>(0xD800 + (point >> 10));
            out[used++] = static_cast<vst3::char16>(0xDC00 + (point & 0x3FF));
        }
    }
    out[used] = 0;
}

void CopyFromUtf16(const vst3::char16* text, char* out, size_t bytes) {
    if (!out || bytes == 0) return;
    char* next = out;
    // The last byte is kept back for the terminator.
    const char* end = out + bytes - 1;
    for (; text && *text; ++text) {
        uint32_t point = *text;
        // Looking one unit ahead stays inside the text: at worst it is the terminator, which is no
        // low surrogate.
        if (point >= 0xD800 && point < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            point = 0x10000 + ((point - 0xD800) << 10) + (text[1] - 0xDC00);
            ++text;
        } else if (point >= 0xD800 && point < 0xE000) {
            // Half a surrogate pair has no character of its own.
            point = 0xFFFD;
        }
        // Stops at the first character that does not fit, even if a shorter one follows.
        if (!PutUtf8(point, next, end)) break;
    }
    *next = '\0';
}
