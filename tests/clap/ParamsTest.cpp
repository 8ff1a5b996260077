// clap.params: info by stable id, plain values reaching the parameter exactly through process
// and flush, and the texts the VST face shows.
#include "ClapInstance.h"
#include "ParamId.h"
#include "VstReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {
// Compares what the plug-in reports, holds and prints for its parameters with a table, with a
// small model of its rounding and with the VST module. Values go in as parameter events through
// Process or Flush and are read back with host.Value, while Expected says what should be held.
// These fractions are the sample points of both sweeps, the one over values and the one over
// texts. Each test gets a new module and host, so parameters start at their defaults.
constexpr double kFractions[] = {0.0, 0.25, 0.5, 0.75, 1.0};

const clap_plugin_params* Params(ClapHost& host) {
    return host.Extension<clap_plugin_params>(CLAP_EXT_PARAMS);
}

// A refusal turns into "(none)", so that a failed comparison shows it in plain words.
std::string Text(ClapHost& host, clap_id id, double value) {
    char text[256] = {};
    if (!Params(host)->value_to_text(host.plugin, id, value, text, sizeof text)) return "(none)";
    return text;
}

// What a parameter holds after a host sent `plain`: clamped, and a stepped one truncated.
double Expected(const clap_param_info& info, double plain) {
    // Truncation goes toward zero, not to the nearest step: on a range of 0 to 5, half is 2.5 and
    // is held as 2, three quarters is 3.75 and is held as 3.
    const double v = (info.flags & CLAP_PARAM_IS_STEPPED) ? std::trunc(plain) : plain;
    // fmax and fmin pass over a NaN and would give min_value here, which is not what the plug-in
    // holds after one. The callers send only finite values through this function.
    return std::fmin(std::fmax(v, info.min_value), info.max_value);
}

class ParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.Ready()) << module.Error();
        ASSERT_NE(host.Create(module), nullptr);
    }
    ClapModule module;
    ClapHost host;
};

TEST_F(ParamsTest, EachParameterHasItsIdNameSectionRangeAndKind) {
    // The table is a sample of the kinds of parameter, not the whole list; the rest are only
    // counted in this test.
    struct Row {
        int id;
        const char* name;
        const char* section;
        uint32_t kind;
        double min, max, defaultValue;
    };
    // In CLAP the enum flag needs the stepped flag beside it.
    const uint32_t choice = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
    const Row rows[] = {
        {kOsc1Waveform, "Oscillator 1 waveform", "Oscillator 1", choice, 0, 5, 2},
        {kOsc2Coarse, "Oscillator 2 coarse", "Oscillator 2", CLAP_PARAM_IS_STEPPED, -24, 24, 0},
        {kOscMix, "Oscillator mix", "Mix", 0, 0, 1, 1},
        {kFmMode, "FM mode", "FM", choice, 0, 2, 0},
        {kFilterEnabled, "Filter enabled", "Filter", choice, 0, 1, 0},
        {kFilterCutoff, "Filter cutoff", "Filter", 0, 20, 8000, 8000},
        {kVolRelease, "Volume envelope release", "Volume envelope", 0, 0.5, 1000, 925},
        {kVibratoDelay, "Vibrato delay", "Vibrato", 0, 0.1, 1000, 0.1},
        {kModToCutoff, "Modulation envelope to filter cutoff", "Targets", 0, -8000, 8000, 0},
        {kVoiceMode, "Voice mode", "Band", choice, 0, 2, 2},
        {kMasterVolume, "Master volume", "Band", 0, 0, 0.5, 0.25},
    };
    ASSERT_EQ(Params(host)->count(host.plugin), static_cast<uint32_t>(kParamCount));
    for (const Row& row : rows) {
        // get_info takes an index and the row holds an id; one can stand for the other because the
        // two are equal, which the next check confirms.
        const clap_param_info info = ParamInfo(host, static_cast<uint32_t>(row.id));
        EXPECT_EQ(info.id, static_cast<clap_id>(row.id)) << "the id is the parameter's index";
        EXPECT_STREQ(info.name, row.name);
        EXPECT_STREQ(info.module, row.section) << row.name;
        // Flags are compared whole, so a parameter may not carry extra ones such as read-only or
        // hidden.
        EXPECT_EQ(info.flags, CLAP_PARAM_IS_AUTOMATABLE | row.kind) << row.name;
        EXPECT_EQ(info.min_value, row.min) << row.name;
        EXPECT_EQ(info.max_value, row.max) << row.name;
        EXPECT_EQ(info.default_value, row.defaultValue) << row.name;
        EXPECT_EQ(host.Value(info.id), row.defaultValue) << row.name << " starts at its default";
    }
    clap_param_info info = {};
    // Ids run from 0 to kParamCount - 1, so kParamCount itself is the first one that does not
    // exist.
    EXPECT_FALSE(Params(host)->get_info(host.plugin, kParamCount, &info));
    EXPECT_TRUE(std::isnan(host.Value(kParamCount))) << "no value for an unknown id";
}

// Every parameter at min, a quarter, half, three quarters of its range and max: through process
// events while processing, then through flush while inactive.
TEST_F(ParamsTest, PlainValuesReachEveryParameterExactly) {
    // The processing pass comes first and ends with Stop, so the second pass flushes an inactive
    // plug-in. The first pass leaves each parameter at the top of its range, so the second one's
    // first value, the minimum, is a real change again.
    for (bool processing : {true, false}) {
        if (processing) {
            ASSERT_TRUE(host.Start());
        }
        for (uint32_t id = 0; id < static_cast<uint32_t>(kParamCount); ++id) {
            const clap_param_info info = ParamInfo(host, id);
            for (double fraction : kFractions) {
                const double plain = info.min_value + (info.max_value - info.min_value) * fraction;
                EventList events;
                // Frame 7 lies inside the block of 64, so the event does not fall on the block's
                // start.
                events.Param(7, id, plain);
                std::vector<float> left, right;
                if (processing) {
                    host.Process(64, &events, nullptr, &left, &right);
                } else {
                    host.Flush(&events, nullptr);
                }
                // Doubles are compared with no tolerance, so a value that lost precision on its
                // way through a float would show.
                ASSERT_EQ(host.Value(id), Expected(info, plain))
                    << info.name << " at " << fraction << " of its range, "
                    << (processing ? "in process" : "in flush");
            }
        }
        if (processing) host.Stop();
    }
    EXPECT_EQ(host.wrongThreadCalls, 0);
}

TEST_F(ParamsTest, ValuesOutsideTheRangeClampAndNonNumbersChangeNothing) {
    struct Case {
        clap_id id;
        double sent, held;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The cases run in order on one host, and some depend on the one before: NaN follows -5.0 and
    // must leave the 20 it was clamped to, and infinity follows -3.9 and must leave -3. Infinity
    // is thus ignored like NaN, not clamped to the maximum.
    const Case cases[] = {
        {kFilterCutoff, 9000.0, 8000.0}, {kFilterCutoff, -5.0, 20.0}, {kFilterCutoff, nan, 20.0},
        {kOsc1Coarse, 3.9, 3.0},         {kOsc1Coarse, -3.9, -3.0},   {kOsc1Coarse, inf, -3.0},
        {kMasterVolume, 0.125, 0.125},
    };
    for (const Case& c : cases) {
        EventList events;
        events.Param(0, c.id, c.sent);
        host.Flush(&events, nullptr);
        EXPECT_EQ(host.Value(c.id), c.held) << "sent " << c.sent << " to parameter " << c.id;
    }
    // No value is checked afterwards: an event for an id that does not exist only has to get
    // through flush.
    EventList unknown;
    unknown.Param(0, 9999, 1.0);
    host.Flush(&unknown, nullptr);
}

TEST_F(ParamsTest, TextsAreTheVstFacesDisplayAndUnitAndParseBack) {
    struct Case {
        clap_id id;
        double value;
        const char* text;
    };
    // The values are ones their text shows in full, so parsing can give back exactly the same
    // number: "2015.00 hz" becomes 2015.0.
    const Case cases[] = {
        {kFilterCutoff, 2015.0, "2015.00 hz"}, {kFilterEnabled, 1.0, "on"},
        {kFilterEnabled, 0.0, "off"},          {kOsc1Waveform, 3.0, "3"},
        {kOsc1Coarse, -12.0, "-12 semitones"}, {kMasterVolume, 0.25, "0.25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(host, c.id, c.value), c.text);
        // None of the cases holds -1, so a parse that reports success without writing a value is
        // caught.
        double parsed = -1.0;
        ASSERT_TRUE(Params(host)->text_to_value(host.plugin, c.id, c.text, &parsed)) << c.text;
        EXPECT_EQ(parsed, c.value) << c.text << " parses back";
    }
    double parsed = 0.0;
    EXPECT_FALSE(Params(host)->text_to_value(host.plugin, kFilterEnabled, "maybe", &parsed))
        << "a switch takes only its own texts";
    // Four bytes hold three characters and the terminator, so "2015.00 hz" is cut to "201", and
    // the call still counts as a success.
    char tiny[4] = {};
    EXPECT_TRUE(Params(host)->value_to_text(host.plugin, kFilterCutoff, 2015.0, tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "201") << "a short buffer gets a terminated beginning";
    EXPECT_FALSE(Params(host)->value_to_text(host.plugin, kParamCount, 0.0, tiny, sizeof tiny));

    VstReference vst;
    ASSERT_TRUE(vst.Ready());
    for (uint32_t id = 0; id < static_cast<uint32_t>(kParamCount); ++id) {
        const clap_param_info info = ParamInfo(host, id);
        for (double fraction : kFractions) {
            // Passed through Expected first, so that a stepped parameter is asked for a value it
            // can hold: 2.5 becomes 2.
            const double value =
                Expected(info, info.min_value + (info.max_value - info.min_value) * fraction);
            const std::string text = Text(host, id, value);
            // The CLAP text is handed to the VST side, which must give the same text back, so the
            // two faces have to agree for each parameter at each sample point.
            EXPECT_EQ(vst.TextAfterEntry(static_cast<int>(id), text), text)
                << info.name << ": the VST face shows what the CLAP face shows";
        }
    }
}
} // namespace
