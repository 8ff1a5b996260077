// Cursors over a block's parameter queues and events, merged into pieces and MIDI batches.
#include "BlockPieces.h"

#include "Vst3Names.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Walks a block's parameter queues and event list so that the block can be processed in pieces cut
// at parameter changes. Begin loads the first entry of each source; after that, TakeDueChange
// hands out the changes due at a position, NextChange tells where the next one falls, and TakeMidi
// collects a piece's MIDI. Queues for pitch bend and all notes off are kept out of the parameter
// changes and merged with the note events instead. Taking an entry moves its cursor on and loads
// the one after it.
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kPitchBend = 0xE0;
constexpr uint8_t kAllNotesOff = 123;

// A normalised value as a MIDI number 0..top, rounded to the nearest.
int Scaled(double value, int top) {
    // Written as a negated comparison because NaN fails every comparison: `value <= 0.0` would let
    // it through to the integer cast.
    if (!(value > 0.0)) return 0; // NaN too
    return std::min(top, static_cast<int>(value * top + 0.5));
}
} // namespace

// Must run before the other calls for each block. The host's queue and event pointers are kept,
// not copied, so the cursors are usable only while the host keeps those objects alive. Either
// source may be null and then counts as empty.
void BlockPieces::Begin(vst3::IParameterChanges* changes, vst3::IEventList* eventList, int frames) {
    blockFrames = frames;
    cursorCount = 0;
    const int32_t queues = changes ? changes->getParameterCount() : 0;
    // Null queues use up no cursor; once kMaxQueues cursors are filled, the remaining queues are
    // ignored for this block.
    for (int32_t i = 0; i < queues && cursorCount < kMaxQueues; ++i) {
        vst3::IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue) continue;
        Cursor& cursor = cursors[cursorCount++];
        cursor.queue = queue;
        cursor.id = queue->getParameterId();
        cursor.count = queue->getPointCount();
        cursor.next = 0;
        cursor.midi = cursor.id == kolvane_vst3::kPitchBendParamId ||
                      cursor.id == kolvane_vst3::kAllNotesOffParamId;
        Load(cursor);
    }
    events = eventList;
    eventCount = events ? events->getEventCount() : 0;
    nextEvent = 0;
    LoadEvent();
}

// Reads the point at `next` into the cursor. On failure `next` jumps to `count`, which marks the
// queue as finished, so its old offset and value are not used. Negative offsets are raised to 0.
void BlockPieces::Load(Cursor& cursor) {
    // A point the host cannot give ends its queue.
    for (; cursor.next < cursor.count; cursor.next = cursor.count) {
        int32_t offset = 0;
        if (cursor.queue->getPoint(cursor.next, &offset, &cursor.value) != vst3::kResultOk)
            continue;
        cursor.offset = std::max(offset, 0);
        return;
    }
}

void BlockPieces::LoadEvent() {
    // Unlike a parameter point, an event that cannot be read is skipped and the one after it is
    // tried.
    for (; nextEvent < eventCount; ++nextEvent) {
        if (events->getEvent(nextEvent, &pending) != vst3::kResultOk) continue;
        pending.sampleOffset = std::max(pending.sampleOffset, 0);
        return;
    }
}

// Hands out one change per call, so the caller repeats it until it returns false. Due points of an
// earlier queue all come before those of a later one; within a queue they keep their order.
bool BlockPieces::TakeDueChange(int position, vst3::ParamID* id, vst3::ParamValue* value) {
    // At the end of the block everything left is due, including points the host placed past the
    // last frame. In a block of 0 frames this already holds at position 0, so its changes still
    // arrive.
    const int due = position >= blockFrames ? INT_MAX : position;
    for (int i = 0; i < cursorCount; ++i) {
        Cursor& cursor = cursors[i];
        if (cursor.midi || cursor.next >= cursor.count || cursor.offset > due) continue;
        *id = cursor.id;
        *value = cursor.value;
        ++cursor.next;
        Load(cursor);
        return true;
    }
    return false;
}

// Considers only offsets strictly after `position`, so a piece starting there has at least one
// frame. Take the due changes first: a cursor still waiting on an older point hides the later ones
// behind it. With nothing ahead, the answer is the block's end.
int BlockPieces::NextChange(int position) const {
    int next = blockFrames;
    for (int i = 0; i < cursorCount; ++i) {
        const Cursor& cursor = cursors[i];
        if (!cursor.midi && cursor.next < cursor.count && cursor.offset > position)
            next = std::min(next, cursor.offset);
    }
    return next;
}

BlockPieces::Cursor* BlockPieces::NextMidiCursor(int end, bool last) {
    Cursor* best = nullptr;
    for (int i = 0; i < cursorCount; ++i) {
        Cursor& cursor = cursors[i];
        if (!cursor.midi || cursor.next >= cursor.count || (!last && cursor.offset >= end))
            continue;
        // The strict comparison lets the earlier queue win when two offsets are equal.
        if (!best || cursor.offset < best->offset) best = &cursor;
    }
    return best;
}

// Merges mapped parameters and events by offset, up to kMidiBatch messages. A full batch may leave
// more waiting for the same piece, so call again until fewer come back. `last` also takes entries
// lying past the block's end.
int BlockPieces::TakeMidi(int start, int end, bool last) {
    int count = 0;
    while (count < kMidiBatch) {
        Cursor* mapped = NextMidiCursor(end, last);
        // At equal offsets the mapped parameter goes first, so an all notes off does not cut a
        // note starting on the same frame.
        const bool eventDue = nextEvent < eventCount && (last || pending.sampleOffset < end) &&
                              (!mapped || pending.sampleOffset < mapped->offset);
        int offset = 0;
        if (eventDue) {
            offset = pending.sampleOffset;
            // The message is built before LoadEvent overwrites `pending`. An event that gives no
            // message is still consumed, but `count` stays put and its slot is reused.
            const bool note = FromEvent(pending, &batch[count]);
            ++nextEvent;
            LoadEvent();
            if (!note) continue;
        } else if (mapped) {
            offset = mapped->offset;
            batch[count] = FromMappedParameter(*mapped);
            ++mapped->next;
            Load(*mapped);
        } else {
            break;
        }
        // Late events play at the piece's start, those past the block on its last frame.
        batch[count++].offset = std::min(std::max(offset, start), end - 1) - start;
    }
    return count;
}

MidiMessage BlockPieces::FromMappedParameter(const Cursor& cursor) {
    MidiMessage message;
    if (cursor.id == kolvane_vst3::kPitchBendParamId) {
        // Splits 14 bits into two 7-bit halves, low half first: 8192 gives data1 = 0 and data2 =
        // 64.
        const int bend = Scaled(cursor.value, 16383); // 0.5 is the centre, 8192
        message.status = kPitchBend;
        message.data1 = static_cast<uint8_t>(bend & 0x7F);
        message.data2 = static_cast<uint8_t>(bend >> 7);
    } else {
        message.status = kControlChange;
        message.data1 = kAllNotesOff;
        message.data2 = static_cast<uint8_t>(Scaled(cursor.value, 127));
    }
    return message;
}

bool BlockPieces::FromEvent(const vst3::Event& event, MidiMessage* message) {
    // Accepts only notes on the first bus. Channel and pitch are checked before they are packed,
    // since a channel above 15 would spill into the status bits.
    if (event.busIndex != 0) return false;
    const bool on = event.type == vst3::kNoteOnEvent;
    if (!on && event.type != vst3::kNoteOffEvent) return false;
    const int channel = on ? event.noteOn.channel : event.noteOff.channel;
    const int pitch = on ? event.noteOn.pitch : event.noteOff.pitch;
    if (channel < 0 || channel >= kolvane_vst3::kEventChannels || pitch < 0 || pitch > 127)
        return false;
    // Rounding alone can reach 0: a velocity of 0.003 gives 0.381 + 0.5, cut to 0.
    int velocity = Scaled(on ? event.noteOn.velocity : event.noteOff.velocity, 127);
    // A soft note-on must not turn into MIDI's note-on with velocity 0, a note-off.
    if (on && velocity == 0 && event.noteOn.velocity > 0.0f) velocity = 1;
    message->status = static_cast<uint8_t>((on ? kNoteOn : kNoteOff) | channel);
    message->data1 = static_cast<uint8_t>(pitch);
    message->data2 = static_cast<uint8_t>(velocity);
    return true;
}
