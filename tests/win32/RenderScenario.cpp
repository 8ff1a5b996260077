// The performance shared by the Windows and Linux renders, written as a score of cues.
#include "RenderScenario.h"

#include "ParamId.h"

#include <cstdio>

namespace {

enum CueKind { kProgram, kParameter, kMidi };

struct Cue {
    int block; // the cue applies before this block is rendered
    CueKind kind;
    int32_t number; // program, parameter index, or the MIDI event's frame offset
    float value;    // normalised parameter value
    uint8_t status, data1, data2;
};

// Three sounds that between them run FM, the filter, legato glide, pitch bend, the triangle,
// noise, split partners, vibrato and all-notes-off. Offsets stay below the smallest block.
// clang-format off
constexpr Cue kScore[] = {
    {0, kProgram, 14, 0, 0, 0, 0},       // FM through the filter
    {0, kParameter, kVoiceMode, 0.0f, 0, 0, 0},  // polyphonic
    {0, kMidi, 17, 0, 0x90, 60, 100},
    {0, kMidi, 30, 0, 0x90, 64, 90},
    {2, kMidi, 5, 0, 0x91, 67, 127},
    {12, kMidi, 0, 0, 0xE0, 0x00, 0x60}, // bend up
    {20, kMidi, 9, 0, 0x80, 60, 0},
    {20, kMidi, 10, 0, 0x80, 64, 0},
    {21, kMidi, 0, 0, 0x90, 67, 0},      // note on with velocity 0 ends the note
    {40, kProgram, 1, 0, 0, 0, 0},       // legato bass with glide
    {41, kMidi, 3, 0, 0x90, 36, 110},
    {50, kMidi, 20, 0, 0x90, 43, 80},
    {55, kMidi, 1, 0, 0x80, 36, 0},
    {65, kMidi, 2, 0, 0x80, 43, 0},
    {80, kParameter, kOsc1Waveform, 0.2f, 0, 0, 0},  // oscillator 1 triangle
    {80, kParameter, kOsc2Waveform, 1.0f, 0, 0, 0},  // oscillator 2 noise
    {80, kParameter, kOsc1Split, 0.9f, 0, 0, 0},  // oscillator 1 split
    {80, kParameter, kOscMix, 0.5f, 0, 0, 0},  // equal mix
    {80, kParameter, kFilterEnabled, 1.0f, 0, 0, 0}, // filter on
    {80, kParameter, kFilterCutoff, 0.3f, 0, 0, 0},
    {80, kParameter, kFilterResonance, 0.8f, 0, 0, 0},
    {80, kParameter, kVibratoAmount, 0.8f, 0, 0, 0}, // vibrato
    {80, kParameter, kVoiceMode, 0.0f, 0, 0, 0},
    {81, kMidi, 3, 0, 0x90, 72, 100},
    {81, kMidi, 20, 0, 0x90, 76, 64},
    {90, kMidi, 0, 0, 0xB0, 123, 0},     // all notes off
    {95, kMidi, 11, 0, 0x90, 48, 120},
    {110, kMidi, 7, 0, 0x80, 48, 0},
};
// clang-format on

constexpr int kBlockCount = 120;
constexpr int kBlockFrames[] = {256, 128, 37, 256, 500};
constexpr int kMaxBlockFrames = 512;
constexpr int kBlockPattern = sizeof(kBlockFrames) / sizeof(kBlockFrames[0]);

intptr_t TestHostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

intptr_t Dispatch(AEffect* effect, int32_t opcode, intptr_t value = 0, float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
}

// Applies the programs and parameters of `block` and delivers its MIDI in one event list.
void ApplyCues(AEffect* effect, int block) {
    VstMidiEvent midi[kHostMaxEvents] = {};
    HostEvents events = {};
    for (const Cue& cue : kScore) {
        if (cue.block != block) continue;
        if (cue.kind == kProgram) Dispatch(effect, effSetProgram, cue.number);
        if (cue.kind == kParameter) effect->setParameter(effect, cue.number, cue.value);
        if (cue.kind != kMidi || events.numEvents == kHostMaxEvents) continue;
        VstMidiEvent& event = midi[events.numEvents];
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = cue.number;
        event.midiData[0] = static_cast<char>(cue.status);
        event.midiData[1] = static_cast<char>(cue.data1);
        event.midiData[2] = static_cast<char>(cue.data2);
        events.events[events.numEvents++] = &event;
    }
    if (events.numEvents > 0) effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0.0f);
}

} // namespace

bool RenderScenario(EntryProc entry, std::vector<double>* samples) {
    AEffect* effect = entry(TestHostCallback);
    if (effect == nullptr) return false;
    Dispatch(effect, effOpen);
    Dispatch(effect, effSetSampleRate, 0, 44100.0f);
    Dispatch(effect, effSetBlockSize, kMaxBlockFrames);
    Dispatch(effect, effMainsChanged, 1);

    std::vector<double> left(kMaxBlockFrames), right(kMaxBlockFrames);
    double* outputs[] = {left.data(), right.data()};
    samples->clear();
    for (int block = 0; block < kBlockCount; ++block) {
        ApplyCues(effect, block);
        const int frames = kBlockFrames[block % kBlockPattern];
        effect->processDoubleReplacing(effect, nullptr, outputs, frames);
        for (size_t i = 0; i < static_cast<size_t>(frames); ++i) {
            samples->push_back(left[i]);
            samples->push_back(right[i]);
        }
    }
    Dispatch(effect, effMainsChanged, 0);
    Dispatch(effect, effClose);
    return true;
}

bool WriteSamples(const char* path, const std::vector<double>& samples) {
    FILE* file = std::fopen(path, "w");
    if (file == nullptr) return false;
    for (double sample : samples)
        std::fprintf(file, "%.17g\n", sample);
    return std::fclose(file) == 0;
}

bool ReadSamples(const char* path, std::vector<double>* samples) {
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return false;
    samples->clear();
    double sample = 0.0;
    while (std::fscanf(file, "%lf", &sample) == 1)
        samples->push_back(sample);
    const bool complete = std::feof(file) != 0;
    std::fclose(file);
    return complete;
}
