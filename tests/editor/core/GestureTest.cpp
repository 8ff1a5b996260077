// Mouse gestures through the editor object, as the host sees them: edits, values, notifications.
#include "EditorFixture.h"
#include "IFaderControl.h"
#include "ParamId.h"

#include <vector>

namespace {
// Sends mouse input to the editor at control centres or fixed points, then checks the control's
// value, the parameter behind it and the exact list of edits the host received. Tests clear the
// recorder just before a gesture, so the list holds that gesture alone. Controls are addressed by
// their position in the editor and edits by parameter index, two separate numberings that must not
// be mixed. Each test runs on a fresh instance, but the cases inside one test share it, so they
// set or restore the starting value themselves.
constexpr int kOsc1FineKnob = 3; // -1..1, default 0 (normalized 0.5)
constexpr int kOsc1FineParam = kOsc1Fine;
constexpr int kMixFader = 10; // default 1
constexpr int kAttackFader = 19;
constexpr int kAttackParam = kVolAttack;

// Keeps the order of the calls, so the last elements are the latest values sent.
std::vector<EditCall> AutomatesOnly(const std::vector<EditCall>& calls) {
    std::vector<EditCall> automates;
    for (const EditCall& call : calls) {
        if (call.opcode == audioMasterAutomate) automates.push_back(call);
    }
    return automates;
}
} // namespace

using GestureTest = EditorFixture;

// The drag goes up past the top end, down past the bottom end and back to the middle. With a sweep
// of 256 the three legs are -144, +272 and -128 px, which add up to 0, so the release happens at
// the height of the press.
TEST_F(GestureTest, KnobDragSweepsByDistanceWithFineGearingUnderShiftOrControl) {
    struct Case {
        IMouseFlags flags;
        int sweep; // pixels for the whole range
        const char* what;
    };
    const Case cases[] = {
        {LeftButton(), 256, "a 64 px knob geared 4 sweeps in 256 px"},
        {WithShift(LeftButton()), 2560, "shift gears it ten times finer"},
        {WithControl(RightButton()), 2560, "control does the same, with the right button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IControl& knob = ControlAt(kOsc1FineKnob);
        int x = CenterX(kOsc1FineKnob);
        int y = CenterY(kOsc1FineKnob);
        host.Clear();
        Editor().HandleMouseDown(x, y, c.flags);
        // Half a sweep takes the knob from 0.5 to 1, and the extra 16 px add two 8 px movements
        // against the end, the two that the checks below look at.
        DragVertically(x, &y, -c.sweep / 2 - 16, 8, c.flags);
        EXPECT_EQ(knob.Value(), 1.0) << "half a sweep up from the middle, and on: stays at 1";
        EXPECT_LT(y, 0) << "the pointer left the editor at the top and still drove the knob";
        std::vector<EditCall> automates = AutomatesOnly(host.Calls());
        // Must stop the test here on failure, because the index size() - 2 would wrap around on a
        // shorter list. It also guarantees that front() and back() further down have an element.
        ASSERT_GE(automates.size(), 2u) << "one automate per pointer movement";
        EXPECT_EQ(automates[automates.size() - 1], Automate(kOsc1FineParam, 1.0f))
            << "movements against the end send 1.0";
        EXPECT_EQ(automates[automates.size() - 2], Automate(kOsc1FineParam, 1.0f))
            << "every further movement sends 1.0 again";
        DragVertically(x, &y, c.sweep + 16, 8, c.flags);
        EXPECT_EQ(knob.Value(), 0.0) << "a whole sweep down, and on: stays at 0";
        DragVertically(x, &y, -c.sweep / 2, 8, c.flags);
        EXPECT_NEAR(knob.Value(), 0.5, 1e-9) << "half a sweep up from 0 reaches the middle";
        Editor().HandleMouseUp(x, y, c.flags);

        std::vector<EditCall> calls = host.Calls();
        EXPECT_EQ(calls.front(), Begin(kOsc1FineParam)) << "the press sends begin-edit first";
        EXPECT_EQ(calls.back(), End(kOsc1FineParam)) << "the release sends end-edit last";
        // The 2 stands for the begin and the end, so all other calls must be automates.
        EXPECT_EQ(AutomatesOnly(calls).size(), calls.size() - 2) << "nothing else in between";
        // The legs cover 2 * sweep + 32 px in steps of 8: for 256 that is 544 / 8 = 68 automates
        // and 70 calls, for 2560 it is 644 and 646. Every leg must stay a multiple of 8, or its
        // shortened last step would add a movement.
        EXPECT_EQ(calls.size(), static_cast<size_t>(2 + (c.sweep * 2 + 32) / 8))
            << "one automate per movement";
        EXPECT_NEAR(Plain(kOsc1FineParam), 0.0, 1e-6) << "the parameter followed the knob";
        // The drag leaves the parameter only near 0, within the tolerance above; this sets it
        // exactly for the next case.
        SetPlain(kOsc1FineParam, 0.0);
    }
}

TEST_F(GestureTest, WheelStepsKnobsAndFadersInsideOneEdit) {
    struct Case {
        int position;
        IMouseFlags flags;
        int notches;
        double expected;
    };
    // From 0.5, three notches give 0.5 + 3 * 0.01 = 0.53, and two fine ones down give 0.5 - 2 *
    // 0.001 = 0.498. The fader starts at 1, so five down give 0.95, while two up would give 1.02
    // and are held at 1.
    const Case cases[] = {
        {kOsc1FineKnob, IMouseFlags{}, 3, 0.53},
        {kOsc1FineKnob, WithShift(IMouseFlags{}), -2, 0.498},
        {kOsc1FineKnob, WithControl(IMouseFlags{}), 1, 0.501},
        {kOsc1FineKnob, IMouseFlags{}, 0, 0.5}, // a sub-notch delta still sends the value
        {kMixFader, IMouseFlags{}, -5, 0.95},
        {kMixFader, IMouseFlags{}, 2, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("control " + std::to_string(c.position) + ", notches " +
                     std::to_string(c.notches));
        IControl& control = ControlAt(c.position);
        // Gives each case its own start, so results do not build up from case to case. It comes
        // before the clear, so that the list begins with the wheel.
        control.ReceivePluginValue(c.position == kMixFader ? 1.0 : 0.5);
        host.Clear();
        Editor().HandleMouseWheel(CenterX(c.position), CenterY(c.position), c.flags, c.notches);
        EXPECT_NEAR(control.Value(), c.expected, 1e-12)
            << "0.01 per notch, 0.001 with shift or control";
        int p = control.ParamIndex();
        // The expected automate is built from the control's own value, since recorded floats are
        // compared exactly while the value above is only checked within a tolerance.
        std::vector<EditCall> expected = {Begin(p),
                                          Automate(p, static_cast<float>(control.Value())), End(p)};
        EXPECT_EQ(host.Calls(), expected) << "the new value goes to the host inside one edit";
    }
}

TEST_F(GestureTest, SwitchesCycleThroughTheirStatesAndWrap) {
    struct Case {
        int position;
        double start; // negative: the default
        std::vector<double> values;
        const char* what;
    };
    // Six states lie 1/5 apart, so the waveform goes from its default 0.4 to 0.6 and wraps to 0
    // after 1.0. The third case follows the second on the same switch, which was left at 1, and
    // therefore sets its start explicitly.
    const Case cases[] = {
        {1, -1, {0.6, 0.8, 1.0, 0.0, 0.2, 0.4}, "six waveforms, back to the first after six"},
        {14, -1, {1.0, 0.0, 1.0}, "two states toggle"},
        {14, 0.5, {0.0, 1.0}, "0.5 from the plug-in jumps to 0: 1.5 is past the last state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IControl& control = ControlAt(c.position);
        if (c.start >= 0) control.ReceivePluginValue(c.start);
        int x = CenterX(c.position);
        int y = CenterY(c.position);
        for (size_t press = 0; press < c.values.size(); ++press) {
            // Alternates the buttons, left on the first press, to show that both advance the
            // switch in the same direction.
            IMouseFlags flags = press % 2 ? RightButton() : LeftButton();
            host.Clear();
            Editor().HandleMouseDown(x, y, flags);
            Editor().HandleMouseUp(x, y, flags);
            EXPECT_NEAR(control.Value(), c.values[press], 1e-12) << "press " << press + 1;
            int p = control.ParamIndex();
            std::vector<EditCall> expected = {
                Begin(p), Automate(p, static_cast<float>(control.Value())), End(p)};
            EXPECT_EQ(host.Calls(), expected) << "press " << press + 1 << ": begin, one value, end";
        }
    }
    // Holds because the first case makes six presses, one full cycle of the six states, and no
    // later case touches this switch.
    EXPECT_EQ(Plain(kOsc1Waveform), 2.0) << "the waveform parameter is back at sawtooth";
}

TEST_F(GestureTest, FaderPressMovesTheHandleExceptWithTheRightButton) {
    // The cast to a reference throws if this position holds something other than a fader, so a
    // changed layout fails the test at once.
    auto& fader = dynamic_cast<IFaderControl&>(ControlAt(kAttackFader));
    int x = CenterX(kAttackFader);
    int top = fader.Bounds().top;
    double start = fader.Value();

    host.Clear();
    Editor().HandleMouseDown(x, top + 40, RightButton());
    EXPECT_EQ(fader.Value(), start) << "a right press leaves the fader alone";
    // The handle goes to the pointer's absolute position, not by the 1 px moved: 41 px below the
    // top gives 1 - (41 - 4) / 72 = 1 - 37/72, about 0.486.
    Editor().HandleMouseDrag(x, top + 41, RightButton());
    EXPECT_DOUBLE_EQ(fader.Value(), 1.0 - 37.0 / 72.0) << "a right-button drag moves the handle";
    Editor().HandleMouseUp(x, top + 41, RightButton());
    std::vector<EditCall> expected = {Begin(kAttackParam),
                                      Automate(kAttackParam, static_cast<float>(1.0 - 37.0 / 72.0)),
                                      End(kAttackParam)};
    EXPECT_EQ(host.Calls(), expected) << "the right press sent no value, the drag one";

    struct Case {
        int offset;
        double value;
    };
    // The value is 1 - (offset - 4) / 72, held to 0..1: 40 gives 0.5, 22 gives 0.75, 4 and 76 are
    // the exact ends, and 2 and 79 lie beyond them.
    const Case presses[] = {{40, 0.5}, {4, 1.0}, {2, 1.0}, {76, 0.0}, {79, 0.0}, {22, 0.75}};
    for (const Case& c : presses) {
        Editor().HandleMouseDown(x, top + c.offset, LeftButton());
        Editor().HandleMouseUp(x, top + c.offset, LeftButton());
        EXPECT_DOUBLE_EQ(fader.Value(), c.value)
            << "a left press " << c.offset << " px below the top";
    }
}

TEST_F(GestureTest, DoubleClickOnAKnobRestoresTheDefaultInOneEdit) {
    IControl& knob = ControlAt(kOsc1FineKnob);
    int x = CenterX(kOsc1FineKnob);
    int y = CenterY(kOsc1FineKnob);
    Editor().HandleMouseDown(x, y, LeftButton());
    // Five movements of 4 px raise the knob by 20/256 to about 0.578. They also leave y 20 px
    // above the centre, still on the 64 px knob, so the clicks below hit it there.
    DragVertically(x, &y, -20, 4, LeftButton());
    Editor().HandleMouseUp(x, y, LeftButton());
    ASSERT_NE(Plain(kOsc1FineParam), 0.0) << "the knob was moved away from its default";

    host.Clear();
    // A double click arrives as press, release, double click, release, as Windows reports it. The
    // first press does not move, so its edit carries no value.
    Editor().HandleMouseDown(x, y, LeftButton());
    Editor().HandleMouseUp(x, y, LeftButton());
    Editor().HandleDoubleClick(x, y, LeftButton());
    Editor().HandleMouseUp(x, y, LeftButton());
    std::vector<EditCall> expected = {Begin(kOsc1FineParam), End(kOsc1FineParam),
                                      Begin(kOsc1FineParam), Automate(kOsc1FineParam, 0.5f),
                                      End(kOsc1FineParam)};
    EXPECT_EQ(host.Calls(), expected) << "the first click's edit, then the reset in one of its own";
    EXPECT_EQ(knob.Value(), 0.5) << "the knob is back at the value it was attached with";
    EXPECT_EQ(Plain(kOsc1FineParam), 0.0) << "the parameter is back at its table default";

    host.Clear();
    Editor().HandleDoubleClick(10, 10, LeftButton());
    EXPECT_TRUE(host.Calls().empty()) << "a double click on the background does nothing";
}

TEST_F(GestureTest, EveryEndEditClosesABeginEditAndEveryValueLiesInsideOne) {
    enum Kind { Down, Up, Wheel, Close };
    struct Step {
        Kind kind;
        int position;
        IMouseFlags flags;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<EditCall> expected;
    };
    constexpr int kWaveSwitch = 1; // takes no wheel
    const int p = kOsc1FineParam;
    // A release passes empty flags where no button is held any more. The wheel step turns one
    // notch, 0.5 + 0.01, and its value must match 0.51f exactly as a float.
    const Case cases[] = {
        {"the release of a quick second right click ends nothing",
         {{Down, kOsc1FineKnob, RightButton()}, {Up, kOsc1FineKnob, {}}, {Up, kOsc1FineKnob, {}}},
         {Begin(p), End(p)}},
        {"a wheel turn while the knob is held lies inside the press's edit",
         {{Down, kOsc1FineKnob, LeftButton()}, {Wheel, kOsc1FineKnob, {}}, {Up, kOsc1FineKnob, {}}},
         {Begin(p), Automate(p, 0.51f), End(p)}},
        {"a press of a second button ends the first button's edit and opens its own",
         {{Down, kOsc1FineKnob, LeftButton()},
          {Down, kOsc1FineKnob, RightButton()},
          {Up, kOsc1FineKnob, RightButton()},
          {Up, kOsc1FineKnob, {}}},
         {Begin(p), End(p), Begin(p), End(p)}},
        {"closing the window during a press ends its edit, and the late release nothing",
         {{Down, kOsc1FineKnob, LeftButton()}, {Close, 0, {}}, {Up, kOsc1FineKnob, {}}},
         {Begin(p), End(p)}},
        {"the wheel over a switch, which ignores it, tells the host nothing",
         {{Wheel, kWaveSwitch, {}}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have moved the knob, and the wheel case expects to start from
        // exactly 0.5.
        ControlAt(kOsc1FineKnob).ReceivePluginValue(0.5);
        host.Clear();
        for (const Step& step : c.steps) {
            // Computed for a Close step too, although unused there, so its position must still
            // name an existing control; 0 is the background.
            int x = CenterX(step.position);
            int y = CenterY(step.position);
            if (step.kind == Down) Editor().HandleMouseDown(x, y, step.flags);
            if (step.kind == Up) Editor().HandleMouseUp(x, y, step.flags);
            if (step.kind == Wheel) Editor().HandleMouseWheel(x, y, step.flags, 1);
            if (step.kind == Close) Editor().EndGesture();
        }
        EXPECT_EQ(host.Calls(), c.expected) << "the host hears these edits in this order";
    }
}

TEST_F(GestureTest, PressesOnGreyedControlsAndEmptyAreasReachWhatLiesBeneath) {
    struct Case {
        int x;
        int y;
        int captured;
        const char* what;
    };
    // With the default program the filter is off and the modulation envelope is unrouted.
    const Case cases[] = {
        {184, 280, 0, "the greyed cutoff knob: the background"},
        {494, 270, 0, "the greyed modulation attack fader over its greyed track: the background"},
        {10, 10, 0, "an empty area: the background"},
        {374, 62, 9, "the mix track's top, above its fader"},
    };
    // The first two cases mean something only while these controls are dimmed, so a changed
    // default program stops the test here.
    ASSERT_TRUE(ControlAt(15).IsGreyed()) << "the cutoff knob is dimmed by default";
    ASSERT_TRUE(ControlAt(29).IsGreyed()) << "the modulation attack fader is dimmed by default";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double cutoff = Plain(kFilterCutoff);
        double attack = Plain(kModAttack);
        host.Clear();
        Editor().HandleMouseDown(c.x, c.y, LeftButton());
        // During a gesture the lookup returns the captured control whatever point is asked for.
        // The point (500, 400) is away from the mix track, so an answer of 9 can only come from
        // the capture.
        EXPECT_EQ(Editor().ControlAt(500, 400), c.captured) << "the press captured this control";
        Editor().HandleMouseDrag(c.x, c.y - 30, LeftButton());
        Editor().HandleMouseWheel(c.x, c.y, LeftButton(), 3);
        Editor().HandleMouseUp(c.x, c.y - 30, LeftButton());
        // The wheel turn and the drag are covered as well, since the list was cleared before the
        // press.
        EXPECT_TRUE(host.Calls().empty()) << "no edit and no notification reaches the host";
        EXPECT_EQ(Plain(kFilterCutoff), cutoff) << "the cutoff is unchanged";
        EXPECT_EQ(Plain(kModAttack), attack) << "the modulation attack is unchanged";
    }
}

TEST_F(GestureTest, TheCapturedControlKeepsTheGestureOutsideItsBoundsAndTheEditor) {
    auto& mix = dynamic_cast<IFaderControl&>(ControlAt(kMixFader));
    int x = CenterX(kMixFader);
    host.Clear();
    Editor().HandleMouseDown(x, CenterY(kMixFader), LeftButton());
    struct Step {
        int x;
        int y;
        double value;
    };
    // Far below gives 0 and far above gives 1, because the value is held to its range. The last
    // step is 40 px below the fader's top but far to the right, and gives 0.5: only the height
    // counts.
    const Step steps[] = {{x, 5000, 0.0}, {-300, -300, 1.0}, {2000, mix.Bounds().top + 40, 0.5}};
    for (const Step& step : steps) {
        Editor().HandleMouseDrag(step.x, step.y, LeftButton());
        EXPECT_DOUBLE_EQ(mix.Value(), step.value)
            << "a drag to (" << step.x << ", " << step.y << ")";
    }
    // This point lies right of and below all controls except the background, so the lookup after
    // the release must answer 0.
    Editor().HandleMouseUp(890, 440, LeftButton());
    std::vector<EditCall> calls = host.Calls();
    ASSERT_EQ(calls.size(), 6u) << "begin, the press, three drags, end";
    EXPECT_EQ(calls.back(), End(kOscMix)) << "releasing over the background ends the fader's edit";
    EXPECT_EQ(Editor().ControlAt(890, 440), 0) << "the release ended the capture";
    EXPECT_FALSE(Editor().HandleKeyDown(CenterX(kOsc1FineKnob), CenterY(kOsc1FineKnob), 5))
        << "no control takes keys, so the window passes them on to the host";
}

TEST_F(GestureTest, HostValuesArePaintedTwiceAndGestureValuesOnce) {
    constexpr int kVolumeKnob = 49; // never dimmed, so only its own value marks it
    // The first paints of a new instance must be over before the test can tell which event marks
    // the knob.
    Tick();
    Tick();
    ASSERT_FALSE(ControlAt(kVolumeKnob).NeedsPaint()) << "two ticks paint everything clean";
    SetPlain(kMasterVolume, 0.3);
    EXPECT_TRUE(ControlAt(kVolumeKnob).NeedsPaint()) << "a host value marks the knob";
    Tick();
    EXPECT_TRUE(ControlAt(kVolumeKnob).NeedsPaint())
        << "a host value stays dirty for one more paint, in case it arrived during this one";
    Tick();
    EXPECT_FALSE(ControlAt(kVolumeKnob).NeedsPaint()) << "and is clean after the second";
    // The same plain value yields the same normalized float, so the control sees no change.
    SetPlain(kMasterVolume, 0.3);
    EXPECT_FALSE(ControlAt(kVolumeKnob).NeedsPaint()) << "an equal value causes no repaint";

    Editor().HandleMouseWheel(CenterX(kVolumeKnob), CenterY(kVolumeKnob), IMouseFlags{}, 1);
    EXPECT_TRUE(ControlAt(kVolumeKnob).NeedsPaint()) << "a gesture marks the knob";
    // One paint is enough here because the recording host only stores the automate and sends no
    // value back that would mark the knob again.
    Tick();
    EXPECT_FALSE(ControlAt(kVolumeKnob).NeedsPaint()) << "and one paint shows its value";
}
