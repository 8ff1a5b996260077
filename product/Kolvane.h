// Kolvane, the product: an eight-voice synthesizer on the VST 2.4 wrapper.
#pragma once

#include "IPluginVST.h"
#include "SynthEngine.h"

class Kolvane : public IPluginVST {
public:
    explicit Kolvane(audioMasterCallback host);
    ~Kolvane() override;

    // Host threads; each takes stateLock itself.
    void ResetDsp() override;
    void ParamChanged(int index) override;
    // Every parameter to the engine in index order, then the dimming once for all of them.
    void NotifyAllParamsChanged() override;
    // Audio thread and event delivery, stateLock held by the caller.
    void RenderBlock(double** inputs, double** outputs, int frameCount) override;
    void QueueMidi(const MidiMessage* message) override;

    const SynthEngine& Engine() const { return engine; }

private:
    // Greys out the controls whose settings have no audible effect; inside ParamChanged.
    void UpdateControlDimming();

    SynthEngine engine;
    IGraphics* editorView = nullptr; // the product's own pointer to the editor it built
};
