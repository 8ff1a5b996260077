// Kolvane, the product: an eight-voice synthesizer on the VST 2.4 wrapper.
#pragma once

#include "EditorLayout.h"
#include "IPluginVST.h"
#include "SynthEngine.h"

class Kolvane : public IPluginVST {
public:
    // Construction runs under the module's creation lock, on the thread the host creates the
    // instance from.
    explicit Kolvane(audioMasterCallback host);
    // For a face of another format, which answers the instance's host calls itself.
    explicit Kolvane(IHostServices& host);
    // effClose, on the host thread that sent it, without stateLock: closes an open editor
    // window first, then the engine goes.
    ~Kolvane() override;

    // Host thread, stateLock held by the dispatcher (sample rate, block size, processing off);
    // takes the lock again itself.
    void ResetDsp() override;
    // On the thread that changed the parameter (a host thread, or the window thread during a
    // gesture), stateLock held; takes the lock again itself. Runs the dimming only when the
    // parameter is one it reads.
    void ParamChanged(int index) override;
    // Every parameter to the engine in index order, then the dimming once for all of them. On
    // the host thread of effOpen or of a program or chunk load, stateLock held by the caller.
    void NotifyAllParamsChanged() override;
    // Audio thread, stateLock held by the process callback.
    void RenderBlock(double** inputs, double** outputs, int frameCount) override;
    // Audio thread (or whichever thread delivers a block's events), stateLock held.
    void QueueMidi(const MidiMessage* message) override;
    // From ResetSound, stateLock held: every voice silent, the MIDI queue empty.
    void ResetSoundState() override;
    // From ChokeNote, stateLock held: the key's voices silent at once.
    void ChokeNoteState(int note) override;

    const SynthEngine& Engine() const { return engine; }

private:
    Kolvane(audioMasterCallback vstHost, IHostServices* otherHost);

    // Greys out the controls whose settings have no audible effect; from ParamChanged and
    // NotifyAllParamsChanged, with stateLock held. The window thread reads the greyed flags
    // without the lock.
    void UpdateControlDimming();
    // True for the parameters the dimming reads; a change of another one cannot change it.
    static bool DimmingReads(int index);

    SynthEngine engine;
    ParamControls editorControls; // the controls of the editor it built, by parameter
};
