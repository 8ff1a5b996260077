// The choice labels: one row per value, in the engine's numbering of waveforms and modes.
#include "ChoiceLabels.h"

#include "ParamId.h"

namespace {
// Keeps the names of the enumerated values in one constant table and lends it out with its length,
// so callers walk the rows without copying or freeing them.
constexpr ChoiceLabel kChoiceLabels[] = {
    {kOsc1Waveform, 0, "sine"},    {kOsc1Waveform, 1, "triangle"},   {kOsc1Waveform, 2, "sawtooth"},
    {kOsc1Waveform, 3, "square"},  {kOsc1Waveform, 4, "pulse 75 %"}, {kOsc1Waveform, 5, "noise"},
    {kOsc2Waveform, 0, "sine"},    {kOsc2Waveform, 1, "triangle"},   {kOsc2Waveform, 2, "sawtooth"},
    {kOsc2Waveform, 3, "square"},  {kOsc2Waveform, 4, "pulse 75 %"}, {kOsc2Waveform, 5, "noise"},
    {kFmMode, 0, "off"},           {kFmMode, 1, "oscillator 1"},     {kFmMode, 2, "oscillator 2"},
    {kVoiceMode, 0, "polyphonic"}, {kVoiceMode, 1, "monophonic"},    {kVoiceMode, 2, "legato"},
};
} // namespace

// `count` is written without a check, so it must not be null.
const ChoiceLabel* ChoiceLabels(int* count) {
    *count = static_cast<int>(sizeof(kChoiceLabels) / sizeof(kChoiceLabels[0]));
    // The array has static storage, so the pointer outlives the call.
    return kChoiceLabels;
}
