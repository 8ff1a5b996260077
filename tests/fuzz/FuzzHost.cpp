// The fuzz targets' host: a trivial host callback, start-up, chords and the output checks.
#include "FuzzHost.h"

#include "Kolvane.h"
#include "MidiEvents.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// Drives one plug-in instance in process for the fuzz targets. The constructor creates it with a
// callback that answers only the version request, opens it and starts processing; targets then
// feed it through Dispatch, SendMidi and PlayChord, and RenderChecked and CheckParameters inspect
// the results. A failed check ends in FuzzCheck, which aborts the process. Rendering and parameter
// reads call the effect's function pointers directly, so they bypass Dispatch and its trace.
VstIntPtr VSTCALLBACK SilentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// One check per block: a check per sample took about a twentieth of each input's time.
template <typename Sample> void CheckFinite(const Sample (&samples)[2][FuzzHost::kBlockFrames]) {
    bool finite = true;
    for (const auto& channel : samples) {
        for (Sample sample : channel)
            finite &= std::isfinite(sample);
    }
    FuzzCheck(finite, "every output sample is finite");
}
} // namespace

void FuzzCheck(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

FuzzHost::FuzzHost() {
    // Only the effect pointer is kept; the destructor's effClose is what ends the instance.
    effect = (new Kolvane(&SilentHost))->Effect();
    Dispatch(effOpen);
    // Rate and block size are set before effMainsChanged with value 1 switches processing on.
    Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Dispatch(effSetBlockSize, 0, kBlockFrames);
    Dispatch(effMainsChanged, 0, 1);
}

FuzzHost::~FuzzHost() {
    Dispatch(effClose);
}

VstIntPtr FuzzHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
    // KOLVANE_FUZZ_TRACE=1 lists the calls an input makes, for reading a crash.
    static const bool trace = std::getenv("KOLVANE_FUZZ_TRACE") != nullptr;
    if (trace)
        std::fprintf(stderr, "dispatch %d index %d value %lld ptr %p opt %g\n", opcode, index,
                     static_cast<long long>(value), ptr, static_cast<double>(opt));
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void FuzzHost::SendMidi(int32_t delta, uint8_t status, uint8_t data1, uint8_t data2) {
    VstMidiEvent event = MakeMidiEvent(delta, status, data1, data2);
    VstEvents events = {};
    events.numEvents = 1;
    // The list points at an event on this stack frame, so both are valid only until Dispatch
    // returns.
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    Dispatch(effProcessEvents, 0, 0, &events);
}

void FuzzHost::PlayChord() {
    for (uint8_t note : {0, 36, 60, 67, 96, 127})
        SendMidi(0, 0x90, note, 127);
}

void FuzzHost::RenderChecked(int blocks) {
    // Zeroed because process adds to what the buffer holds; in a first call of three blocks it
    // adds to the float block rendered before it.
    float floats[2][kBlockFrames] = {};
    double doubles[2][kBlockFrames] = {};
    float* floatOutputs[2] = {floats[0], floats[1]};
    double* doubleOutputs[2] = {doubles[0], doubles[1]};
    for (int block = 0; block < blocks; ++block) {
        // The counter outlives the call: after RenderChecked(2) on a new instance,
        // RenderChecked(1) starts at 2 % 3 = 2 and takes the accumulating process.
        switch (blocksRendered++ % 3) {
        case 0:
            effect->processReplacing(effect, nullptr, floatOutputs, kBlockFrames);
            CheckFinite(floats);
            break;
        case 1:
            effect->processDoubleReplacing(effect, nullptr, doubleOutputs, kBlockFrames);
            CheckFinite(doubles);
            break;
        default:
            effect->process(effect, nullptr, floatOutputs, kBlockFrames);
            CheckFinite(floats);
            break;
        }
    }
}

void FuzzHost::CheckParameters() {
    for (VstInt32 i = 0; i < effect->numParams; ++i) {
        float value = effect->getParameter(effect, i);
        FuzzCheck(std::isfinite(value) && value >= 0.0f && value <= 1.0f,
                  "every parameter reads back finite and within [0, 1]");
    }
}
