// Kolvane, the product: an eight-voice synthesizer on the VST 2.4 wrapper.
#pragma once

#include "EditorLayout.h"
#include "IPluginVST.h"
#include "SynthEngine.h"

class Kolvane : public IPluginVST {
public:
    // Construction runs under the module's creation lock, on the host main thread. A VST 2.4
    // host passes its callback;
    explicit Kolvane(audioMasterCallback host);
    // a face of another format (LV2, CLAP, VST3) answers the instance's host calls itself.
    explicit Kolvane(IHostServices& host);
    // Host main thread, without stateLock, once no other call is in flight: closes an open
    // editor window first, then the engine goes.
    ~Kolvane() override;

    // Host main thread, stateLock held (sample rate, block size, processing off); takes the
    // lock again itself.
    void ResetDsp() override;
    // On the thread that changed the parameter (the host main thread, the audio thread's
    // automation, or the window thread during a gesture), stateLock held; takes the lock again
    // itself. Runs the dimming only when the parameter is one it reads.
    void ParamChanged(int index) override;
    // Every parameter to the engine in index order, then the dimming once for all of them. On
    // the host main thread (open, a program or state load), stateLock held by the caller.
    void NotifyAllParamsChanged() override;
    // Audio thread, stateLock held by the core's process call.
    void RenderBlock(double** inputs, double** outputs, int frameCount) override;
    // Audio thread (or whichever thread delivers a block's events), stateLock held.
    void QueueMidi(const MidiMessage* message) override;
    // From ResetSound, stateLock held: every voice silent, the MIDI queue empty.
    void ResetSoundState() override;
    // From ChokeNote, stateLock held: the key's voices silent at once.
    void ChokeNoteState(int note) override;

    const SynthEngine& Engine() const { return engine; }

private:
    Kolvane(audioMasterCallback vstCallback, IHostServices* otherHost);

    // Greys out the controls whose settings have no audible effect; from ParamChanged and
    // NotifyAllParamsChanged, with stateLock held. The window thread reads the greyed flags
    // without the lock.
    void UpdateControlDimming();
    // True for the parameters the dimming reads; a change of another one cannot change it.
    static bool DimmingReads(int index);

    SynthEngine engine;
    ParamControls editorControls; // the controls of the editor it built, by parameter
};
