// The parameter table: one row per parameter, in host index order.
#include "ParameterTable.h"

#include "IPluginBase.h"
#include "ParamId.h"
#include "PluginInstance.h"

namespace {
// One row holds the arguments of a single Define call, handed over unchanged. No index is stored:
// the row's position in the table is the parameter's index, so moving a row renumbers the
// parameters around it.
struct ParameterRow {
    ParamKind kind;
    const char* name;
    const char* label;
    double defaultValue;
    double minimum;
    double maximum;
    double step;
    double shape;
};

// Bounds and default are plain values in the row's own unit, not fractions of the range. Counting
// from 0, "Filter enabled" is row 12 and "Master volume" row 37, and the ParamId enumerators have
// to follow the same order.
constexpr ParameterRow kParameterRows[] = {
    {kKindEnum, "Oscillator 1 waveform", "", 2, 0, 5, 1, 1},
    {kKindInt, "Oscillator 1 coarse", "semitones", 0, -24, 24, 1, 1},
    {kKindDouble, "Oscillator 1 fine", "semitones", 0, -1, 1, 0.01, 1},
    {kKindDouble, "Oscillator 1 split", "", 0, -0.025, 0.025, 0.01, 1},
    {kKindEnum, "Oscillator 2 waveform", "", 2, 0, 5, 1, 1},
    {kKindInt, "Oscillator 2 coarse", "semitones", 0, -24, 24, 1, 1},
    {kKindDouble, "Oscillator 2 fine", "semitones", 0, -1, 1, 0.01, 1},
    {kKindDouble, "Oscillator 2 split", "", 0, -0.025, 0.025, 0.01, 1},
    {kKindDouble, "Oscillator mix", "", 1, 0, 1, 0.01, 1},
    {kKindEnum, "FM mode", "", 0, 0, 2, 1, 1},
    {kKindInt, "FM coarse", "", 0, 0, 48, 1, 1},
    {kKindDouble, "FM fine", "", 0, -1, 1, 0.01, 1},
    {kKindBool, "Filter enabled", "", 0, 0, 1, 1, 1},
    {kKindDouble, "Filter cutoff", "hz", 8000, 20, 8000, 0.01, 1},
    {kKindDouble, "Filter resonance", "", 0, 0, 1, 0.01, 1},
    {kKindDouble, "Filter key tracking", "", 0, -1, 1, 0.01, 1},
    {kKindDouble, "Volume envelope attack", "", 0.5, 0.5, 1000, 0.01, 0.025},
    {kKindDouble, "Volume envelope decay", "", 998, 0.5, 1000, 0.01, 0.025},
    {kKindDouble, "Volume envelope sustain", "", 1, 0, 1, 0.01, 1},
    {kKindDouble, "Volume envelope release", "", 925, 0.5, 1000, 0.01, 0.025},
    {kKindDouble, "Volume envelope velocity sensitivity", "", 0, 0, 1, 0.01, 1},
    {kKindDouble, "Modulation envelope attack", "", 998, 0.5, 1000, 0.01, 0.025},
    {kKindDouble, "Modulation envelope decay", "", 998, 0.5, 1000, 0.01, 0.025},
    {kKindDouble, "Modulation envelope sustain", "", 0.5, 0, 1, 0.01, 1},
    {kKindDouble, "Modulation envelope release", "", 998, 0.5, 1000, 0.01, 0.025},
    {kKindDouble, "Modulation envelope velocity sensitivity", "", 0, 0, 1, 0.01, 1},
    {kKindDouble, "Vibrato amount", "", 0, -0.1, 0.1, 0.01, 1},
    {kKindDouble, "Vibrato frequency", "", 4, 0.1, 10, 0.01, 2},
    {kKindDouble, "Vibrato delay", "", 0.1, 0.1, 1000, 0.01, 0.001},
    {kKindDouble, "Volume envelope to FM amount", "semitones", 0, -24, 24, 0.01, 1},
    {kKindDouble, "Volume envelope to filter cutoff", "hz", 0, -8000, 8000, 0.01, 1},
    {kKindDouble, "Modulation envelope to FM amount", "semitones", 0, -24, 24, 0.01, 1},
    {kKindDouble, "Modulation envelope to filter cutoff", "hz", 0, -8000, 8000, 0.01, 1},
    {kKindDouble, "Vibrato to FM amount", "semitones", 0, -24, 24, 0.01, 1},
    // No unit here, unlike its two siblings: hosts have always shown it that way.
    {kKindDouble, "Vibrato to filter cutoff", "", 0, -8000, 8000, 0.01, 1},
    {kKindEnum, "Voice mode", "", 2, 0, 2, 1, 1},
    {kKindDouble, "Glide speed", "", 1, 1, 1000, 0.01, 0.1},
    {kKindDouble, "Master volume", "", 0.25, 0, 0.5, 0.01, 1},
};

// Stops the build when a row is added or dropped without its slot. Two swapped rows still pass,
// because only the count is compared.
static_assert(sizeof(kParameterRows) / sizeof(kParameterRows[0]) == kParamCount,
              "one table row per named parameter slot");

struct DisplayTextRow {
    ParamId param;
    int value;
    const char* text;
};

// Added right after their parameter's definition, in this order.
constexpr DisplayTextRow kDisplayTextRows[] = {
    {kFilterEnabled, 0, "off"},
    {kFilterEnabled, 1, "on"},
};
// The editor's sections, each from its first parameter up to the next row's.
struct SectionRow {
    ParamId first;
    const char* name;
};

// Rows must stay in ascending order of their first parameter, because ParamSection keeps the last
// row that matches.
constexpr SectionRow kSectionRows[] = {
    {kOsc1Waveform, "Oscillator 1"},
    {kOsc2Waveform, "Oscillator 2"},
    {kOscMix, "Mix"},
    {kFmMode, "FM"},
    {kFilterEnabled, "Filter"},
    {kVolAttack, "Volume envelope"},
    {kModAttack, "Modulation envelope"},
    {kVibratoAmount, "Vibrato"},
    {kVolToFm, "Targets"},
    {kVoiceMode, "Band"},
};
} // namespace

// Finds the section by its start alone. Index 14, the filter resonance, lies past the starts of
// the first five sections, the fifth being "Filter", and before "Volume envelope" at 16, so the
// answer is "Filter". The returned text is a string literal and needs no freeing.
const char* ParamSection(int index) {
    // An index outside the table gives an empty string rather than null, so callers can use the
    // result as text directly.
    if (index < 0 || index >= kParamCount) return "";
    const char* name = "";
    // No early exit: each later match overwrites the earlier one, and the last section runs on to
    // the end of the table.
    for (const SectionRow& row : kSectionRows)
        if (row.first <= index) name = row.name;
    return name;
}

void DefineParameters(IPluginBase& plugin) {
    int index = 0;
    for (const ParameterRow& row : kParameterRows) {
        IParameter* param = plugin.Param(index);
        // A plug-in with fewer parameter objects than rows ends the work here; the rows already
        // applied stay defined.
        if (!param) return;
        param->Define(row.kind, row.name, row.label, row.defaultValue, row.minimum, row.maximum,
                      row.step, row.shape);
        // The whole list is scanned for each parameter, so its rows need no particular grouping.
        // Only the filter switch matches, once for "off" and once for "on".
        for (const DisplayTextRow& text : kDisplayTextRows) {
            if (text.param == index) param->AddDisplayText(text.value, text.text);
        }
        ++index;
    }
}
