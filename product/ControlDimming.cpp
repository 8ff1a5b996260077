// Control dimming: which editor controls are greyed out for the current settings.
#include "IControl.h"
#include "IGraphics.h"
#include "Kolvane.h"

namespace {
constexpr int kNoise = 5; // the waveform number of the noise oscillator

// What the settings leave inaudible, read from the parameters' plain values.
struct Inaudible {
    bool osc1;            // the mix plays only oscillator 2
    bool osc1Pitch;       // oscillator 1's tuning matters to no sound: silent or noise, no FM
    bool osc1Split;       // oscillator 1 silent or noise
    bool osc2;            // the mix plays only oscillator 1
    bool osc2Tuning;      // oscillator 2 silent or noise
    bool fm;              // FM off, or modulating a silent or noise oscillator
    bool filter;          // the filter is off
    bool modEnvelope;     // the modulation envelope is routed nowhere
    bool vibratoSettings; // the vibrato reaches nothing
    bool glide;           // polyphonic voices do not glide
};

// Controls by list position (first to last, inclusive); every call sets each of them.
struct DimmingRow {
    int first;
    int last;
    bool Inaudible::*dimmed;
};

constexpr DimmingRow kDimmingRows[] = {
    {1, 1, &Inaudible::osc1},
    {2, 3, &Inaudible::osc1Pitch},
    {4, 4, &Inaudible::osc1Split},
    {5, 5, &Inaudible::osc2},
    {6, 8, &Inaudible::osc2Tuning},
    {12, 13, &Inaudible::fm},
    {15, 17, &Inaudible::filter},
    {28, 37, &Inaudible::modEnvelope},
    {39, 40, &Inaudible::vibratoSettings},
    {41, 43, &Inaudible::fm},
    {44, 46, &Inaudible::filter},
    {48, 48, &Inaudible::glide},
};

Inaudible ReadSettings(const IPluginBase& plugin) {
    auto value = [&plugin](int index) { return plugin.Param(index)->Value(); };
    bool osc1Audible = value(8) > 0.0;
    bool osc2Audible = value(8) < 1.0;
    int w1 = static_cast<int>(value(0));
    int w2 = static_cast<int>(value(4));
    bool fmActive = (value(9) == 1.0 && osc1Audible && w1 != kNoise) ||
                    (value(9) == 2.0 && osc2Audible && w2 != kNoise);
    bool osc1Silent = !osc1Audible || w1 == kNoise;
    bool osc2Silent = !osc2Audible || w2 == kNoise;
    bool vibratoInert = value(33) == 0.0 && value(34) == 0.0 && value(26) >= 0.0 &&
                        !(value(26) > 0.0 && osc2Audible);
    Inaudible state;
    state.osc1 = !osc1Audible;
    state.osc1Pitch = osc1Silent && !fmActive;
    state.osc1Split = osc1Silent;
    state.osc2 = !osc2Audible;
    state.osc2Tuning = osc2Silent;
    state.fm = !fmActive;
    state.filter = value(12) == 0.0;
    state.modEnvelope = value(31) == 0.0 && value(32) == 0.0;
    state.vibratoSettings = vibratoInert;
    state.glide = value(35) == 0.0;
    return state;
}
} // namespace

void Kolvane::UpdateControlDimming() {
    if (!editorView) return;
    Inaudible state = ReadSettings(*this);
    for (const DimmingRow& row : kDimmingRows) {
        for (int position = row.first; position <= row.last; ++position) {
            if (IControl* control = editorView->Control(position))
                control->SetGreyed(state.*row.dimmed);
        }
    }
}
