// Standard MIDI File parsing: chunks, track events with running status, and the tempo map.
#include "Smf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Turns the bytes of a MIDI file into channel messages stamped with sample frames. The header
// comes first, because its track count and division steer the rest; then the events of the tracks
// are gathered into one list that holds messages and tempo changes side by side, still in ticks.
// Only when the tracks are all in is that list sorted and converted to frames, since a tempo
// change in one track also times the notes of the others. A parse error ends the work with false
// and a reason, and the caller's events are assigned only on success.
constexpr uint32_t kDefaultTempo = 500000; // microseconds per quarter note: 120 bpm
constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kSysExContinuation = 0xF7;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kChannelPressure = 0xD0;

// An event on the tick timeline: a channel message or a tempo change.
struct TickEvent {
    // Counted from the start of the track, not from the previous event, so events of different
    // tracks can be merged by sorting. The frame inside message stays 0 until ToFrames sets it.
    uint64_t tick = 0;
    bool isTempo = false;
    uint32_t tempo = 0;
    TimedEvent message;
};

// Bounds-checked big-endian reading over a byte range; any overrun sets failed.
class ByteReader {
public:
    ByteReader(const uint8_t* begin, const uint8_t* limit) : position(begin), end(limit) {}

    // Also true after a failed read, because Take then moves position to the end; loops that test
    // it therefore stop.
    bool AtEnd() const { return position >= end; }
    bool Failed() const { return failed; }
    size_t Remaining() const { return static_cast<size_t>(end - position); }

    // Gives 0 on an overrun, so a caller may read several bytes in a row and test Failed once
    // afterwards. Take has already advanced, hence the index of -1.
    uint8_t Byte() {
        if (!Take(1)) return 0;
        return position[-1];
    }
    uint8_t PeekByte() const { return AtEnd() ? 0 : *position; }
    uint32_t Big(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | Byte();
        return value;
    }
    // A variable-length quantity: at most four bytes of seven bits each.
    uint32_t VarLength(bool& tooLong) {
        // The high bit of a byte says that another follows: 0x81 0x48 gives 1 << 7 | 72 = 200. A
        // fourth byte with that bit still set is rejected. tooLong is set but not cleared here, so
        // callers start it at false. An overrun reads as a final 0 byte and shows only in Failed.
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t byte = Byte();
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80)) return value;
        }
        tooLong = true;
        return 0;
    }
    // The returned pointer marks the start of the skipped bytes, so this also serves to read a
    // block in place. The pointer lives only as long as the underlying buffer.
    const uint8_t* Skip(size_t count) {
        const uint8_t* start = position;
        return Take(count) ? start : nullptr;
    }

private:
    bool Take(size_t count) {
        // Compares counts instead of forming position + count, which could point far outside the
        // buffer when a file claims a huge length. Once failed, later reads fail too, even those
        // of zero bytes.
        if (failed || Remaining() < count) {
            failed = true;
            position = end;
            return false;
        }
        position += count;
        return true;
    }

    const uint8_t* position;
    const uint8_t* end;
    bool failed = false;
};

struct Header {
    uint16_t format = 0;
    uint16_t trackCount = 0;
    uint16_t division = 0;
};

bool ReadHeader(ByteReader& reader, Header& header, std::string& error) {
    const uint8_t* tag = reader.Skip(4);
    if (!tag || !std::equal(tag, tag + 4, "MThd")) {
        error = "not a Standard MIDI File (no MThd header)";
        return false;
    }
    uint32_t length = reader.Big(4);
    // The length must cover the three fields read below; this also keeps length - 6 from wrapping
    // around.
    if (reader.Failed() || length < 6 || reader.Remaining() < length) {
        error = "truncated or malformed MThd header";
        return false;
    }
    header.format = static_cast<uint16_t>(reader.Big(2));
    header.trackCount = static_cast<uint16_t>(reader.Big(2));
    header.division = static_cast<uint16_t>(reader.Big(2));
    // A longer header is legal, and its extra bytes are stepped over so that the next read starts
    // at a chunk.
    reader.Skip(length - 6);
    if (header.format > 1) {
        error = "MIDI file format " + std::to_string(header.format) +
                " is not supported (only formats 0 and 1)";
        return false;
    }
    if (header.division & 0x8000) {
        error = "SMPTE time division is not supported (only ticks per quarter note)";
        return false;
    }
    if (header.division == 0) {
        error = "time division of 0 ticks per quarter note";
        return false;
    }
    return true;
}

// Meta and system-exclusive events: only the tempo is kept; end of track sets done.
bool ReadMetaOrSysEx(ByteReader& reader, uint8_t status, uint64_t tick, std::vector<TickEvent>& out,
                     bool& done, std::string& error) {
    // System-exclusive events have no type byte; their length follows the status directly.
    uint8_t type = status == kMetaEvent ? reader.Byte() : 0;
    bool tooLong = false;
    uint32_t length = reader.VarLength(tooLong);
    const uint8_t* data = tooLong ? nullptr : reader.Skip(length);
    if (!data) {
        error = tooLong ? "bad variable-length number" : "truncated track";
        return false;
    }
    if (status != kMetaEvent) return true;
    // The tempo is three big-endian bytes: 07 A1 20 gives 500000 microseconds per quarter note. A
    // tempo event of another length is skipped like other meta events.
    if (type == kMetaTempo && length == 3) {
        TickEvent event;
        event.tick = tick;
        event.isTempo = true;
        event.tempo = static_cast<uint32_t>(data[0] << 16 | data[1] << 8 | data[2]);
        out.push_back(event);
    }
    done = type == kMetaEndOfTrack;
    return true;
}

bool ReadChannelMessage(ByteReader& reader, uint8_t status, uint64_t tick,
                        std::vector<TickEvent>& out, std::string& error) {
    uint8_t kind = status & 0xF0;
    int dataCount = kind == kProgramChange || kind == kChannelPressure ? 1 : 2;
    TickEvent event;
    event.tick = tick;
    event.message.status = status;
    event.message.data1 = reader.Byte();
    if (dataCount == 2) event.message.data2 = reader.Byte();
    if (reader.Failed()) {
        error = "truncated track";
        return false;
    }
    // Data bytes have seven bits, so a set high bit means the message was cut short. For one-byte
    // messages data2 is still 0 and does not affect the test.
    if ((event.message.data1 | event.message.data2) & 0x80) {
        error = "status byte where a data byte belongs";
        return false;
    }
    // A program change is still read in full, to leave the reader at the next delta time.
    if (kind != kProgramChange) out.push_back(event);
    return true;
}

// One event: delta time, status (or running status) and body. Sets done at end of track.
bool ReadTrackEvent(ByteReader& reader, uint64_t& tick, uint8_t& runningStatus,
                    std::vector<TickEvent>& out, bool& done, std::string& error) {
    bool tooLong = false;
    // Time advances for events that are later dropped too, or what follows them would come early.
    tick += reader.VarLength(tooLong);
    if (tooLong || reader.AtEnd()) {
        error = tooLong ? "bad variable-length number" : "truncated track";
        return false;
    }
    // The byte is only peeked at because under running status it is already the first data byte:
    // after 90 3C 64, the bytes 00 3E 64 mean delta 0 and another note on.
    uint8_t status = reader.PeekByte();
    if (status & 0x80) {
        reader.Byte();
    } else if (runningStatus) {
        status = runningStatus;
    } else {
        error = "data byte without a status byte";
        return false;
    }
    if (status == kMetaEvent || status == kSysEx || status == kSysExContinuation) {
        runningStatus = 0; // meta and system-exclusive events cancel running status
        return ReadMetaOrSysEx(reader, status, tick, out, done, error);
    }
    if (status >= 0xF0) {
        char text[64];
        std::snprintf(text, sizeof text, "unexpected status byte 0x%02X in a track", status);
        error = text;
        return false;
    }
    runningStatus = status;
    return ReadChannelMessage(reader, status, tick, out, error);
}

// The reader is a copy limited to one chunk. The track ends at its end-of-track event or where its
// bytes run out, and bytes after end of track are ignored.
bool ReadTrack(ByteReader track, std::vector<TickEvent>& out, std::string& error) {
    uint64_t tick = 0;
    uint8_t runningStatus = 0;
    bool done = false;
    while (!done && !track.AtEnd()) {
        if (!ReadTrackEvent(track, tick, runningStatus, out, done, error)) return false;
    }
    return true;
}

// Walks the chunks after the header: MTrk chunks are parsed, unknown chunks skipped.
bool ReadTracks(ByteReader& reader, const Header& header, std::vector<TickEvent>& out,
                std::string& error) {
    int tracksFound = 0;
    while (tracksFound < header.trackCount && !reader.AtEnd()) {
        const uint8_t* tag = reader.Skip(4);
        uint32_t length = reader.Big(4);
        const uint8_t* body = reader.Failed() ? nullptr : reader.Skip(length);
        if (!body) {
            error = "truncated chunk";
            return false;
        }
        // Skipped chunks do not count towards the announced number of tracks.
        if (!std::equal(tag, tag + 4, "MTrk")) continue;
        std::vector<TickEvent> trackEvents;
        if (!ReadTrack(ByteReader(body, body + length), trackEvents, error)) {
            error = "track " + std::to_string(tracksFound + 1) + ": " + error;
            return false;
        }
        out.insert(out.end(), trackEvents.begin(), trackEvents.end());
        ++tracksFound;
    }
    if (tracksFound < header.trackCount) {
        error = "truncated: the header announces " + std::to_string(header.trackCount) +
                " tracks, the file holds " + std::to_string(tracksFound);
        return false;
    }
    return true;
}

// Converts ticks to frames: the time of a tick is the time of the last tempo change plus the
// ticks since then at that tempo.
EventList ToFrames(std::vector<TickEvent>& tickEvents, uint16_t division, double sampleRate) {
    // Tracks were appended one after another, each in tick order, so a stable sort keeps track
    // order at equal ticks. A tempo change sharing a tick with a note does not move it, whichever
    // comes first, as no ticks have passed at the new tempo.
    std::stable_sort(tickEvents.begin(), tickEvents.end(),
                     [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    EventList events;
    uint64_t tempoTick = 0;
    double tempoSeconds = 0.0;
    double secondsPerTick = kDefaultTempo / (1e6 * division);
    for (const TickEvent& event : tickEvents) {
        // With a division of 480 a tick lasts 1/960 s at the default tempo, so tick 960 falls at 1
        // s. If the tempo becomes 1000000 there, tick 1440 falls at 1 + 480/480 = 2 s, frame 88200
        // at 44100 Hz.
        double seconds =
            tempoSeconds + static_cast<double>(event.tick - tempoTick) * secondsPerTick;
        if (event.isTempo) {
            tempoTick = event.tick;
            tempoSeconds = seconds;
            secondsPerTick = event.tempo / (1e6 * division);
            continue;
        }
        TimedEvent timed = event.message;
        // Rounded from the absolute time, so rounding errors do not add up along the file.
        timed.frame = std::llround(seconds * sampleRate);
        events.push_back(timed);
    }
    return events;
}

} // namespace

bool ParseSmf(const std::vector<uint8_t>& bytes, double sampleRate, EventList& events,
              std::string& error) {
    ByteReader reader(bytes.data(), bytes.data() + bytes.size());
    Header header;
    std::vector<TickEvent> tickEvents;
    if (!ReadHeader(reader, header, error) || !ReadTracks(reader, header, tickEvents, error)) {
        error = "bad MIDI file: " + error;
        return false;
    }
    events = ToFrames(tickEvents, header.division, sampleRate);
    return true;
}

bool ReadSmfFile(const std::string& path, double sampleRate, EventList& events,
                 std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read MIDI file " + path;
        return false;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    if (!ParseSmf(bytes, sampleRate, events, error)) {
        // Each level puts its context in front, as in "song.mid: bad MIDI file: track 2: truncated
        // track".
        error = path + ": " + error;
        return false;
    }
    return true;
}
