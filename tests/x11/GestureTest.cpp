// Real pointer input on the editor window: gestures reach the host framed by begin and end edit.
#include "EditedInstance.h"
#include "Kolvane.h"
#include "x11/X11Input.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

// Sends real pointer and key input to the editor and compares the calls the host receives with the
// values the plug-in then holds. The editor handles input on its own thread, so tests wait for an
// expected call, or use SyncWithEditor() when nothing should happen. EndsWithEndEdit() is the
// usual wait: its minimum length tells a new edit from one already on record and keeps back() off
// an empty list. One test also builds the plug-in in this process to take its lock, and the
// key-code test needs no window.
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

    // Read before the drag, because the check below is relative: the drag has to end under this
    // value.
    float fullCutoff = p.Param(kCutoff);
    p.DragDown(kCutoffKnob, 32);
    ASSERT_TRUE(WaitUntil([&] { return EndsWithEndEdit(p.EditOpcodes(kCutoff), 3); }))
        << "the drag ends its edit";
    std::vector<VstInt32> drag = p.EditOpcodes(kCutoff);
    EXPECT_EQ(drag.front(), audioMasterBeginEdit) << "the drag opens with begin-edit";
    // Skips the first and last entries, which are the begin-edit and end-edit; a list of five
    // checks entries 1 to 3.
    for (size_t i = 1; i + 1 < drag.size(); ++i)
        EXPECT_EQ(drag[i], audioMasterAutomate) << "only automate calls lie between, call " << i;
    EXPECT_LT(p.Param(kCutoff), fullCutoff) << "dragging the cutoff knob down lowers it";

    p.ClickAt(kFilterSwitch);
    // The first click's three calls are still on record, so the second click's edit is complete at
    // six.
    ASSERT_TRUE(WaitUntil([&] { return EndsWithEndEdit(p.EditOpcodes(kFilterEnabled), 6); }));
    EXPECT_EQ(p.Param(kFilterEnabled), 0.0f) << "a second click turns the filter off";
    // Empties the record, so that a cutoff call found below can only come from the drag on the
    // greyed knob.
    p.host.ClearCalls();
    float lowered = p.Param(kCutoff);
    p.DragDown(kCutoffKnob, 32);
    // Silence cannot be waited for. The master knob's edit is sent after the drag, so once it has
    // arrived the drag has been handled too, and an edit from it would be on record.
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
    // The values add up from 0 across the rows: two notches up reach 0.02, one down returns to
    // 0.01, and one with Shift adds a thousandth to give 0.011. The order of the rows therefore
    // matters.
    const Notch notches[] = {{Button4, false, 0.01f},
                             {Button4, false, 0.02f},
                             {Button5, false, 0.01f},
                             {Button4, true, 0.011f}};
    EditedInstance& p = *plugin;
    // Key input takes keycodes, which depend on the server's keyboard mapping, so the code for
    // Shift is looked up.
    unsigned int shift = XKeysymToKeycode(session.Connection(), XK_Shift_L);
    ASSERT_EQ(p.Param(kVelocity), 0.0f) << "the velocity fader starts at 0";
    for (const Notch& notch : notches) {
        // The record is not cleared between notches; this count is the index where the next
        // notch's three calls begin.
        size_t before = p.EditCalls(kVelocity).size();
        // Shift goes down before the notch and up after it, so the modifier is part of the wheel
        // event's state and does not carry over to the next row.
        if (notch.shift) session.Key(shift, true);
        p.Wheel(kVelocityFader, notch.button);
        if (notch.shift) session.Key(shift, false);
        ASSERT_TRUE(WaitUntil([&] { return p.EditCalls(kVelocity).size() >= before + 3; }))
            << "wheel button " << notch.button << " reaches the fader";
        std::vector<HostCall> calls = p.EditCalls(kVelocity);
        // The wait accepts three or more new calls; this exact check then catches a notch that
        // produced more than one edit.
        ASSERT_EQ(calls.size(), before + 3) << "one edit per notch";
        EXPECT_EQ(calls[before].opcode, audioMasterBeginEdit) << "the notch begins an edit";
        EXPECT_EQ(calls[before + 1].opcode, audioMasterAutomate) << "sends its value inside it";
        EXPECT_NEAR(calls[before + 1].opt, notch.expected, 1e-6)
            << "button " << notch.button << (notch.shift ? " with shift" : "")
            << " moves the fader to " << notch.expected;
        EXPECT_EQ(calls[before + 2].opcode, audioMasterEndEdit) << "and ends the edit";
    }
}

TEST_F(EditorWindowTest, ARightDragPastTheEditorsTopEdgeKeepsDrivingTheFader) {
    EditedInstance& p = *plugin;
    // Two pixels above the fader's lower edge, at y = 170, so the upward drag starts at the bottom
    // of its travel.
    const int below = kVelocityFader.bottom - 2;
    p.MoveTo(kVelocityFader.CenterX(), below);
    session.Button(Button3, true);
    ASSERT_TRUE(WaitUntil([&] { return !p.EditCalls(kVelocity).empty(); }));
    // The press runs under stateLock right after its begin-edit: reading a value waits for it.
    EXPECT_EQ(p.Param(kVelocity), 0.0f) << "a right press leaves the fader where it was";
    EXPECT_TRUE(p.EditOpcodes(kVelocity) == std::vector<VstInt32>{audioMasterBeginEdit})
        << "and only begins the edit";
    // Steps from 170 through 10 to -10 and -30. The last two points lie above the editor window,
    // so they count only if the editor still receives the pointer while the button is held.
    for (int y = below; y >= -30; y -= 20)
        p.MoveTo(kVelocityFader.CenterX(), y);
    session.Button(Button3, false);
    // Three calls are the least a drag can give: begin-edit, one value, end-edit. The number of
    // values is left open, as the moves past the top have nothing to add.
    ASSERT_TRUE(WaitUntil([&] { return EndsWithEndEdit(p.EditOpcodes(kVelocity), 3); }));
    EXPECT_EQ(p.Param(kVelocity), 1.0f)
        << "dragging with the right button held past the top edge moves the handle to the top";
}

TEST_F(EditorWindowTest, ClosingTheEditorDuringAPressEndsItsEdit) {
    EditedInstance& p = *plugin;
    p.MoveTo(kFineKnob.CenterX(), kFineKnob.CenterY());
    // The button stays down across the close, so the edit is still open when effEditClose arrives.
    session.Button(Button1, true);
    ASSERT_TRUE(WaitUntil([&] { return !p.EditCalls(kFine).empty(); })) << "the press begins";
    EXPECT_EQ(p.CloseEditor(), 1);
    // Lets go of the server's button, which would otherwise stay pressed for whatever test comes
    // next.
    session.Button(Button1, false);
    EXPECT_EQ(p.EditOpcodes(kFine),
              (std::vector<VstInt32>{audioMasterBeginEdit, audioMasterEndEdit}))
        << "closing sends the end-edit that the release no longer can";
}

// The event thread handles input only under stateLock, so its host notifications never reach a
// host while one of the host's threads is inside a call of the plug-in; its painting goes on.
TEST_F(EditorWindowTest, InputWaitsForAHostThreadHoldingTheStateLock) {
    EditedInstance& p = *plugin;
    // The in-process editor goes into the same host window, so the fixture's editor has to leave
    // first; WaitForEditor() could otherwise find the wrong child.
    p.CloseEditor();
    TestHost recorder;
    // Built in this process because the test needs StateLock(), which it cannot reach through the
    // module's AEffect. The recorder is declared first and so outlives the plug-in that calls back
    // to it.
    Kolvane edited(&TestHost::Callback);
    AEffect* effect = edited.Effect();
    effect->user = &recorder;
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, p.window.Handle(), 0.0f), 1);
    Window editor = p.window.WaitForEditor();
    ASSERT_NE(editor, 0u) << "the in-process editor opens in the host window";
    // Leaves out automate calls and other parameters, so a plain click is expected to give exactly
    // begin-edit and end-edit.
    auto fineEdits = [&] {
        std::vector<VstInt32> opcodes;
        for (const HostCall& call : recorder.Calls()) {
            bool edit = call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit;
            if (edit && call.index == kFine) opcodes.push_back(call.opcode);
        }
        return opcodes;
    };
    {
        HeldLock busyHost(edited.StateLock(), [] {});
        session.MoveTo(editor, kFineKnob.CenterX(), kFineKnob.CenterY());
        session.Click(Button1);
        // Gives the event thread time to read the click and run into the lock. Without this pause
        // the empty list would prove nothing, since the click might not have arrived yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(fineEdits().empty()) << "no begin-edit reaches the host while the lock is held";
    }
    // The inner block has ended and released the lock, so the click sent earlier can now go
    // through without new input.
    EXPECT_TRUE(WaitUntil([&] {
        return fineEdits() == std::vector<VstInt32>{audioMasterBeginEdit, audioMasterEndEdit};
    })) << "once the lock is free, the click reaches the host whole";
}

enum class Input { Clicks, DragDown, WheelUp };

// One row of the table below. The expected list holds the calls for the fine knob alone, since the
// test filters by parameter.
struct GestureCase {
    const char* name;
    Input input;
    unsigned int button; // for clicks and drags
    int count;           // clicks in quick succession, pixels of the drag, or wheel notches
    std::vector<VstInt32> expected;
    float value; // of the knob afterwards; it was moved to 0.51 before the gesture
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const GestureCase& c, std::ostream* out) {
    *out << c.name;
}

class GestureSequenceTest : public EditorWindowTest,
                            public testing::WithParamInterface<GestureCase> {};

TEST_P(GestureSequenceTest, AGestureOnAKnobGivesTheHostTheseEdits) {
    const GestureCase& c = GetParam();
    EditedInstance& p = *plugin;
    // Moves the knob from its default 0.5 to 0.51, so a gesture that restores the default can be
    // told from one that changes nothing.
    p.Wheel(kFineKnob, Button4);
    ASSERT_TRUE(WaitUntil([&] { return p.EditOpcodes(kFine).size() == 3; }));
    ASSERT_NEAR(p.Param(kFine), 0.51f, 1e-5) << "a notch moves the knob off its default";
    // Drops the preparing notch's three calls, which would otherwise stand in front of the
    // expected list.
    p.host.ClearCalls();
    // The click cases below press wherever the pointer is, so it has to be over the knob
    // beforehand.
    p.MoveTo(kFineKnob.CenterX(), kFineKnob.CenterY());
    if (c.input == Input::Clicks) {
        // Sent without a wait in between, so the presses follow closely enough to count as double
        // or triple clicks.
        for (int press = 0; press < c.count; ++press)
            p.session.Click(c.button);
    } else if (c.input == Input::DragDown) {
        p.DragDown(kFineKnob, c.count, c.button);
    } else {
        for (int notch = 0; notch < c.count; ++notch)
            p.Wheel(kFineKnob, Button4);
    }
    // Needed for the cases that expect no value or no further edit, where there is no call to wait
    // for. The master knob's own edit does not show in the fine knob's list.
    p.SyncWithEditor();
    EXPECT_EQ(p.EditOpcodes(kFine), c.expected) << c.name;
    EXPECT_NEAR(p.Param(kFine), c.value, 1e-5) << c.name;
}

constexpr VstInt32 kBegin = audioMasterBeginEdit;
constexpr VstInt32 kValue = audioMasterAutomate;
constexpr VstInt32 kEnd = audioMasterEndEdit;

// The final values start from 0.51: the drag ends at 0.51 - 0.0625 = 0.4475, two notches add 0.02,
// and the left double click returns to 0.5. Each name also ends the test's name, so it must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Knob, GestureSequenceTest,
    testing::Values(
        // A middle click frames nothing but the gesture itself.
        GestureCase{"MiddleClick", Input::Clicks, Button2, 1, {kBegin, kEnd}, 0.51f},
        // The second press starts no gesture, and its release ends none.
        GestureCase{"RightDoubleClick", Input::Clicks, Button3, 2, {kBegin, kEnd}, 0.51f},
        // The third press is a click again.
        GestureCase{
            "RightTripleClick", Input::Clicks, Button3, 3, {kBegin, kEnd, kBegin, kEnd}, 0.51f},
        // The second press restores the default inside an edit of its own.
        GestureCase{"LeftDoubleClick",
                    Input::Clicks,
                    Button1,
                    2,
                    {kBegin, kEnd, kBegin, kValue, kEnd},
                    0.5f},
        // Eight moves of 2 px: 16 / 256 of the range down, one value per move.
        GestureCase{"Drag",
                    Input::DragDown,
                    Button1,
                    16,
                    {kBegin, kValue, kValue, kValue, kValue, kValue, kValue, kValue, kValue, kEnd},
                    0.51f - 16.0f / 256.0f},
        GestureCase{"TwoWheelNotches",
                    Input::WheelUp,
                    0,
                    2,
                    {kBegin, kValue, kEnd, kBegin, kValue, kEnd},
                    0.53f}),
    [](const testing::TestParamInfo<GestureCase>& param) { return std::string(param.param.name); });

TEST_F(EditorWindowTest, KeysOverTheEditorReachTheHostTopLevelWindow) {
    // "a" is offered to the editor first; F5 never is; both end at the host.
    const KeySym keys[] = {XK_a, XK_space, XK_F5};
    EditedInstance& p = *plugin;
    p.window.SelectKeys();
    // Puts the pointer at (448, 224), inside the editor. Unless the focus is on an unrelated
    // window, X sends key events to the window under the pointer.
    p.MoveTo(kEditorWidth / 2, kEditorHeight / 2);
    for (KeySym key : keys) {
        unsigned int code = XKeysymToKeycode(session.Connection(), key);
        // XKeysymToKeycode() gives 0 for a symbol that no key carries, and there would then be
        // nothing to press.
        ASSERT_NE(code, 0u) << "the server's keyboard has " << XKeysymToString(key);
        session.Key(code, true);
        EXPECT_TRUE(p.window.WaitForSentKey(KeyPress, code))
            << XKeysymToString(key) << " pressed reaches the host window";
        // Sent even when the press was not seen, because that check does not end the test; the key
        // is not left held down.
        session.Key(code, false);
        EXPECT_TRUE(p.window.WaitForSentKey(KeyRelease, code))
            << XKeysymToString(key) << " released reaches the host window";
    }
}

// The codes a control is offered: space, the arrows, then digits and letters in a row; other
// keys are never offered and go to the host as they are.
TEST(EditorKeyCodes, XKeysMapToTheEditorsCodes) {
    struct Key {
        KeySym symbol;
        int code;
    };
    // The rows pin both ends of each run: 0 to 9 give 5 to 14, and a to z give 15 to 40. Both
    // letter cases share a code, and a keypad digit does not count as a digit.
    const Key keys[] = {{XK_space, 0},        {XK_Up, 1},        {XK_Down, 2}, {XK_Left, 3},
                        {XK_Right, 4},        {XK_0, 5},         {XK_9, 14},   {XK_a, 15},
                        {XK_A, 15},           {XK_z, 40},        {XK_Z, 40},   {XK_F5, KeyNone},
                        {XK_Return, KeyNone}, {XK_KP_1, KeyNone}};
    for (const Key& key : keys)
        EXPECT_EQ(EditorKeyCode(key.symbol), key.code) << XKeysymToString(key.symbol);
}
