// One VST 3 block taken apart for the core: the pieces between its parameter changes, and the
// MIDI messages of each piece from its note events and MIDI-mapped parameters, in sample order.
#pragma once

#include "MidiMessage.h"
#include "Vst3Interfaces.h"

class BlockPieces {
public:
    // Messages handed over at once; a piece with more comes in several batches.
    static constexpr int kMidiBatch = 256;

    // Audio thread, first in a process call: the block's parameter queues and events. A host
    // sends one queue per parameter; queues past kMaxQueues are ignored.
    void Begin(vst3::IParameterChanges* changes, vst3::IEventList* events, int frames);
    // The next change of a parameter that is not MIDI-mapped at or before `position`, false
    // when none is due. Changes past the block are due at its end.
    bool TakeDueChange(int position, vst3::ParamID* id, vst3::ParamValue* value);
    // Where the piece starting at `position` ends: the next change after it, or the block's end.
    int NextChange(int position) const;
    // The next batch of MIDI messages in [start, end), offsets relative to `start`, in
    // Batch(); a mapped parameter goes before a note at the same offset. The last piece also
    // takes what lies past the block, on its last frame. Returns the count; kMidiBatch means
    // more may follow.
    int TakeMidi(int start, int end, bool last);
    const MidiMessage* Batch() const { return batch; }

private:
    static constexpr int kMaxQueues = 64;

    struct Cursor {
        vst3::IParamValueQueue* queue;
        vst3::ParamID id;
        int32_t count;
        int32_t next;
        int32_t offset; // of the point at `next`, valid while next < count
        vst3::ParamValue value;
        bool midi;
    };

    void Load(Cursor& cursor);
    void LoadEvent();
    // The mapped cursor to take next before `end`, null when none.
    Cursor* NextMidiCursor(int end, bool last);
    static MidiMessage FromMappedParameter(const Cursor& cursor);
    // A note event as a MIDI message; false for anything else, which is skipped.
    static bool FromEvent(const vst3::Event& event, MidiMessage* message);

    Cursor cursors[kMaxQueues] = {};
    int cursorCount = 0;
    vst3::IEventList* events = nullptr;
    int32_t eventCount = 0;
    int32_t nextEvent = 0;
    vst3::Event pending = {}; // the event at nextEvent, valid while nextEvent < eventCount
    int blockFrames = 0;
    MidiMessage batch[kMidiBatch];
};
