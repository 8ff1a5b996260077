// The VST 2.4 module as the reference a VST 3 render must equal: one instance driven as a
// VST 2.4 host drives it, through its AEffect.
#pragma once

#include "ModuleLoader.h"
#include "VstAbi.h"

#include <string>
#include <vector>

class Vst2Reference {
public:
    Vst2Reference(); // loads KOLVANE_VST_MODULE and opens an instance
    ~Vst2Reference();
    Vst2Reference(const Vst2Reference&) = delete;
    Vst2Reference& operator=(const Vst2Reference&) = delete;

    bool Usable() const { return effect != nullptr; }
    void Start(double rate, int maxBlock); // sample rate, block size, on
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    void SetParameter(int index, float value) { effect->setParameter(effect, index, value); }
    float Parameter(int index) { return effect->getParameter(effect, index); }
    // Hands `midi` (offsets within the call) over, then renders `frames` into the two outputs.
    void Render(int frames, float* left, float* right, const std::vector<VstMidiEvent>& midi);
    void Render(int frames, double* left, double* right, const std::vector<VstMidiEvent>& midi);

    // The text a text opcode writes for `index`.
    std::string Text(VstInt32 opcode, int index);
    std::string ParamDisplay(int index) { return Text(effGetParamDisplay, index); }
    std::string ParamName(int index) { return Text(effGetParamName, index); }
    std::string ParamLabel(int index) { return Text(effGetParamLabel, index); }
    std::string ProgramName(int program) { return Text(effGetProgramNameIndexed, program); }
    std::vector<uint8_t> Bank();

private:
    void Deliver(const std::vector<VstMidiEvent>& midi);
    ModuleLoader loader;
    AEffect* effect = nullptr;
};
