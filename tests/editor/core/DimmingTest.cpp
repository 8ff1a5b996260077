// Control dimming: which parameters' controls are greyed for which settings, and what greying does.
#include "EditorFixture.h"
#include "IFaderControl.h"
#include "ParamId.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {
// Applies settings to a fresh plugin and compares the names of the greyed controls with the names
// of the controls that should be greyed. Expected sets are built from groups of parameters with
// Join and Without, and the fixture class turns parameters and control positions into names, so a
// failure prints readable sets. The second test changes the dimming of a running editor and checks
// which controls ask for a repaint and that an undimmed knob accepts the mouse.
struct Setting {
    ParamId param;
    double plain;
};

using Params = std::set<int>;

// A union: a parameter found in several parts appears once.
Params Join(std::initializer_list<Params> parts) {
    Params all;
    for (const Params& part : parts)
        all.insert(part.begin(), part.end());
    return all;
}

// `params` is a copy, so shared sets such as kDefaults stay unchanged. Removing a parameter that
// is not in the set does nothing.
Params Without(Params params, const Params& removed) {
    for (int p : removed)
        params.erase(p);
    return params;
}

// The defaults: oscillator 2 silent (mix 1), FM and filter off, nothing routed to the
// modulation envelope or the vibrato.
const Params kOsc1 = {kOsc1Waveform, kOsc1Coarse, kOsc1Fine, kOsc1Split};
// The oscillator's set without its waveform: on noise the tuning is greyed, but the waveform
// control must stay lit.
const Params kOsc1Tuning = {kOsc1Coarse, kOsc1Fine, kOsc1Split};
const Params kOsc2 = {kOsc2Waveform, kOsc2Coarse, kOsc2Fine, kOsc2Split};
const Params kOsc2Tuning = {kOsc2Coarse, kOsc2Fine, kOsc2Split};
const Params kFm = {kFmCoarse, kFmFine, kVolToFm, kModToFm, kVibratoToFm};
const Params kFilter = {kFilterCutoff, kFilterResonance, kFilterKeyTracking,
                        kVolToCutoff,  kModToCutoff,     kVibratoToCutoff};
const Params kModEnvelope = {kModAttack, kModDecay, kModSustain, kModRelease, kModVelocity};
const Params kVibrato = {kVibratoFrequency, kVibratoDelay};
// Built at start-up from the sets above, so it has to stay below them: objects in one source file
// are initialised in the order they are defined.
const Params kDefaults = Join({kOsc2, kFm, kFilter, kModEnvelope, kVibrato});
constexpr int kNoParam = -1;
} // namespace

class DimmingTest : public EditorFixture {
protected:
    // The parameter a control stands for: the one it shows, or for a slider track the one of
    // the fader lying on it; kNoParam for the background.
    int ParamOf(int position) {
        IControl& control = ControlAt(position);
        // A negative index marks a control that shows no parameter, such as a track or the
        // background.
        if (control.ParamIndex() >= 0) return control.ParamIndex();
        for (int i = 0; i < Editor().ControlCount(); ++i) {
            // The width test leaves out the background: it spans the editor and overlaps the
            // faders, so it would otherwise pass for a track.
            if (dynamic_cast<IFaderControl*>(&ControlAt(i)) &&
                ControlAt(i).Bounds().Overlaps(control.Bounds()) &&
                control.Bounds().Width() < Editor().Width()) {
                return ControlAt(i).ParamIndex();
            }
        }
        return kNoParam;
    }

    // The controls that `pick` selects, each named by its parameter ("... track" for a track).
    std::set<std::string> Controls(const std::function<bool(int position)>& pick) {
        // Controls with the same name merge into one entry, so the sets tell which names occur,
        // not how often.
        std::set<std::string> names;
        for (int p = 0; p < Editor().ControlCount(); ++p) {
            if (!pick(p)) continue;
            int param = ParamOf(p);
            // The background is named here because kNoParam is no index to look a parameter up
            // with.
            std::string name = param == kNoParam ? "background" : plugin->Param(param)->Name();
            names.insert(ControlAt(p).ParamIndex() < 0 && param != kNoParam ? name + " track"
                                                                            : name);
        }
        return names;
    }
    // Every control of the given parameters, tracks included.
    std::set<std::string> ControlsOf(const Params& params) {
        // Goes through ParamOf, so a track counts with its fader's parameter. The background
        // matches no set of real parameters.
        return Controls([&](int p) { return params.count(ParamOf(p)) > 0; });
    }
    std::set<std::string> GreyedControls() {
        return Controls([&](int p) { return ControlAt(p).IsGreyed(); });
    }
    int PositionOf(ParamId param) {
        // Compares the control's own index, so a track, whose index is negative, is never returned
        // in place of its fader.
        for (int p = 0; p < Editor().ControlCount(); ++p) {
            if (ControlAt(p).ParamIndex() == param) return p;
        }
        return 0;
    }
};

TEST_F(DimmingTest, GreysTheControlsWhoseSettingsAreInaudible) {
    struct Case {
        const char* what;
        std::vector<Setting> settings;
        // The full set that must be greyed, not just the difference from the defaults.
        Params dimmed;
    };
    // Settings a case leaves out keep their defaults. Mix 1 plays only oscillator 1 and mix 0 only
    // oscillator 2, so the mix 0 case has kOsc1 where kDefaults has kOsc2. With FM from oscillator
    // 2 added, Coarse and Fine of oscillator 1 are lit again and only its waveform and split stay
    // greyed. A positive vibrato amount leaves the vibrato controls greyed while oscillator 2 is
    // silent; a negative one lights them even then.
    const Case cases[] = {
        {"defaults", {}, kDefaults},
        {"FM from oscillator 2 while the mix plays only oscillator 1", {{kFmMode, 2}}, kDefaults},
        {"FM from oscillator 1 on a sawtooth", {{kFmMode, 1}}, Without(kDefaults, kFm)},
        {"FM from oscillator 1 on noise",
         {{kFmMode, 1}, {kOsc1Waveform, 5}},
         Join({kDefaults, kOsc1Tuning})},
        {"mix 0: oscillator 1 silent, oscillator 2 sounding",
         {{kOscMix, 0}},
         Join({kOsc1, kFm, kFilter, kModEnvelope, kVibrato})},
        {"oscillator 1 silent but FM from oscillator 2 keeps its tuning lit",
         {{kOscMix, 0}, {kFmMode, 2}},
         Join({{kOsc1Waveform, kOsc1Split}, kFilter, kModEnvelope, kVibrato})},
        {"both sounding, oscillator 2 on noise, FM from it",
         {{kOscMix, 0.5}, {kOsc2Waveform, 5}, {kFmMode, 2}},
         Join({kOsc2Tuning, kFm, kFilter, kModEnvelope, kVibrato})},
        {"positive vibrato amount with oscillator 2 silent", {{kVibratoAmount, 0.05}}, kDefaults},
        {"positive vibrato amount with oscillator 2 sounding",
         {{kVibratoAmount, 0.05}, {kOscMix, 0.5}},
         Join({kFm, kFilter, kModEnvelope})},
        {"negative vibrato amount", {{kVibratoAmount, -0.05}}, Without(kDefaults, kVibrato)},
        {"vibrato routed to FM", {{kVibratoToFm, 12}}, Without(kDefaults, kVibrato)},
        {"vibrato routed to the cutoff", {{kVibratoToCutoff, -4000}}, Without(kDefaults, kVibrato)},
        {"filter on", {{kFilterEnabled, 1}}, Without(kDefaults, kFilter)},
        {"modulation envelope routed to FM", {{kModToFm, 12}}, Without(kDefaults, kModEnvelope)},
        {"modulation envelope routed to the cutoff",
         {{kModToCutoff, 4000}},
         Without(kDefaults, kModEnvelope)},
        {"polyphonic voices", {{kVoiceMode, 0}}, Join({kDefaults, {kGlideSpeed}})},
        {"monophonic voices", {{kVoiceMode, 1}}, kDefaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance for each case, so settings of the case before cannot carry over.
        CreateInstance();
        for (const Setting& s : c.settings)
            SetPlain(s.param, s.plain);
        for (int p = 0; p < Editor().ControlCount(); ++p) {
            IControl& control = ControlAt(p);
            // 0.25 and 1 are exact floats, so they can be compared for equality.
            EXPECT_EQ(control.Blend().weight, control.IsGreyed() ? 0.25f : 1.0f)
                << "position " << p << " is drawn at a quarter of its weight only when greyed";
        }
        // Comparing whole sets catches both a control wrongly greyed and one wrongly lit. Tracks
        // have names of their own, so a lit track under a greyed fader shows up too.
        EXPECT_EQ(GreyedControls(), ControlsOf(c.dimmed))
            << "the controls of exactly these parameters are greyed, with their faders' tracks";
    }
}

TEST_F(DimmingTest, OnlyControlsWhoseDimmingChangesAreRepaintedAndGreyedControlsComeBack) {
    // Two ticks clear what opening the editor left to paint; otherwise those controls would turn
    // up in the sets below.
    Tick();
    Tick();
    IPixelRect region;
    ASSERT_FALSE(Editor().CollectDirtyRegion(&region)) << "two paints leave nothing dirty";
    // Reads the controls at the moment of the call, so it has to be called after a change and
    // before the ticks that paint it.
    auto needingPaint = [&] { return Controls([&](int p) { return ControlAt(p).NeedsPaint(); }); };

    SetPlain(kMasterVolume, 0.3); // changes no dimming
    EXPECT_EQ(needingPaint(), ControlsOf({kMasterVolume}))
        << "a change that leaves the dimming as it is repaints only its own control";
    Tick();
    Tick();

    SetPlain(kFilterEnabled, 1);
    // The switch is added because its own value changed; its dimming did not.
    EXPECT_EQ(needingPaint(), ControlsOf(Join({kFilter, {kFilterEnabled}})))
        << "switching the filter on repaints its switch and the filter controls it undims";
    for (int param : kFilter) {
        IControl& control = ControlAt(PositionOf(static_cast<ParamId>(param)));
        EXPECT_FALSE(control.IsGreyed()) << "filter on restores the control of " << param;
        EXPECT_EQ(control.Blend().weight, 1.0f) << "at full weight: the control of " << param;
    }
    // Drops the calls recorded so far, so the list compared below holds only those of the drag.
    host.Clear();
    const int cutoff = PositionOf(kFilterCutoff);
    Editor().HandleMouseDown(CenterX(cutoff), CenterY(cutoff), LeftButton());
    Editor().HandleMouseDrag(CenterX(cutoff), CenterY(cutoff) - 8, LeftButton());
    Editor().HandleMouseUp(CenterX(cutoff), CenterY(cutoff) - 8, LeftButton());
    // The drag must reach the host as one edit: a single value of 1.0, the top of the normalised
    // range, between its begin and end. A knob that ignored the mouse would leave the list empty.
    std::vector<EditCall> expected = {Begin(kFilterCutoff), Automate(kFilterCutoff, 1.0f),
                                      End(kFilterCutoff)};
    EXPECT_EQ(host.Calls(), expected) << "the undimmed cutoff knob takes the mouse again";
}
