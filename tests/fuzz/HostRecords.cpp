// Guarded host buffers and fuzz-built event lists.
#include "HostRecords.h"

#include "FuzzHost.h"

#include <algorithm>
#include <cstring>

namespace {
// Builds the memory that the fuzz targets pass to the plug-in. GuardedBuffer keeps a fixed byte
// pattern behind its usable area; Fill rewrites only that area, so CheckCanary can compare the
// pattern after a call. FuzzEventList decodes input bytes into events held in its own vectors,
// then lays out a VstEvents header pointing at them, so the object must outlive any use of
// Events().
constexpr uint8_t kCanary = 0xA5;
constexpr size_t kCanaryBytes = 256;
constexpr int kMaxSysExBytes = 256;

enum EventKind { kNullEntry = 0, kSysEx = 1 }; // any other selector makes a MIDI event
} // namespace

// The usable bytes start as 0xA5 too, so without a Fill a text the plug-in never writes has no
// terminator.
GuardedBuffer::GuardedBuffer() : bytes(kBytes + kCanaryBytes, kCanary) {}

void GuardedBuffer::Fill(const uint8_t* source, size_t count) {
    // Capping at 4095 leaves the last usable byte zero, which terminates even the longest text.
    count = std::min(count, kBytes - 1);
    std::memset(bytes.data(), 0, kBytes);
    if (count > 0) std::memcpy(bytes.data(), source, count);
}

void GuardedBuffer::Fill(FuzzInput& input) {
    size_t length = 0;
    // The length byte is read first; its maximum, 255 * 16 = 4080, stays under the cap in Fill.
    const uint8_t* source = input.Bytes(input.Byte() * size_t{16}, &length);
    Fill(source, length);
}

// One comparison of the whole guard: a check per byte made this a fifth of each input's time.
void GuardedBuffer::CheckCanary() const {
    static const std::vector<uint8_t> kGuard(kCanaryBytes, kCanary);
    FuzzCheck(std::memcmp(bytes.data() + kBytes, kGuard.data(), kCanaryBytes) == 0,
              "nothing is written past the host's buffer");
}

FuzzEventList::FuzzEventList(FuzzInput& input, int maxEvents) {
    const int count = input.Byte() % (maxEvents + 1);
    // The entries hold addresses inside midi and sysex, so neither may reallocate while the loop
    // appends; count is the most either can receive.
    midi.reserve(static_cast<size_t>(count));
    sysex.reserve(static_cast<size_t>(count));
    dumps.reserve(static_cast<size_t>(count));
    std::vector<VstEvent*> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Bit 7 picks the delta's width and the low four bits the kind: 0x81 reads a 32-bit delta
        // and makes a SysEx event. A null entry uses up its delta bytes too.
        const uint8_t selector = input.Byte();
        // Mostly deltas inside a block, sometimes any 32-bit value.
        const int32_t delta = (selector & 0x80) ? input.Int32() : input.Byte() * 2 - 16;
        switch (selector & 0x0F) {
        case kNullEntry:
            entries.push_back(nullptr);
            break;
        case kSysEx:
            AddSysEx(input, delta);
            entries.push_back(reinterpret_cast<VstEvent*>(&sysex.back()));
            break;
        default:
            AddMidi(input, delta);
            entries.push_back(reinterpret_cast<VstEvent*>(&midi.back()));
            break;
        }
    }
    // An empty list still gets two zeroed pointer slots.
    const size_t pointers = std::max<size_t>(entries.size(), 2);
    header.assign(offsetof(VstEvents, events) + pointers * sizeof(VstEvent*), 0);
    VstEvents* events = Events();
    events->numEvents = count;
    std::copy(entries.begin(), entries.end(), events->events);
}

void FuzzEventList::AddMidi(FuzzInput& input, int32_t delta) {
    VstMidiEvent event = {};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = delta;
    for (char& byte : event.midiData)
        byte = static_cast<char>(input.Byte());
    event.detune = static_cast<char>(input.Byte());
    event.noteOffVelocity = static_cast<char>(input.Byte());
    midi.push_back(event);
}

void FuzzEventList::AddSysEx(FuzzInput& input, int32_t delta) {
    size_t length = 0;
    const uint8_t* source = input.Bytes(input.Byte() % kMaxSysExBytes, &length);
    dumps.emplace_back(source, source + length);
    VstMidiSysexEvent event = {};
    event.type = kVstSysExType;
    event.byteSize = sizeof(VstMidiSysexEvent);
    event.deltaFrames = delta;
    // The length is what the input still had, which may be less than asked for.
    event.dumpBytes = static_cast<VstInt32>(length);
    event.sysexDump = dumps.back().empty() ? nullptr : dumps.back().data();
    sysex.push_back(event);
}
