// The MIDI file parser: event timing through the tempo map, running status, and bad files.
#include "Smf.h"
#include "SmfBytes.h"

#include <gtest/gtest.h>

namespace {

// Feeds hand-built images to the parser and checks either the events and their frames or the text
// of the error. One two-track image covers tempo changes, running status and skipped data, and a
// table pairs each damaged image with a part of the message it must give. At this rate a half
// second is 22050 frames and a quarter second 11025, so the expected frames are whole numbers.
constexpr double kRate = 44100.0;

// Track 1 holds the tempo map: 120 bpm, then 240 bpm from tick 960. Track 2 plays notes with
// running status; a system-exclusive message cancels the running status, a program change is
// dropped. An unknown chunk between the tracks is skipped.
Bytes TwoTrackFile() {
    // Tempo is in microseconds per quarter note: 60000000 / 500000 is 120 bpm. The 960 counts from
    // the event before it, here at tick 0.
    Bytes conductor = Join({TempoEvent(0, 500000), TempoEvent(960, 250000), EndOfTrack()});
    // Each VarLength is the distance from the event before, so the ticks noted beside the events
    // are running sums. {60, 0} is a note-on with velocity 0 and is expected to come out as 0x90,
    // not turned into a note-off.
    Bytes notes = Join({
        VarLength(0),
        {0x90, 60, 100}, // tick 0
        VarLength(480),
        {64, 90}, // tick 480, running status
        VarLength(480),
        {60, 0}, // tick 960, running status
        VarLength(0),
        {0xF0, 0x03, 0x7E, 0x7F, 0xF7},
        VarLength(480),
        {0xE1, 0x00, 0x40}, // tick 1440, new status after the sysex
        VarLength(0),
        {0xB1, 7, 100},
        VarLength(0),
        {0xC1, 5},
        VarLength(480),
        {0x80, 64, 0}, // tick 1920
        EndOfTrack(),
    });
    return Join({Header(1, 2, 480), Chunk("MTrk", conductor), Chunk("XFIH", {1, 2, 3}),
                 Chunk("MTrk", notes)});
}

TEST(Smf, TimesEventsThroughTheTempoMapWithRunningStatus) {
    EventList events;
    std::string error;
    ASSERT_TRUE(ParseSmf(TwoTrackFile(), kRate, events, error)) << "a valid file parses: " << error;

    // 480 ticks are half a second at 120 bpm and a quarter second at 240 bpm.
    const TimedEvent expected[] = {
        {0, 0x90, 60, 100},     {22050, 0x90, 64, 90}, {44100, 0x90, 60, 0},
        {55125, 0xE1, 0, 0x40}, {55125, 0xB1, 7, 100}, {66150, 0x80, 64, 0},
    };
    // Has to stop the test on a mismatch, because the loop below indexes expected up to
    // events.size(). The frames add up by tempo: tick 960 is 1 s, tick 1440 is 1.25 s, and 1.25 *
    // 44100 = 55125.
    ASSERT_EQ(events.size(), std::size(expected))
        << "every channel message but the program change comes out";
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].frame, expected[i].frame) << "event " << i << " lands on its frame";
        EXPECT_EQ(events[i].status, expected[i].status) << "event " << i << " keeps its status";
        EXPECT_EQ(events[i].data1, expected[i].data1) << "event " << i << " keeps data 1";
        EXPECT_EQ(events[i].data2, expected[i].data2) << "event " << i << " keeps data 2";
    }
}

TEST(Smf, TimesScaleWithTheSampleRate) {
    EventList events;
    std::string error;
    // OneNoteFile holds no tempo event, so these frames also depend on the parser starting at 120
    // bpm.
    ASSERT_TRUE(ParseSmf(OneNoteFile(), 48000.0, events, error)) << error;
    ASSERT_EQ(events.size(), 2u) << "note on and note off";
    EXPECT_EQ(events[0].frame, 24000) << "a quarter note at 120 bpm is half a second";
    EXPECT_EQ(events[1].frame, 48000) << "two quarter notes are one second";
}

// One damaged image. The reason is only a part of the expected message, so the message may hold
// more detail around it.
struct BadFile {
    const char* name;
    Bytes bytes;
    const char* reason;
};

TEST(Smf, RefusesBadFilesWithAReason) {
    // Four bytes of track data, used below under a chunk length of 0x100, so the chunk claims 256
    // bytes and runs past the end of the file.
    Bytes note = {0x00, 0x90, 60, 100};
    // The division 0xE728 has its top bit set, which marks SMPTE timing. The five-byte delta sets
    // the continuation bit on its first four bytes, while a MIDI file allows four bytes in total.
    const BadFile cases[] = {
        {"empty file", {}, "no MThd header"},
        {"another format's header", Chunk("RIFF", Be(0, 6)), "no MThd header"},
        {"header cut short", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, "truncated"},
        {"SMPTE division", Header(0, 1, 0xE728), "SMPTE time division is not supported"},
        {"format 2", Header(2, 1, 480), "format 2 is not supported"},
        {"zero division", Header(0, 1, 0), "time division of 0"},
        {"track longer than the file",
         Join({Header(0, 1, 480), Bytes{'M', 'T', 'r', 'k', 0, 0, 1, 0}, note}), "truncated chunk"},
        {"fewer tracks than announced", Join({Header(1, 2, 480), Chunk("MTrk", EndOfTrack())}),
         "announces 2 tracks, the file holds 1"},
        {"event cut short", Join({Header(0, 1, 480), Chunk("MTrk", {0x00, 0x90, 60})}),
         "truncated track"},
        {"data byte first", Join({Header(0, 1, 480), Chunk("MTrk", {0x00, 60, 100})}),
         "data byte without a status byte"},
        {"delta of five bytes",
         Join({Header(0, 1, 480), Chunk("MTrk", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1})}),
         "bad variable-length number"},
        {"status in a data slot", Join({Header(0, 1, 480), Chunk("MTrk", {0x00, 0x90, 60, 0x90})}),
         "status byte where a data byte belongs"},
    };
    // The checks in the loop are EXPECT, so one failing image does not hide the others, and error
    // is new on each pass, so no text carries over.
    for (const BadFile& bad : cases) {
        EventList events;
        std::string error;
        EXPECT_FALSE(ParseSmf(bad.bytes, kRate, events, error)) << bad.name << " is refused";
        // With a start position of 0, rfind can match only at the front, which makes this a prefix
        // check.
        EXPECT_EQ(error.rfind("bad MIDI file: ", 0), 0u) << bad.name << " says what is wrong";
        EXPECT_NE(error.find(bad.reason), std::string::npos)
            << bad.name << " gives the reason \"" << bad.reason << "\", not \"" << error << "\"";
    }
}

TEST(Smf, MissingFileIsAnError) {
    EventList events;
    std::string error;
    EXPECT_FALSE(ReadSmfFile("/nonexistent/tune.mid", kRate, events, error))
        << "a missing file is refused";
    EXPECT_NE(error.find("cannot read MIDI file /nonexistent/tune.mid"), std::string::npos)
        << "the message names the file: " << error;
}

} // namespace
