// SMF image building for tests.
#include "SmfBytes.h"

#include <fstream>

// Builds MIDI file images from the inside out: numbers become bytes, Join strings them into events
// and a track body, and Chunk puts a tag and a length in front. The length is taken from the body
// as given, so a body must be finished before it is wrapped.
Bytes Be(uint64_t value, int count) {
    Bytes bytes;
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    return bytes;
}

Bytes VarLength(uint32_t value) {
    Bytes bytes{static_cast<uint8_t>(value & 0x7F)};
    // The lowest seven bits go last with the top bit clear; each higher group goes in front with
    // it set. 480 gives 0x83 0x60, and 0 stays one 0x00 byte.
    while (value >>= 7)
        bytes.insert(bytes.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

Bytes Chunk(const char* tag, const Bytes& body) {
    // Takes four characters from tag without looking for a terminator, so tag must hold at least
    // four.
    return Join({Bytes(tag, tag + 4), Be(static_cast<uint32_t>(body.size()), 4), body});
}

Bytes Header(uint16_t format, uint16_t tracks, uint16_t division) {
    return Chunk("MThd", Join({Be(format, 2), Be(tracks, 2), Be(division, 2)}));
}

Bytes TempoEvent(uint32_t delta, uint32_t microsPerQuarter) {
    return Join({VarLength(delta), {0xFF, 0x51, 0x03}, Be(microsPerQuarter, 3)});
}

Bytes EndOfTrack(uint32_t delta) {
    return Join({VarLength(delta), {0xFF, 0x2F, 0x00}});
}

Bytes OneNoteFile() {
    Bytes track =
        Join({VarLength(480), {0x90, 60, 100}, VarLength(480), {0x80, 60, 0}, EndOfTrack()});
    return Join({Header(0, 1, 480), Chunk("MTrk", track)});
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends here as false, since writing to a failed stream does nothing.
    return static_cast<bool>(file);
}
