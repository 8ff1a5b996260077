// Control dimming: which positions are greyed for which settings, and what greying does.
#include "EditorFixture.h"

#include <set>
#include <string>
#include <vector>

namespace {
struct Setting {
    int param;
    double plain;
};

std::set<int> Range(int first, int last) {
    std::set<int> positions;
    for (int p = first; p <= last; ++p)
        positions.insert(p);
    return positions;
}

std::set<int> Join(std::initializer_list<std::set<int>> parts) {
    std::set<int> all;
    for (const std::set<int>& part : parts)
        all.insert(part.begin(), part.end());
    return all;
}

std::set<int> Without(std::set<int> positions, const std::set<int>& removed) {
    for (int p : removed)
        positions.erase(p);
    return positions;
}

std::string Describe(const std::set<int>& positions) {
    std::string text;
    for (int p : positions)
        text += std::to_string(p) + " ";
    return text;
}

// The defaults: oscillator 2 silent (mix 1), FM and filter off, nothing routed to the
// modulation envelope or the vibrato.
const std::set<int> kOsc1 = {1, 2, 3, 4};
const std::set<int> kOsc2 = Range(5, 8);
const std::set<int> kFm = Join({{12, 13}, Range(41, 43)});
const std::set<int> kFilter = Join({Range(15, 17), Range(44, 46)});
const std::set<int> kModEnvelope = Range(28, 37);
const std::set<int> kVibrato = {39, 40};
const std::set<int> kDefaults = Join({kOsc2, kFm, kFilter, kModEnvelope, kVibrato});
} // namespace

using DimmingTest = EditorFixture;

TEST_F(DimmingTest, GreysTheControlsWhoseSettingsAreInaudible) {
    struct Case {
        const char* what;
        std::vector<Setting> settings;
        std::set<int> dimmed;
    };
    const Case cases[] = {
        {"defaults", {}, kDefaults},
        {"FM from oscillator 2 while the mix plays only oscillator 1", {{9, 2}}, kDefaults},
        {"FM from oscillator 1 on a sawtooth", {{9, 1}}, Without(kDefaults, kFm)},
        {"FM from oscillator 1 on noise", {{9, 1}, {0, 5}}, Join({kDefaults, {2, 3, 4}})},
        {"mix 0: oscillator 1 silent, oscillator 2 sounding",
         {{8, 0}},
         Join({kOsc1, kFm, kFilter, kModEnvelope, kVibrato})},
        {"oscillator 1 silent but FM from oscillator 2 keeps its tuning lit",
         {{8, 0}, {9, 2}},
         Join({{1, 4}, kFilter, kModEnvelope, kVibrato})},
        {"both sounding, oscillator 2 on noise, FM from it",
         {{8, 0.5}, {4, 5}, {9, 2}},
         Join({{6, 7, 8}, kFm, kFilter, kModEnvelope, kVibrato})},
        {"positive vibrato amount with oscillator 2 silent", {{26, 0.05}}, kDefaults},
        {"positive vibrato amount with oscillator 2 sounding",
         {{26, 0.05}, {8, 0.5}},
         Join({kFm, kFilter, kModEnvelope})},
        {"negative vibrato amount", {{26, -0.05}}, Without(kDefaults, kVibrato)},
        {"vibrato routed to FM", {{33, 12}}, Without(kDefaults, kVibrato)},
        {"vibrato routed to the cutoff", {{34, -4000}}, Without(kDefaults, kVibrato)},
        {"filter on", {{12, 1}}, Without(kDefaults, kFilter)},
        {"modulation envelope routed to FM", {{31, 12}}, Without(kDefaults, kModEnvelope)},
        {"modulation envelope routed to the cutoff",
         {{32, 4000}},
         Without(kDefaults, kModEnvelope)},
        {"polyphonic voices", {{35, 0}}, Join({kDefaults, {48}})},
        {"monophonic voices", {{35, 1}}, kDefaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreateInstance();
        for (const Setting& s : c.settings)
            SetPlain(s.param, s.plain);
        std::set<int> dimmed;
        for (int p = 0; p < 50; ++p) {
            IControl& control = ControlAt(p);
            if (control.IsGreyed()) dimmed.insert(p);
            EXPECT_EQ(control.Blend().weight, control.IsGreyed() ? 0.25f : 1.0f)
                << "position " << p << " is drawn at a quarter of its weight only when greyed";
        }
        EXPECT_EQ(Describe(dimmed), Describe(c.dimmed)) << "the greyed positions";
    }
}

TEST_F(DimmingTest, EveryChangeResetsEveryListedControlAndGreyedControlsComeBack) {
    Tick();
    Tick();
    IPixelRect region;
    ASSERT_FALSE(Editor().CollectDirtyRegion(&region)) << "two paints leave nothing dirty";

    SetPlain(37, 0.3); // master volume: changes no dimming
    std::set<int> dirty;
    for (int p = 0; p < 50; ++p) {
        if (ControlAt(p).NeedsPaint()) dirty.insert(p);
    }
    std::set<int> listed = Join({kOsc1, kOsc2, kFm, kFilter, kModEnvelope, kVibrato, {48}});
    EXPECT_EQ(Describe(dirty), Describe(Join({listed, {49}})))
        << "every listed control is set again and repainted, plus the master volume knob";

    SetPlain(12, 1);
    for (int p : kFilter) {
        EXPECT_FALSE(ControlAt(p).IsGreyed()) << "filter on restores position " << p;
        EXPECT_EQ(ControlAt(p).Blend().weight, 1.0f) << "at full weight: position " << p;
    }
    host.Clear();
    Editor().HandleMouseDown(CenterX(15), CenterY(15), LeftButton());
    Editor().HandleMouseDrag(CenterX(15), CenterY(15) - 8, LeftButton());
    Editor().HandleMouseUp(CenterX(15), CenterY(15) - 8, LeftButton());
    std::vector<EditCall> expected = {Begin(13), Automate(13, 1.0f), End(13)};
    EXPECT_EQ(host.Calls(), expected) << "the undimmed cutoff knob takes the mouse again";
}
