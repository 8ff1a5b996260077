// Control dimming: which editor controls are greyed out for the current settings.
#include "IControl.h"
#include "Kolvane.h"
#include "ParamId.h"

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

// The parameters whose controls are greyed out when their setting is inaudible; every call
// sets each of them. A fader's slider track is greyed with it.
struct DimmingRow {
    ParamId param;
    bool Inaudible::*dimmed;
};

constexpr DimmingRow kDimmingRows[] = {
    {kOsc1Waveform, &Inaudible::osc1},
    {kOsc1Coarse, &Inaudible::osc1Pitch},
    {kOsc1Fine, &Inaudible::osc1Pitch},
    {kOsc1Split, &Inaudible::osc1Split},
    {kOsc2Waveform, &Inaudible::osc2},
    {kOsc2Coarse, &Inaudible::osc2Tuning},
    {kOsc2Fine, &Inaudible::osc2Tuning},
    {kOsc2Split, &Inaudible::osc2Tuning},
    {kFmCoarse, &Inaudible::fm},
    {kFmFine, &Inaudible::fm},
    {kFilterCutoff, &Inaudible::filter},
    {kFilterResonance, &Inaudible::filter},
    {kFilterKeyTracking, &Inaudible::filter},
    {kModAttack, &Inaudible::modEnvelope},
    {kModDecay, &Inaudible::modEnvelope},
    {kModSustain, &Inaudible::modEnvelope},
    {kModRelease, &Inaudible::modEnvelope},
    {kModVelocity, &Inaudible::modEnvelope},
    {kVibratoFrequency, &Inaudible::vibratoSettings},
    {kVibratoDelay, &Inaudible::vibratoSettings},
    {kVolToFm, &Inaudible::fm},
    {kModToFm, &Inaudible::fm},
    {kVibratoToFm, &Inaudible::fm},
    {kVolToCutoff, &Inaudible::filter},
    {kModToCutoff, &Inaudible::filter},
    {kVibratoToCutoff, &Inaudible::filter},
    {kGlideSpeed, &Inaudible::glide},
};

// Every parameter ReadSettings reads: a change of any other leaves the dimming as it is.
constexpr ParamId kDimmingInputs[] = {
    kOscMix,          kOsc1Waveform,  kOsc2Waveform, kFmMode,      kVibratoAmount, kVibratoToFm,
    kVibratoToCutoff, kFilterEnabled, kModToFm,      kModToCutoff, kVoiceMode,
};

Inaudible ReadSettings(const IPluginBase& plugin) {
    auto value = [&plugin](ParamId id) { return plugin.Param(id)->Value(); };
    bool osc1Audible = value(kOscMix) > 0.0;
    bool osc2Audible = value(kOscMix) < 1.0;
    int w1 = static_cast<int>(value(kOsc1Waveform));
    int w2 = static_cast<int>(value(kOsc2Waveform));
    bool fmActive = (value(kFmMode) == 1.0 && osc1Audible && w1 != kNoise) ||
                    (value(kFmMode) == 2.0 && osc2Audible && w2 != kNoise);
    bool osc1Silent = !osc1Audible || w1 == kNoise;
    bool osc2Silent = !osc2Audible || w2 == kNoise;
    double vibrato = value(kVibratoAmount);
    bool vibratoInert = value(kVibratoToFm) == 0.0 && value(kVibratoToCutoff) == 0.0 &&
                        vibrato >= 0.0 && !(vibrato > 0.0 && osc2Audible);
    Inaudible state;
    state.osc1 = !osc1Audible;
    state.osc1Pitch = osc1Silent && !fmActive;
    state.osc1Split = osc1Silent;
    state.osc2 = !osc2Audible;
    state.osc2Tuning = osc2Silent;
    state.fm = !fmActive;
    state.filter = value(kFilterEnabled) == 0.0;
    state.modEnvelope = value(kModToFm) == 0.0 && value(kModToCutoff) == 0.0;
    state.vibratoSettings = vibratoInert;
    state.glide = value(kVoiceMode) == 0.0;
    return state;
}
} // namespace

bool Kolvane::DimmingReads(int index) {
    for (ParamId input : kDimmingInputs)
        if (input == index) return true;
    return false;
}

void Kolvane::UpdateControlDimming() {
    Inaudible state = ReadSettings(*this);
    for (const DimmingRow& row : kDimmingRows) {
        bool dimmed = state.*row.dimmed;
        if (IControl* control = editorControls.control[row.param]) control->SetGreyed(dimmed);
        if (IControl* track = editorControls.track[row.param]) track->SetGreyed(dimmed);
    }
}
