// Writes the seed corpora of the fuzz targets: real chunks of a fresh instance and of every
// factory program, and short sessions in the input formats of the other targets.
#include "FuzzHost.h"
#include "ParamId.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr int kFactoryPrograms = 24; // "Init" and the 23 authored sounds
constexpr uint8_t kBankRequest = 0;
constexpr uint8_t kProgramRequest = 1;

void Write(const fs::path& directory, const std::string& name, const Bytes& bytes) {
    fs::create_directories(directory);
    std::ofstream file(directory / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Puts the request byte in front of the chunk, because the set-chunk target takes bit 0 of its
// first input byte as the index for effSetChunk. The bytes are copied at once, so a seed doesn't
// depend on the host or on later calls.
Bytes SavedChunk(FuzzHost& host, uint8_t request) {
    void* data = nullptr;
    VstIntPtr size = host.Dispatch(effGetChunk, request, 0, &data);
    // The size must be checked before it serves as the end of the copied range below.
    FuzzCheck(size > 0, "a fresh instance saves its chunks");
    Bytes seed{request};
    seed.insert(seed.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    return seed;
}

// Every parameter at one end of its range, and the settings that drive an oscillator far past
// the sample rate (triangle with full FM depth).
void WriteExtremeSeeds(const fs::path& directory) {
    for (float end : {0.0f, 1.0f}) {
        // A new instance for each end, so the second seed carries nothing over from the first.
        FuzzHost host;
        for (VstInt32 i = 0; i < host.effect->numParams; ++i)
            host.effect->setParameter(host.effect, i, end);
        Write(directory, end == 0.0f ? "program-all-minimum" : "program-all-maximum",
              SavedChunk(host, kProgramRequest));
    }
    // Another new instance: parameters not listed below keep their initial values instead of the
    // maximum left by the loop.
    FuzzHost host;
    const struct {
        VstInt32 index;
        float value;
    } fmTriangle[] = {{0, 0.2f},  {9, 0.5f},  {10, 1.0f}, {11, 1.0f},
                      {29, 1.0f}, {31, 1.0f}, {21, 0.0f}, {35, 0.0f}};
    for (const auto& setting : fmTriangle)
        host.effect->setParameter(host.effect, setting.index, setting.value);
    Write(directory, "program-fm-triangle", SavedChunk(host, kProgramRequest));
}

void WriteChunkSeeds(const fs::path& directory) {
    FuzzHost host;
    // The bank is saved before the loop selects programs, so it shows the instance as created.
    Write(directory, "bank-fresh", SavedChunk(host, kBankRequest));
    for (int program = 0; program < kFactoryPrograms; ++program) {
        // A program request saves the current program, so each one has to be selected before its
        // chunk is taken.
        host.Dispatch(effSetProgram, 0, program);
        char name[32];
        std::snprintf(name, sizeof name, "program-%02d", program);
        Write(directory, name, SavedChunk(host, kProgramRequest));
    }
    WriteExtremeSeeds(directory);
    // The loop left program 23 selected, and the extreme seeds use hosts of their own, so both
    // damaged variants below start from program 23.
    Bytes headerless = SavedChunk(host, kProgramRequest);
    // Removes the first eight bytes of the chunk, at positions 1 to 8 of the seed. Position 0 is
    // the request byte and has to stay.
    headerless.erase(headerless.begin() + 1, headerless.begin() + 9);
    Write(directory, "program-without-header", headerless);
    Bytes programAsBank = SavedChunk(host, kProgramRequest);
    // Only the request changes: program data arrives as if it were a bank.
    programAsBank[0] = kBankRequest;
    Write(directory, "program-as-bank", programAsBank);
}

// Event lists: a count, then per event a selector (low nibble 1 SysEx, 0 null, else MIDI),
// a delta byte (twice the frame, minus 16) and the MIDI bytes with detune and velocity.
Bytes Midi(uint8_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
    // Selector 0x02 has bit 7 clear, so the reader takes a one-byte delta. Frame 40 is written as
    // 28 and read back as 28 * 2 - 16 = 40; an odd frame loses one, so 17 becomes 16.
    return {0x02, static_cast<uint8_t>(frame / 2 + 8), status, data1, data2, 0, 0, 0};
}

Bytes List(std::initializer_list<Bytes> events) {
    // FuzzEventList takes this byte modulo maxEvents + 1, so the number of events must not exceed
    // the target's maximum or the reader falls out of step with the bytes.
    Bytes list{static_cast<uint8_t>(events.size())};
    for (const Bytes& event : events)
        list.insert(list.end(), event.begin(), event.end());
    return list;
}

// Lists follow one another without separators; the count at the start of each tells the reader
// where it ends.
Bytes Session(uint8_t voiceMode, std::initializer_list<Bytes> lists) {
    Bytes session{voiceMode};
    for (const Bytes& list : lists)
        session.insert(session.end(), list.begin(), list.end());
    return session;
}

void WriteEventSeeds(const fs::path& directory) {
    // Covers three ways to end a note: a note-off (0x80), a note-on with velocity 0, and
    // controller 123, all notes off.
    Write(
        directory, "poly-chord",
        Session(0, {List({Midi(0, 0x90, 60, 100), Midi(17, 0x90, 64, 90), Midi(40, 0x90, 67, 80)}),
                    List({Midi(100, 0x80, 60, 0), Midi(120, 0x90, 64, 0)}),
                    List({Midi(0, 0xB0, 123, 0)})}));
    // The two bends are the ends of the 14-bit range: data bytes 0, 0 are the lowest value and
    // 127, 127 the highest. The channels differ on purpose, in the low nibble of the status.
    Write(directory, "legato-bend",
          Session(2, {List({Midi(0, 0x90, 57, 127), Midi(60, 0x91, 69, 64)}),
                      List({Midi(10, 0xE0, 0, 0), Midi(200, 0xE3, 127, 127)}),
                      List({Midi(0, 0x80, 69, 0), Midi(80, 0x80, 57, 0)})}));
    // The count of 3 includes the note appended below. The SysEx entry is selector 0x01, delta
    // byte 8 (frame 0), length 4 and four bytes; the null entry is selector 0x00 and a delta byte,
    // which is read even though a null entry has no use for it.
    Bytes sysexAndNull = {3, 0x01, 8, 4, 0xF0, 0x7E, 0x01, 0xF7, 0x00, 8};
    Bytes note = Midi(0, 0x9F, 72, 1);
    sysexAndNull.insert(sysexAndNull.end(), note.begin(), note.end());
    Write(directory, "sysex-null-note", Session(1, {sysexAndNull}));
}

// Dispatcher calls: opcode, shape 0 (small index, value and opt), index byte, two value bytes,
// opt byte (times 750), then the opcode's own data: a guarded buffer's length (in 16s) and bytes.
Bytes Call(uint8_t opcode, int8_t index, int16_t value, uint8_t opt, const std::string& text) {
    // The value goes low byte first: 512 becomes 0x00, 0x02. An opt byte of 64 stands for 64 * 750
    // = 48000.
    Bytes call{opcode,
               0,
               static_cast<uint8_t>(index),
               static_cast<uint8_t>(value & 0xFF),
               static_cast<uint8_t>((value >> 8) & 0xFF),
               0,
               0,
               opt};
    // Leaves room for a terminating zero and rounds up to whole steps of 16, since the length byte
    // counts in 16s. An empty text takes 16 bytes, and the 19 characters of "receiveVstMidiEvent"
    // take 32.
    const size_t length = (text.size() + 1 + 15) / 16 * 16;
    call.push_back(static_cast<uint8_t>(length / 16));
    Bytes padded(length, 0);
    std::copy(text.begin(), text.end(), padded.begin());
    call.insert(call.end(), padded.begin(), padded.end());
    return call;
}

Bytes Join(std::initializer_list<Bytes> calls) {
    Bytes joined;
    for (const Bytes& call : calls)
        joined.insert(joined.end(), call.begin(), call.end());
    return joined;
}

void WriteDispatcherSeeds(const fs::path& directory) {
    Bytes sampleRate = Call(effSetSampleRate, 0, 0, 64, ""); // 48000 Hz
    // Written by hand because Call would append a buffer: this opcode is given the eight leading
    // bytes only, and extra ones would be read as the next call. Index 1 asks for the program
    // form.
    Bytes getChunk = {effGetChunk, 0, 1, 0, 0, 0, 0, 0};
    Write(directory, "session",
          Join({sampleRate, Call(effSetBlockSize, 0, 512, 0, ""), Call(effSetProgram, 0, 3, 0, ""),
                getChunk, Call(effCanDo, 0, 0, 0, "receiveVstMidiEvent"),
                Call(effString2Parameter, kFilterEnabled, 0, 0, "on"),
                Call(effSetProgramName, 0, 0, 0, "Lead"),
                Call(effGetParamDisplay, kFilterCutoff, 0, 0, ""),
                Call(effGetProgramNameIndexed, 5, 0, 0, ""), Call(effVendorSpecific, 7, 13, 0, ""),
                Call(effGetOutputProperties, 1, 0, 0, "")}));
    Write(directory, "unknown-opcodes",
          Join({Call(80, 0, 0, 0, ""), Call(71, 0, 0, 0, ""), Call(77, 0, 1, 0, ""),
                Call(effMainsChanged, 0, 0, 0, ""), Call(effGetMidiKeyName, 0, 0, 0, "")}));
}

Bytes Text(int8_t index, const std::string& text) {
    // The target subtracts one after its modulo, so -1 is stored as 0 and 12 as 13. With 38
    // parameters the modulo is 40, and index 38 is stored as 39 and survives it.
    Bytes seed{static_cast<uint8_t>(index + 1)};
    // No terminator is written: the target takes all remaining bytes as text, and its zero-filled
    // buffer ends them.
    seed.insert(seed.end(), text.begin(), text.end());
    return seed;
}

void WriteStringSeeds(const fs::path& directory) {
    // The numbers probe different limits: 1e308 fits a double but not a float, while 1e400
    // overflows a double too. Index 38 is one past the last parameter.
    const struct {
        const char* name;
        int8_t index;
        const char* text;
    } seeds[] = {
        {"filter-on", 12, "on"},
        {"filter-off", 12, "off"},
        {"cutoff", 13, "1234.5"},
        {"coarse", 1, "-12"},
        {"huge", 37, "1e308"},
        {"beyond-double", 2, "1e400"},
        {"not-a-number", 14, "nan"},
        {"infinity", 30, "-inf"},
        {"hex-float", 8, "0x1p-3"},
        {"trailing-text", 27, " -3.5e2xyz"},
        {"empty", 0, ""},
        {"out-of-range", 38, "1"},
    };
    for (const auto& seed : seeds)
        Write(directory, seed.name, Text(seed.index, seed.text));
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    WriteChunkSeeds(root / "setchunk");
    WriteEventSeeds(root / "events");
    WriteDispatcherSeeds(root / "dispatcher");
    WriteStringSeeds(root / "string2parameter");
    return 0;
}
