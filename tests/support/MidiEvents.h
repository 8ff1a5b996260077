// Building host-side MIDI event records for tests and test hosts.
#pragma once

#include "VstAbi.h"

// One VstMidiEvent with its three bytes at a delta; the other fields are 0.
inline VstMidiEvent MakeMidiEvent(int delta, int status, int data1, int data2) {
    VstMidiEvent event = {};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = delta;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}

// Hands one event to the plug-in through effProcessEvents.
inline VstIntPtr SendMidiEvent(AEffect* effect, int delta, int status, int data1, int data2) {
    VstMidiEvent event = MakeMidiEvent(delta, status, data1, data2);
    VstEvents events = {};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    return effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0.0f);
}
