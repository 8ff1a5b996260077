// Parameter mappings, texts and text entry, under the "C" locale and a decimal-comma locale.
#include "ParamId.h"
#include "PluginInstance.h"
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {
// Checks how a parameter turns host positions, plain numbers and typed text into one another. A
// table of cases goes through RunCase, which resets the parameter, performs one conversion and
// compares the outcome. MappingTest runs that table once per locale, because the decimal separator
// is process-wide state that must not leak into the texts or their parsing. The remaining tests
// define parameters of their own to pin down precision, range rules and text cutting, or walk the
// product's parameters to check defaults, mappings and editor sections.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Selects the conversion RunCase performs and so which fields of a row are read. The operations
// differ in snapping: setting a position rounds to the step, while SetClamped and text entry keep
// fractions, so coarse can hold 2.9 after one and not after the other.
enum class Op {
    FromNormalized,    // SetFromNormalized(input) -> plain value
    ToNormalized,      // ToNormalized(input), and SetClamped(input) -> NormalizedValue
    Display,           // SetClamped(input) -> FormatForHost
    DisplayNormalized, // FormatValue(input, normalised, display texts) -> text
    Label,             // SetClamped(input) -> HostLabel
    Text,              // ValueFromText(text) -> accepted and plain value
};

// One row of the table. Fields that the chosen operation does not read hold fillers such as 0 or
// an empty text, so a 0 in a row is not necessarily an expectation.
struct MappingCase {
    const char* what;
    ParamId param;
    Op op;
    // A position, nominally 0 to 1, for FromNormalized and DisplayNormalized; a plain value for
    // ToNormalized, Display and Label. Text ignores it.
    double input;
    const char* text;
    // Compared within 1e-6 for the two mapping operations but exactly for Text, and not read by
    // the display and label operations.
    double expected;
    const char* expectedText;
    // Read only for Text. False also demands that the output variable keeps what it held before
    // the call.
    bool accepted;
};

// The product's parameters serve as examples: the waveform (enum 0..5), coarse (int -24..24,
// "semitones"), fine (step 0.01), split (-0.025..0.025), filter enabled ("off"/"on"), cutoff
// (20..8000, "hz"), attack (0.5..1000, shape 0.025), vibrato frequency (0.1..10, shape 2),
// vibrato delay (shape 0.001), the cutoff modulation amounts and glide speed (shape 0.1).
const MappingCase kMappingCases[] = {
    {"int snaps 0.5 to 0", kOsc1Coarse, Op::FromNormalized, 0.5, "", 0, "", true},
    {"int snaps 0.51 to 0", kOsc1Coarse, Op::FromNormalized, 0.51, "", 0, "", true},
    {"int snaps 0.52 to 1", kOsc1Coarse, Op::FromNormalized, 0.52, "", 1, "", true},
    {"enum 2.5 snaps up to 3", kOsc1Waveform, Op::FromNormalized, 0.5, "", 3, "", true},
    {"bool 0.4 gives off", kFilterEnabled, Op::FromNormalized, 0.4, "", 0, "", true},
    {"bool 0.5 gives on", kFilterEnabled, Op::FromNormalized, 0.5, "", 1, "", true},
    {"shape 0.025 at 0 is the minimum", kVolAttack, Op::FromNormalized, 0, "", 0.5, "", true},
    {"shape 0.025 at 1 is the maximum", kVolAttack, Op::FromNormalized, 1, "", 1000, "", true},
    {"shape 0.025 above 0.5 is over 982", kVolAttack, Op::FromNormalized, 0.5, "", 982.829188, "",
     true},
    {"shape 2 at 0.1", kVibratoFrequency, Op::FromNormalized, 0.1, "", 0.199, "", true},
    {"above 1 is capped at the maximum", kFilterCutoff, Op::FromNormalized, 1.5, "", 8000, "",
     true},
    {"below 0 has no lower clamp", kFilterCutoff, Op::FromNormalized, -0.1, "", -778, "", true},
    {"NaN changes nothing", kFilterCutoff, Op::FromNormalized, kNaN, "", 8000, "", true},
    {"infinity changes nothing", kFilterCutoff, Op::FromNormalized, kInf, "", 8000, "", true},
    {"minus infinity changes nothing", kFilterCutoff, Op::FromNormalized, -kInf, "", 8000, "",
     true},
    {"negative to a fractional power changes nothing", kVolAttack, Op::FromNormalized, -0.5, "",
     0.5, "", true},

    {"shape 0.025: 998 reads back as about 0.92", kVolAttack, Op::ToNormalized, 998, "", 0.923005,
     "", true},
    {"shape 0.025: 925 reads back as about 0.044", kVolAttack, Op::ToNormalized, 925, "", 0.044153,
     "", true},
    {"shape 2: 0.199 reads back as 0.1", kVibratoFrequency, Op::ToNormalized, 0.199, "", 0.1, "",
     true},
    {"attack default is normalised 0", kVolAttack, Op::ToNormalized, 0.5, "", 0, "", true},
    {"vibrato delay default is normalised 0", kVibratoDelay, Op::ToNormalized, 0.1, "", 0, "",
     true},
    {"glide speed default is normalised 0", kGlideSpeed, Op::ToNormalized, 1, "", 0, "", true},
    {"below the minimum is normalised 0", kFilterCutoff, Op::ToNormalized, 5, "", 0, "", true},
    {"above the maximum is normalised 1", kFilterCutoff, Op::ToNormalized, 9000, "", 1, "", true},

    {"cutoff shows two decimals", kFilterCutoff, Op::Display, 8000, "", 0, "8000.00", true},
    {"a small negative keeps its sign", kOsc1Fine, Op::Display, -0.001, "", 0, "-0.00", true},
    {"int display truncates 2.9", kOsc1Coarse, Op::Display, 2.9, "", 0, "2", true},
    {"int display truncates -0.7 toward zero", kOsc1Coarse, Op::Display, -0.7, "", 0, "0", true},
    {"waveform shows its choice number", kOsc1Waveform, Op::Display, 2, "", 0, "2", true},
    {"filter enabled shows off", kFilterEnabled, Op::Display, 0, "", 0, "off", true},
    {"filter enabled shows on", kFilterEnabled, Op::Display, 1, "", 0, "on", true},
    {"split's lower end rounds to -0.03", kOsc1Split, Op::Display, -0.025, "", 0, "-0.03", true},
    {"split's upper end rounds to 0.03", kOsc1Split, Op::Display, 0.025, "", 0, "0.03", true},
    {"normalised 0 of attack shows 0.50", kVolAttack, Op::DisplayNormalized, 0, "", 0, "0.50",
     true},
    {"normalised text does not snap", kOsc1Coarse, Op::DisplayNormalized, 0.51, "", 0, "0", true},
    {"normalised 1 of filter enabled shows on", kFilterEnabled, Op::DisplayNormalized, 1, "", 0,
     "on", true},

    {"cutoff's unit", kFilterCutoff, Op::Label, 8000, "", 0, "hz", true},
    {"coarse's unit", kOsc1Coarse, Op::Label, 0, "", 0, "semitones", true},
    {"waveform has no unit", kOsc1Waveform, Op::Label, 2, "", 0, "", true},
    {"a display text replaces the unit", kFilterEnabled, Op::Label, 0, "", 0, "", true},
    {"volume envelope to cutoff has hz", kVolToCutoff, Op::Label, 0, "", 0, "hz", true},
    {"vibrato to cutoff has no unit", kVibratoToCutoff, Op::Label, 0, "", 0, "", true},

    {"\"on\" is understood", kFilterEnabled, Op::Text, 0, "on", 1, "", true},
    {"\"off\" is understood", kFilterEnabled, Op::Text, 0, "off", 0, "", true},
    {"\"ON\" differs in case and is refused", kFilterEnabled, Op::Text, 0, "ON", 0, "", false},
    {"the digit 1 is refused", kFilterEnabled, Op::Text, 0, "1", 0, "", false},
    {"an empty text is refused", kFilterEnabled, Op::Text, 0, "", 0, "", false},
    {"2.9 for an int is not snapped", kOsc1Coarse, Op::Text, 0, "2.9", 2.9, "", true},
    {"blanks, sign, exponent and trailing text", kFilterCutoff, Op::Text, 0, "  -1.5e3xyz", -1500,
     "", true},
    {"a unit after the number is ignored", kFilterCutoff, Op::Text, 0, "12.5 hz", 12.5, "", true},
    {"no number reads as 0", kFilterCutoff, Op::Text, 0, "abc", 0, "", true},
    {"nothing reads as 0", kFilterCutoff, Op::Text, 0, "", 0, "", true},
    {"a lone sign reads as 0", kFilterCutoff, Op::Text, 0, "-", 0, "", true},
    {"plus sign and leading point", kFilterCutoff, Op::Text, 0, "+.5", 0.5, "", true},
    {"trailing point", kFilterCutoff, Op::Text, 0, "5.", 5, "", true},
    {"an exponent without digits is not part of the number", kFilterCutoff, Op::Text, 0, "1e", 1,
     "", true},
    {"signed exponent", kFilterCutoff, Op::Text, 0, "1e+2", 100, "", true},
    {"a comma is no decimal separator", kFilterCutoff, Op::Text, 0, "0,5", 0, "", true},
    {"nan is no number", kFilterCutoff, Op::Text, 0, "nan", 0, "", true},
    {"inf is no number", kFilterCutoff, Op::Text, 0, "inf", 0, "", true},
    {"a number beyond the double range gives the default", kFilterCutoff, Op::Text, 0, "1e999",
     8000, "", true},
    {"a negative one too", kFilterCutoff, Op::Text, 0, "-1e999", 8000, "", true},
    {"a number too small for a double gives 0", kFilterCutoff, Op::Text, 0, "1e-999", 0, "", true},
};

// All rows run inside one test body, so the failure message has to carry the row's description and
// parameter number to show which one broke.
std::string Describe(const MappingCase& c) {
    return std::string(c.what) + " (parameter " + std::to_string(c.param) + ")";
}

// The test parameter is a locale name. The locale belongs to the whole process, so each test sets
// it on entry and puts "C" back on exit; otherwise later tests would format numbers with a comma.
class MappingTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // setlocale returns null when the system lacks the locale and then leaves the current one
        // in place, so a null result must not count as success.
        if (std::setlocale(LC_ALL, GetParam())) return;
#if defined(_WIN32)
        // The Windows runtime names the same decimal-comma locale differently.
        if (std::string(GetParam()) != "C" && std::setlocale(LC_ALL, "German_Germany.1252")) return;
#endif
        // Skipping here keeps the test body from running under the wrong locale; TearDown still
        // runs.
        GTEST_SKIP() << "locale " << GetParam() << " is not installed (run locale-gen)";
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
    }

    // Built anew for each test and before SetUp, so construction happens before the locale
    // changes. With false as second argument the program slots start free, which these tests do
    // not depend on.
    TestPlugin plugin{"0-1 0-2", false};
};

// Runs one row against the plug-in's parameter. A position n maps to minimum + range * n^shape:
// for vibrato frequency, 0.1 + 9.9 * 0.1^2 = 0.199. ToNormalized inverts this, so attack at 998
// gives (997.5 / 999.5)^40, about 0.923, because 1 / 0.025 is 40.
void RunCase(IParameter& param, const MappingCase& c) {
    // Rows share parameter objects, so each starts from the default. The rows that expect no
    // change rely on this: attack at -0.5 raises a negative number to the power 0.025, which is
    // NaN, and the value must remain 0.5.
    param.SetClamped(param.DefaultValue());
    // The filler makes a formatter that writes nothing fail the text comparison instead of reading
    // uninitialised memory.
    char text[kParamTextSize] = "unwritten";
    switch (c.op) {
    case Op::FromNormalized:
        // Rounding follows the mapping: coarse at 0.51 is -24 + 48 * 0.51 = 0.48 and becomes 0,
        // while 0.52 gives 0.96 and becomes 1.
        param.SetFromNormalized(c.input);
        EXPECT_NEAR(param.Value(), c.expected, 1e-6) << Describe(c) << ": plain value";
        break;
    case Op::ToNormalized:
        EXPECT_NEAR(param.ToNormalized(c.input), c.expected, 1e-6) << Describe(c);
        param.SetClamped(c.input);
        // Exact equality is meant here. For an input outside the range both sides must end at the
        // same limit: cutoff 5 is stored as 20, and both read as 0.
        EXPECT_EQ(param.NormalizedValue(), param.ToNormalized(c.input))
            << Describe(c) << ": the current value maps the same way";
        break;
    case Op::Display:
        param.SetClamped(c.input);
        // Formats the value as stored after clamping, so an int parameter can hold a fraction
        // here; the text then drops it, 2.9 giving "2".
        param.FormatForHost(param.Value(), text);
        EXPECT_STREQ(text, c.expectedText) << Describe(c) << ": the host display";
        break;
    case Op::DisplayNormalized:
        // The input is mapped but never stored or snapped: coarse at 0.51 is 0.48, and truncation
        // shows "0".
        param.FormatValue(c.input, true, text, true);
        EXPECT_STREQ(text, c.expectedText) << Describe(c) << ": the text of a normalised value";
        break;
    case Op::Label:
        param.SetClamped(c.input);
        EXPECT_STREQ(param.HostLabel(), c.expectedText) << Describe(c) << ": the unit";
        break;
    case Op::Text: {
        // A value no row expects, so that a refused text which still writes to the output is
        // noticed.
        double plain = -12345.0;
        bool accepted = param.ValueFromText(c.text, &plain);
        EXPECT_EQ(accepted, c.accepted) << Describe(c) << ": whether the text is understood";
        // Exact comparison works because parsing has to yield the same double as the literal in
        // the row.
        EXPECT_EQ(plain, c.accepted ? c.expected : -12345.0)
            << Describe(c) << ": the value read, untouched when refused";
        break;
    }
    }
}
} // namespace

TEST_P(MappingTest, EveryMappingEdgeCaseHolds) {
    if (std::string(GetParam()) != "C") {
        // Proves that the locale really took effect. Without this check a locale that formats with
        // a point would let every row pass without testing the comma at all.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.2f", 1.5);
        ASSERT_STREQ(probe, "1,50") << "the locale under test must use a decimal comma";
    }
    // The order of rows does not matter, since RunCase resets the parameter first.
    for (const MappingCase& c : kMappingCases)
        RunCase(*plugin.Param(c.param), c);
}

// Follows a typed number through parsing, clamping and display. None of the three rounds, so the
// stored 2.9 and the shown "2" disagree, and both are pinned here.
TEST_P(MappingTest, TextEntryThenDisplayOfAnIntWithoutDisplayTexts) {
    IParameter& coarse = *plugin.Param(kOsc1Coarse);
    double plain = 0.0;
    ASSERT_TRUE(coarse.ValueFromText("2.9", &plain)) << "a number is always understood";
    // 2.9 lies within -24..24, so clamping leaves it as it is.
    coarse.SetClamped(plain);
    char text[kParamTextSize];
    coarse.FormatForHost(coarse.Value(), text);
    EXPECT_EQ(coarse.Value(), 2.9) << "text entry stores the number unsnapped";
    EXPECT_STREQ(text, "2") << "and it shows truncated";
}

INSTANTIATE_TEST_SUITE_P(Locales, MappingTest, testing::Values("C", "de_DE.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& locale) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // suffixes, so the point and hyphen of the locale name rule out using
                             // it directly.
                             return std::string(locale.param) == "C" ? "ClassicLocale"
                                                                     : "DecimalCommaLocale";
                         });

// The number of decimals is the fewest that write the step exactly, up to 6: 0.25 needs 2, and one
// third, which never ends, stops at 6.
TEST(ParameterDefine, PrecisionFollowsTheStep) {
    const struct {
        double step;
        int decimals;
    } cases[] = {{1, 0}, {0.1, 1}, {0.01, 2}, {0.001, 3}, {0.5, 1}, {0.25, 2}, {1.0 / 3.0, 6}};
    for (const auto& c : cases) {
        IParameter param;
        param.Define(kKindDouble, "p", "", 0, 0, 10, c.step, 1);
        EXPECT_EQ(param.DisplayPrecision(), c.decimals)
            << "step " << c.step << " shows " << c.decimals << " decimals";
    }
}

TEST(ParameterDefine, InvariantsAfterDefinition) {
    // The numbers passed to Define after the two texts are default, minimum, maximum, step and
    // shape, in that order.
    IParameter raised;
    // Minimum 0 plus step 1 exceeds the given maximum 0.5, so the range becomes 0..1 and keeps
    // room for at least one step.
    raised.Define(kKindDouble, "p", "", 0, 0, 0.5, 1, 1);
    EXPECT_EQ(raised.Maximum(), 1.0) << "the maximum is raised to minimum + step";

    IParameter twice;
    twice.Define(kKindInt, "p", "", 0, 0, 10, 1, 2);
    // A second definition does not replace everything: the kind stays int, and a shape of 0 means
    // "leave as it was".
    twice.Define(kKindDouble, "p", "", 0, 0, 10, 1, 0);
    EXPECT_EQ(twice.Kind(), kKindInt) << "the first kind given wins";
    EXPECT_EQ(twice.Shape(), 2.0) << "a shape of 0 keeps the previous shape";

    IParameter above;
    // Define does not clamp the default, so Value() may lie outside the range until something sets
    // it; only the normalised reading is limited to 0..1.
    above.Define(kKindDouble, "p", "", 5, 0, 1, 0.01, 1);
    EXPECT_EQ(above.Value(), 5.0) << "a default outside the range is stored unchanged";
    EXPECT_EQ(above.NormalizedValue(), 1.0) << "a value above the maximum reads as 1";
    IParameter below;
    below.Define(kKindDouble, "p", "", -3, 0, 1, 0.01, 1);
    EXPECT_EQ(below.NormalizedValue(), 0.0) << "a value below the minimum reads as 0";

    IParameter offset;
    offset.Define(kKindInt, "p", "", 0.5, 0.5, 10.5, 1, 1);
    // Position 0 maps to the minimum 0.5, which rounds to 1 step from zero. Steps counted from the
    // minimum would have left it at 0.5.
    offset.SetFromNormalized(0.0);
    EXPECT_EQ(offset.Value(), 1.0) << "snapping counts steps from zero, not from the minimum";
    offset.SetClamped(3.7);
    EXPECT_EQ(offset.Value(), 3.7) << "SetClamped does not snap";
}

TEST(ParameterDefine, TextsAreKeptOrCutAtACharacterBoundary) {
    // The buffer size includes the terminating zero, so this is the longest name that fits.
    const std::string longest(kParamNameSize - 1, 'n');
    IParameter whole;
    whole.Define(kKindDouble, longest.c_str(), "", 0, 0, 1, 0.01, 1);
    EXPECT_EQ(std::string(whole.Name()), longest) << "a 63-byte name is kept whole";

    // 62 bytes and a two-byte character: the character does not fit and must not be split.
    const std::string accented = std::string(kParamNameSize - 2, 'a') + "\xC3\xA9" + "tail";
    IParameter cut;
    // The two-byte character would take bytes 63 and 64, but only 63 are available for text.
    // Keeping its first byte alone would leave invalid UTF-8, so the name ends after 62 bytes.
    cut.Define(kKindDouble, accented.c_str(), std::string(40, 'l').c_str(), 0, 0, 1, 0.01, 1);
    EXPECT_EQ(std::string(cut.Name()), std::string(kParamNameSize - 2, 'a'))
        << "a long name is cut before the character that does not fit";
    EXPECT_EQ(std::string(cut.Label()), std::string(kParamTextSize - 1, 'l'))
        << "a long label is cut to 31 bytes";

    TestPlugin plugin("0-1 0-2", false);
    EXPECT_STREQ(plugin.Param(kModVelocity)->Name(), "Modulation envelope velocity sensitivity")
        << "the product's 40-character name is kept whole";
}

TEST(ParameterTable, EveryDefaultLiesInsideItsRange) {
    TestPlugin plugin("0-1 0-2", false);
    ASSERT_EQ(plugin.ParamCount(), 38) << "the product has 38 parameters";
    for (int i = 0; i < plugin.ParamCount(); ++i) {
        IParameter& param = *plugin.Param(i);
        double before = param.Value();
        // Setting a value to itself changes it only if clamping moves it, so this tests the range
        // without reading the limits.
        param.SetClamped(before);
        EXPECT_EQ(param.Value(), before)
            << "loading parameter " << i << "'s default changes nothing";
        EXPECT_EQ(before, param.DefaultValue()) << "parameter " << i << " starts at its default";
        EXPECT_EQ(param.UsesIntegerSteps(), param.Kind() != kKindDouble)
            << "parameter " << i << ": integer steps for every kind but double";
    }
}

TEST(ParameterTable, FromNormalizedGivesWhatSetFromNormalizedStores) {
    TestPlugin plugin("0-1 0-2", false);
    // Covers both ends, positions just inside them, and one on each side of the valid interval.
    // Tiny positions matter for small shapes: 1e-9 on attack already maps to about 596.
    const double positions[] = {0.0, 1e-9, 0.001, 0.25, 0.5, 0.7777, 0.999, 1.0, -0.5, 1.5};
    for (int i = 0; i < plugin.ParamCount(); ++i) {
        IParameter& param = *plugin.Param(i);
        for (double normalized : positions) {
            const double predicted = param.FromNormalized(normalized);
            param.SetFromNormalized(normalized);
            // The setter ignores a result that is not finite, so there is no stored value to
            // compare. This happens for -0.5 with a fractional shape.
            if (!std::isfinite(predicted)) continue;
            EXPECT_EQ(param.Value(), predicted)
                << "parameter " << i << " at " << normalized << " stores the mapped value";
        }
        EXPECT_TRUE(std::isnan(param.FromNormalized(std::nan("")))) << "NaN maps to NaN";
    }
}

// Parameters of one section must be adjacent in index order, and indices outside the table must
// give an empty text, not a null pointer or a neighbouring section.
TEST(ParameterTable, EachParameterSitsInOneEditorSectionInRuns) {
    const struct {
        int param;
        const char* section;
    } expected[] = {{kOsc1Waveform, "Oscillator 1"},
                    {kOsc1Split, "Oscillator 1"},
                    {kOsc2Waveform, "Oscillator 2"},
                    {kOscMix, "Mix"},
                    {kFmFine, "FM"},
                    {kFilterKeyTracking, "Filter"},
                    {kVolVelocity, "Volume envelope"},
                    {kModAttack, "Modulation envelope"},
                    {kVibratoDelay, "Vibrato"},
                    {kVibratoToCutoff, "Targets"},
                    {kMasterVolume, "Band"},
                    {-1, ""},
                    {kParamCount, ""}};
    for (const auto& row : expected)
        EXPECT_STREQ(ParamSection(row.param), row.section) << "parameter " << row.param;
    std::vector<std::string> seen;
    for (int i = 0; i < kParamCount; ++i) {
        const std::string section = ParamSection(i);
        EXPECT_FALSE(section.empty()) << "parameter " << i << " has a section";
        // A section is recorded only when it differs from the previous one, so finding it already
        // in the list means that it was left and entered again: A, A, B, A fails at the last A.
        if (seen.empty() || seen.back() != section) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), section), 0)
                << "section " << section << " is one run of parameters";
            seen.push_back(section);
        }
    }
}
