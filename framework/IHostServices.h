// What a plug-in instance asks of its host, whatever the host's plug-in format: each face
// implements it and hands it to the instance it builds.
#pragma once

#include <cstdint>

struct MidiMessage;
struct SysExMessage;
struct TimeInfo;

// Thread roles, as everywhere in the core: the host main thread (instantiation, state,
// programs, the editor's opening and closing), the audio thread (processing and the events
// and parameter changes of a block), the window thread (the open editor's input: the editor's
// own event thread, or the host main thread when the host runs the editor's events).
// A face answers every call at once: none may wait for another of the host's threads.
class IHostServices {
public:
    // An editor gesture, window thread: BeginEdit and EndEdit bracket the values of one
    // gesture, each Automate carries one (stateLock held, the value already stored). The host
    // records them; it must not send the value back as a parameter change.
    virtual void BeginEdit(int index) = 0;
    virtual void Automate(int index, double normalized) = 0;
    virtual void EndEdit(int index) = 0;

    // Audio thread, first in every process call and before it takes stateLock: hosts of some
    // formats hand MIDI only to plug-ins that ask for it each block.
    virtual void WantMidi() {}
    // Host main thread, stateLock held: a program was renamed or selected.
    virtual void ProgramsChanged() {}
    // The editor's size changed; false when the host cannot follow.
    virtual bool ResizeEditor(int /*width*/, int /*height*/) { return false; }

    // Queries and sends no product makes; any thread, with or without stateLock.
    virtual void RefreshDisplay() {}
    virtual bool IsOfflineRendering() { return false; }
    virtual int SamplePosition() { return 0; }
    virtual double Tempo() { return 0.0; }
    virtual void TimeSignature(int* numerator, int* denominator);
    virtual void GetTimeInfo(TimeInfo* /*info*/) {}
    virtual bool SendMidi(const MidiMessage* /*message*/) { return false; }
    virtual bool SendSysEx(const SysExMessage* /*message*/) { return false; }

protected:
    ~IHostServices() = default;
};
