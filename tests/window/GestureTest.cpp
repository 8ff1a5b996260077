// Real pointer input on the editor window: gestures reach the host framed by begin and end edit.
#include "EditedInstance.h"

#include <string>

namespace {

// The count tells a new gesture from an older one whose end-edit is still last in the list. It is
// tested first, which also keeps back() off an empty list as long as atLeast is not 0.
bool EndsWithEndEdit(const std::vector<VstInt32>& opcodes, size_t atLeast) {
    return opcodes.size() >= atLeast && opcodes.back() == audioMasterEndEdit;
}

} // namespace

TEST_F(EditorWindowTest, FilterSwitchEnablesTheCutoffKnobAndGreysItOutAgain) {
    EditedInstance& p = *plugin;
    ASSERT_EQ(p.Param(kFilterEnabled), 0.0f) << "the filter starts off";

    p.ClickAt(kFilterSwitch);
    ASSERT_TRUE(WaitUntil([&] { return EndsWithEndEdit(p.EditOpcodes(kFilterEnabled), 3); }))
        << "the click ends its edit";
    EXPECT_EQ(
        p.EditOpcodes(kFilterEnabled),
        (std::vector<VstInt32>{audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}))
        << "a click is begin-edit, one automate, end-edit";
    EXPECT_EQ(p.Param(kFilterEnabled), 1.0f) << "a click on the switch turns the filter on";

    float fullCutoff = p.Param(kCutoff);
    p.DragDown(kCutoffKnob, 32);
    ASSERT_TRUE(WaitUntil([&] { return EndsWithEndEdit(p.EditOpcodes(kCutoff), 3); }))
        << "the drag ends its edit";
    std::vector<VstInt32> drag = p.EditOpcodes(kCutoff);
    EXPECT_EQ(drag.front(), audioMasterBeginEdit) << "the drag opens with begin-edit";
    // The first and last opcodes are left out. Writing the bound as i + 1 < size avoids the
    // unsigned wrap that size - 1 would give on an empty list.
    for (size_t i = 1; i + 1 < drag.size(); ++i)
        EXPECT_EQ(drag[i], audioMasterAutomate) << "only automate calls lie between, call " << i;
    EXPECT_LT(p.Param(kCutoff), fullCutoff) << "dragging the cutoff knob down lowers it";

    p.ClickAt(kFilterSwitch);
    // The calls have not been cleared since the first click, so its three opcodes still count and
    // the second click brings them to six. Waiting for three would succeed at once on the old
    // end-edit.
    ASSERT_TRUE(WaitUntil([&] { return EndsWithEndEdit(p.EditOpcodes(kFilterEnabled), 6); }));
    EXPECT_EQ(p.Param(kFilterEnabled), 0.0f) << "a second click turns the filter off";
    // The earlier drag left cutoff edits in the record; they must go before the check below that
    // the host hears nothing.
    p.host.ClearCalls();
    float lowered = p.Param(kCutoff);
    p.DragDown(kCutoffKnob, 32);
    // No edit is expected, so there is no call to wait for. The test synchronises with the editor
    // before it checks that nothing happened.
    p.SyncWithEditor();
    EXPECT_EQ(p.Param(kCutoff), lowered) << "the greyed cutoff knob ignores a drag";
    EXPECT_TRUE(p.EditCalls(kCutoff).empty()) << "and the host hears nothing of it";
}

TEST_F(EditorWindowTest, EachWheelNotchMovesAFaderByOneHundredthOrAThousandthWithShift) {
    struct Notch {
        unsigned int button;
        bool shift;
        float expected; // the value the fader sends
    };
    // Each row starts from the value the one before it left, so their order matters: 0 + 0.01 =
    // 0.01, then 0.02, back down to 0.01, and with shift 0.01 + 0.001 = 0.011.
    const Notch notches[] = {{Button4, false, 0.01f},
                             {Button4, false, 0.02f},
                             {Button5, false, 0.01f},
                             {Button4, true, 0.011f}};
    EditedInstance& p = *plugin;
    unsigned int shift = XKeysymToKeycode(session.Connection(), XK_Shift_L);
    ASSERT_EQ(p.Param(kVelocity), 0.0f) << "the velocity fader starts at 0";
    for (const Notch& notch : notches) {
        size_t before = p.EditCalls(kVelocity).size();
        if (notch.shift) session.Key(shift, true);
        p.Wheel(kVelocityFader, notch.button);
        // Shift is released before the assertion, so a failed wait can't leave the test with the
        // key held down.
        if (notch.shift) session.Key(shift, false);
        ASSERT_TRUE(WaitUntil([&] { return p.EditCalls(kVelocity).size() > before; }))
            << "wheel button " << notch.button << " reaches the fader";
        EXPECT_NEAR(p.EditCalls(kVelocity).back().opt, notch.expected, 1e-6)
            << "button " << notch.button << (notch.shift ? " with shift" : "")
            << " moves the fader to " << notch.expected;
    }
    // The record is not cleared between notches, so this covers the calls from all of them.
    for (const HostCall& call : p.EditCalls(kVelocity))
        EXPECT_EQ(call.opcode, audioMasterAutomate) << "the wheel sends no begin or end edit";
}

TEST_F(EditorWindowTest, ARightDragPastTheEditorsTopEdgeKeepsDrivingTheFader) {
    EditedInstance& p = *plugin;
    const int below = kVelocityFader.bottom - 2;
    p.MoveTo(kVelocityFader.CenterX(), below);
    session.Button(Button3, true);
    ASSERT_TRUE(WaitUntil([&] { return !p.EditCalls(kVelocity).empty(); }));
    // The press runs under stateLock right after its begin-edit: reading a value waits for it.
    EXPECT_EQ(p.Param(kVelocity), 0.0f) << "a right press leaves the fader where it was";
    EXPECT_TRUE(p.EditOpcodes(kVelocity) == std::vector<VstInt32>{audioMasterBeginEdit})
        << "and only begins the edit";
    // The steps of 20 end at a y between -30 and -11 wherever the drag began, so the last move
    // always lies above the editor's top edge, at y 0.
    for (int y = below; y >= -30; y -= 20)
        p.MoveTo(kVelocityFader.CenterX(), y);
    session.Button(Button3, false);
    // Three is the shortest complete drag: begin-edit, one automate, end-edit.
    ASSERT_TRUE(WaitUntil([&] { return EndsWithEndEdit(p.EditOpcodes(kVelocity), 3); }));
    EXPECT_EQ(p.Param(kVelocity), 1.0f)
        << "dragging with the right button held past the top edge moves the handle to the top";
}

struct ClickCase {
    const char* name;
    unsigned int button;
    int presses;
    std::vector<VstInt32> expected;
    float value; // of the knob afterwards; it was moved to 0.51 before the clicks
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.name;
}

class ClickSequenceTest : public EditorWindowTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(ClickSequenceTest, QuickPressesOnAKnobGiveTheHostTheseEdits) {
    const ClickCase& c = GetParam();
    EditedInstance& p = *plugin;
    // One notch up takes the knob from its default 0.5 to 0.51. Without that, a double click that
    // restores the default could not be told from one that changes nothing.
    p.Wheel(kFineKnob, Button4);
    ASSERT_TRUE(WaitUntil([&] { return !p.EditCalls(kFine).empty(); }));
    ASSERT_NEAR(p.Param(kFine), 0.51f, 1e-5) << "a notch moves the knob off its default";
    p.host.ClearCalls();
    p.MoveTo(kFineKnob.CenterX(), kFineKnob.CenterY());
    // Nothing is waited for between the clicks, so the presses follow each other quickly enough to
    // count as a double click.
    for (int press = 0; press < c.presses; ++press)
        p.session.Click(c.button);
    // The whole list is compared after a sync. Waiting for an expected number of calls could stop
    // early and miss a surplus one.
    p.SyncWithEditor();
    EXPECT_EQ(p.EditOpcodes(kFine), c.expected) << c.name;
    EXPECT_NEAR(p.Param(kFine), c.value, 1e-5) << c.name;
}

// The lambda turns each case's name into part of the test's name, so names must be unique and made
// of letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Knob, ClickSequenceTest,
    testing::Values(
        // A middle click frames nothing but the gesture itself.
        ClickCase{"MiddleClick", Button2, 1, {audioMasterBeginEdit, audioMasterEndEdit}, 0.51f},
        // The second press starts no gesture; its release still ends an edit.
        ClickCase{"RightDoubleClick",
                  Button3,
                  2,
                  {audioMasterBeginEdit, audioMasterEndEdit, audioMasterEndEdit},
                  0.51f},
        // The second press restores the default and is automated, without a begin-edit.
        ClickCase{
            "LeftDoubleClick",
            Button1,
            2,
            {audioMasterBeginEdit, audioMasterEndEdit, audioMasterAutomate, audioMasterEndEdit},
            0.5f}),
    [](const testing::TestParamInfo<ClickCase>& click) { return std::string(click.param.name); });

TEST_F(EditorWindowTest, KeysOverTheEditorReachTheHostTopLevelWindow) {
    // "a" is offered to the editor first; F5 never is; both end at the host.
    const KeySym keys[] = {XK_a, XK_space, XK_F5};
    EditedInstance& p = *plugin;
    p.window.SelectKeys();
    p.MoveTo(kEditorWidth / 2, kEditorHeight / 2);
    for (KeySym key : keys) {
        // Keys are sent by keycode, which depends on the server's keyboard map. XKeysymToKeycode
        // returns 0 for a keysym that no key carries.
        unsigned int code = XKeysymToKeycode(session.Connection(), key);
        ASSERT_NE(code, 0u) << "the server's keyboard has " << XKeysymToString(key);
        session.Key(code, true);
        // The press is awaited before the release is sent, so each of the two is checked on its
        // own and a failure shows which one was lost.
        EXPECT_TRUE(p.window.WaitForSentKey(KeyPress, code))
            << XKeysymToString(key) << " pressed reaches the host window";
        session.Key(code, false);
        EXPECT_TRUE(p.window.WaitForSentKey(KeyRelease, code))
            << XKeysymToString(key) << " released reaches the host window";
    }
}
