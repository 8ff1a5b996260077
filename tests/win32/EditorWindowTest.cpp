// The editor window of the Windows module in a real host window under wine: opening and
// closing, the shared window class, mouse gestures, keys, the repaint timer and a screenshot.
#include "HostWindow.h"
#include "ModuleLoader.h"
#include "ParamId.h"
#include "VstHost.h"
#include "WindowPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// Opens the plug-in module's editor in a host window and checks what a host can observe: windows
// and their class, edit notifications, parameter values, forwarded keys and pixels. The fixture
// loads the module for each test and points each instance's user field at one recorder, which the
// host callback fills. Mouse gestures are written as lists of steps that become posted window
// messages, so nothing happens until the test drains or pumps this thread's queue. Tests that
// check notifications therefore drain, clear the recorder, post, drain again and only then
// compare. The host window outlives the single test, while the module, the recorder and the
// instances do not.
constexpr int kEditorWidth = 896;
constexpr int kEditorHeight = 448;
constexpr const char* kEditorClass = "IEditorWndClass";
// Compared with the wParam of WM_TIMER, so that ticks of another timer on the same window are not
// counted.
constexpr UINT_PTR kRepaintTimer = 2;
constexpr int kBackgroundImage = 100;

constexpr int32_t effEditGetRect = 13;
constexpr int32_t effEditOpen = 14;
constexpr int32_t effEditClose = 15;
constexpr int32_t audioMasterAutomate = 0;
constexpr int32_t audioMasterBeginEdit = 43;
constexpr int32_t audioMasterEndEdit = 44;

// Has to be on in the tests that turn the cutoff knob.
constexpr int kFilterParam = kFilterEnabled;
constexpr int kCutoffParam = kFilterCutoff;
constexpr int kFaderParam = kVolAttack;
// The cutoff knob's frame and the volume attack fader, in editor pixels.
constexpr RECT kCutoffKnob = {152, 248, 216, 312};
// The middle of the knob's frame: (152 + 216) / 2 = 184 and (248 + 312) / 2 = 280. The gesture
// steps below spell out their end points as numbers measured from here, so moving the knob means
// changing them as well.
constexpr POINT kCutoffCentre = {184, 280};
constexpr POINT kFaderCentre = {494, 132};

// The order top, left, bottom, right differs from a Win32 RECT, and the fields are 16 bits wide.
// The module hands out a pointer to its own rectangle, so the layout has to match, and the test
// reads it without freeing it.
struct ERect {
    int16_t top, left, bottom, right;
};

// One edit notification the module sent the host.
struct EditCall {
    int32_t opcode;
    int32_t index;
    // Left out of the comparison below, so expected entries can carry 0 here.
    float value;
};
// Compares which notification came for which parameter, not its value: {0, 5, 0.3} equals {0, 5,
// 0.0}. Values are floats that need a tolerance, so the gesture test checks them separately.
bool operator==(const EditCall& a, const EditCall& b) {
    return a.opcode == b.opcode && a.index == b.index;
}
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCall. Without it a failed comparison prints raw bytes.
void PrintTo(const EditCall& call, std::ostream* out) {
    *out << "{opcode " << call.opcode << ", index " << call.index << ", value " << call.value
         << "}";
}

// Found through the AEffect's user field; keeps the edit notifications of every instance.
class EditRecorder {
public:
    // Static because the module takes a plain function pointer; the recorder is reached through
    // the effect instead. Calls with a null effect, or with a null user field, are answered but
    // not recorded.
    static intptr_t Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*,
                             float opt) {
        // Answered before the effect is looked at, so the reply does not depend on an instance
        // being there yet. 2400 stands for VST 2.4.
        if (opcode == audioMasterVersion) return 2400;
        EditRecorder* recorder = effect ? static_cast<EditRecorder*>(effect->user) : nullptr;
        bool edit = opcode == audioMasterAutomate || opcode == audioMasterBeginEdit ||
                    opcode == audioMasterEndEdit;
        // Appended in order of arrival, which lets the tests compare whole sequences and not just
        // counts.
        if (recorder && edit) recorder->calls.push_back(EditCall{opcode, index, opt});
        return 0;
    }
    // Entries do not say which instance sent them. Tests clear the list after their own setup, so
    // that it holds the gesture's notifications alone.
    std::vector<EditCall> calls;
};

// Builds one entry for each opcode, all for the same parameter: {43, 0, 44} with the cutoff's
// index reads as begin, automate, end on the cutoff.
std::vector<EditCall> Expected(const std::vector<int32_t>& opcodes, int index) {
    std::vector<EditCall> expected;
    for (int32_t opcode : opcodes)
        expected.push_back(EditCall{opcode, index, 0.0f});
    return expected;
}

// A mouse message as posted to the editor, at a position in editor pixels.
struct MouseStep {
    UINT message;
    // May be negative, for a drag that has left the editor at the top or left.
    int x;
    int y;
    // The MK_ flags for buttons and modifiers, as they stand in the low word of wParam.
    WPARAM keys;
    // Signed, 120 for one notch away from the user; 0 in steps that are not wheel messages.
    short wheelDelta;
};

MouseStep Step(UINT message, POINT at, WPARAM keys = 0) {
    return MouseStep{message, at.x, at.y, keys, 0};
}
MouseStep Step(UINT message, int x, int y, WPARAM keys = 0) {
    return MouseStep{message, x, y, keys, 0};
}
// Takes editor pixels like the other steps; Post converts them to the screen position that a wheel
// message carries.
MouseStep Wheel(POINT at, short delta, WPARAM keys = 0) {
    return MouseStep{WM_MOUSEWHEEL, at.x, at.y, keys, delta};
}
// Not a message: the host's window takes the mouse capture once the steps before are handled.
constexpr UINT kHostCapture = WM_APP + 2;
// The step is a marker that Post acts on itself, so its position and keys are unused and the
// editor never receives this message number.
MouseStep HostTakesCapture() {
    return MouseStep{kHostCapture, 0, 0, 0, 0};
}

// GoogleTest makes a new fixture object for each test, so the module, the recorder and the
// instance list start afresh. State kept by the shared host window carries over and has to be
// reset in SetUp.
class EditorWindow : public ::testing::Test {
protected:
    // One host window for every case: wine waits two seconds for a window manager whenever a
    // framed top-level window is destroyed, and this display has none.
    static void SetUpTestSuite() {
        // Runs before the first fixture object is constructed. That order matters because the
        // member `host` binds to *sharedHost during construction.
        sharedHost = new HostWindow(40, 40, kEditorWidth, kEditorHeight);
    }
    static void TearDownTestSuite() {
        delete sharedHost;
        sharedHost = nullptr;
    }

    // A failed ASSERT here skips the test body, but TearDown still runs; the instance list is
    // empty then, so it does nothing.
    void SetUp() override {
        ASSERT_TRUE(module.Loaded()) << "the module should load: " << module.Error();
        entry = reinterpret_cast<EntryProc>(module.Symbol("VSTPluginMain"));
        ASSERT_NE(entry, nullptr) << "the module should export VSTPluginMain";
        ASSERT_NE(host.Handle(), nullptr) << "the host window should be created";
        // The host window is shared, so keys recorded during an earlier test would otherwise be
        // counted in this one.
        host.ForgetKeys();
    }

    // Closes the editor before the instance, also for tests that closed it themselves or never
    // opened it. It runs before the fixture's members are destroyed, so the module and the
    // recorder still exist while the instances shut down.
    void TearDown() override {
        for (AEffect* effect : instances) {
            effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        }
    }

    // The user field is set after the entry call returns and before effOpen, so notifications
    // reach the recorder from effOpen onwards. The fixture keeps the instance and closes it in
    // TearDown; tests must not send effClose themselves.
    AEffect* NewInstance() {
        AEffect* effect = entry(EditRecorder::Callback);
        if (!effect) return nullptr;
        effect->user = &recorder;
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        instances.push_back(effect);
        return effect;
    }

    // The editor window the instance opened inside `parent`, or null.
    HWND OpenEditor(AEffect* effect, HWND parent) {
        if (effect->dispatcher(effect, effEditOpen, 0, 0, parent, 0.0f) != 1) return nullptr;
        // Gives the topmost child of that class. With two editors in one parent it could return
        // the wrong one, which is why the test with two instances uses two host windows.
        return FindWindowExA(parent, nullptr, kEditorClass, nullptr);
    }

    // Looks the class up under the module's handle, as a window class belongs to the module
    // instance that registered it. The contents of `found` are not used, just whether the lookup
    // succeeds.
    bool ClassRegistered() {
        WNDCLASSA found;
        return GetClassInfoA(static_cast<HMODULE>(module.NativeHandle()), kEditorClass, &found);
    }

    // Turns a step into a posted message. Posting returns at once, so callers must drain the host
    // before they look at the results.
    void Post(HWND editor, const MouseStep& step) {
        if (step.message == kHostCapture) {
            // Earlier steps are still in the queue at this point. Without the drain the press
            // would be handled after SetCapture and could take the capture back, so the case would
            // not test losing it.
            host.Drain();
            SetCapture(host.Handle());
            return;
        }
        POINT at = {step.x, step.y};
        WPARAM wParam = step.keys;
        if (step.message == WM_MOUSEWHEEL) {
            ClientToScreen(editor, &at); // the wheel reports screen positions
            // The delta goes in the high word and the flags in the low word: 120 with MK_SHIFT (4)
            // gives 0x00780004. The cast to WORD keeps the bits of a negative delta, so -240
            // becomes 0xFF10.
            wParam = MAKEWPARAM(step.keys, static_cast<WORD>(step.wheelDelta));
        }
        // Coordinates travel as 16-bit words that the receiver must read as signed. The point
        // (184, -30) becomes 0xFFE200B8; read as unsigned, its y would be 65506.
        LPARAM lParam = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
        PostMessageA(editor, step.message, wParam, lParam);
    }

    // Asks the instance directly, independent of the values the recorder was told.
    static float Param(AEffect* effect, int index) { return effect->getParameter(effect, index); }

    // Only the timer repaints, so waiting for a change waits for a tick.
    static bool WaitForRepaint(HWND editor, const Pixels& before, const RECT& area) {
        // Captures the window again while messages are pumped, for up to a second. One differing
        // pixel in `area` is enough; `before` must cover that area.
        return PumpUntil(
            [&] {
                Pixels now = CaptureWindow(editor);
                // A failed capture counts as no change yet, so polling goes on instead of reading
                // pixels that are not there.
                if (now.Empty()) return false;
                for (int y = area.top; y < area.bottom; ++y) {
                    for (int x = area.left; x < area.right; ++x) {
                        if (now.At(x, y) != before.At(x, y)) return true;
                    }
                }
                return false;
            },
            1000);
    }

    // Declared first and therefore destroyed last, after the recorder and the instance list.
    ModuleLoader module{KOLVANE_MODULE_PATH};
    EntryProc entry = nullptr;
    static HostWindow* sharedHost;
    // Bound when the fixture is constructed, so the shared window must exist by then and must not
    // be replaced while a test runs.
    HostWindow& host = *sharedHost;
    // Instances hold its address in their user field, so it has to stay in place until TearDown
    // has closed them.
    EditRecorder recorder;
    std::vector<AEffect*> instances;
};

HostWindow* EditorWindow::sharedHost = nullptr;

TEST_F(EditorWindow, OpensABorderlessChildAtTheParentsOriginAndClosesIt) {
    AEffect* effect = NewInstance();
    ASSERT_NE(effect, nullptr) << "the module should make an instance";
    EXPECT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0.0f), 0)
        << "without a parent window no editor opens";
    // Checked before the successful open below, because that open registers the class and would
    // hide a leftover registration.
    EXPECT_FALSE(ClassRegistered()) << "a failed open should leave no window class behind";

    HWND editor = OpenEditor(effect, host.Handle());
    ASSERT_NE(editor, nullptr) << "effEditOpen should open an IEditorWndClass child";
    char title[32] = {};
    GetWindowTextA(editor, title, sizeof(title));
    EXPECT_STREQ(title, "IEditor") << "the editor window's title";
    EXPECT_EQ(GetParent(editor), host.Handle()) << "the host's window should be the parent";
    LONG style = GetWindowLongA(editor, GWL_STYLE);
    // The mask includes the border and caption bits so that their absence is tested too; other
    // style bits are ignored.
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CAPTION), WS_CHILD | WS_VISIBLE)
        << "a visible child without border or caption";
    // Compares the whole class style, so an added redraw flag would fail here. CS_DBLCLKS is what
    // makes Windows turn a quick second press into a double-click message.
    EXPECT_EQ(GetClassLongA(editor, GCL_STYLE), static_cast<DWORD>(CS_DBLCLKS))
        << "the class reports double clicks and nothing else";
    EXPECT_EQ(GetClassLongPtrA(editor, GCLP_HBRBACKGROUND), 0) << "no background brush";
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(editor, GCLP_HCURSOR)),
              LoadCursor(nullptr, IDC_ARROW))
        << "the standard arrow cursor";
    EXPECT_EQ(GetFocus(), editor) << "the new editor should have the keyboard focus";

    RECT place = {};
    GetWindowRect(editor, &place);
    // GetWindowRect answers in screen coordinates. A null source window means the screen, and the
    // count of 2 converts both corners of the rectangle in one call.
    MapWindowPoints(nullptr, host.Handle(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 0) << "at the left of the parent's client area";
    EXPECT_EQ(place.top, 0) << "at the top of the parent's client area";
    EXPECT_EQ(place.right, kEditorWidth) << "as wide as the editor";
    EXPECT_EQ(place.bottom, kEditorHeight) << "as high as the editor";
    ERect* rect = nullptr;
    // The address of the pointer is passed, and the module stores the address of its rectangle
    // there.
    ASSERT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f), 1)
        << "effEditGetRect should answer";
    ASSERT_NE(rect, nullptr) << "effEditGetRect should point at the editor's rectangle";
    EXPECT_EQ(rect->right - rect->left, kEditorWidth) << "the rectangle has the window's width";
    EXPECT_EQ(rect->bottom - rect->top, kEditorHeight) << "the rectangle has the window's height";

    EXPECT_EQ(effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f), 1)
        << "effEditClose should report an editor";
    EXPECT_FALSE(IsWindow(editor)) << "closing should destroy the window";
    EXPECT_FALSE(ClassRegistered()) << "the last editor to close unregisters the class";
}

TEST_F(EditorWindow, TwoEditorsShareOneWindowClassUntilBothAreClosed) {
    HostWindow otherHost(120, 120, kEditorWidth, kEditorHeight);
    AEffect* first = NewInstance();
    AEffect* second = NewInstance();
    ASSERT_TRUE(first && second) << "the module should make two instances";
    ASSERT_FALSE(ClassRegistered()) << "no class before any editor opens";
    HWND firstEditor = OpenEditor(first, host.Handle());
    HWND secondEditor = OpenEditor(second, otherHost.Handle());
    ASSERT_TRUE(firstEditor && secondEditor) << "both editors should open";
    EXPECT_TRUE(ClassRegistered()) << "the class exists while the editors are open";

    first->dispatcher(first, effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_FALSE(IsWindow(firstEditor)) << "the first editor's window is gone";
    EXPECT_TRUE(IsWindow(secondEditor)) << "the second editor's window is untouched";
    EXPECT_TRUE(ClassRegistered()) << "the class stays while the second editor uses it";
    int ticks = 0;
    // Counts the ticks as they pass through this thread's queue. At a nominal 8 ms, 200 ms would
    // hold 25, so asking for 5 leaves room for a coarse clock.
    PumpFor(200, [&](const MSG& msg) {
        ticks += msg.message == WM_TIMER && msg.hwnd == secondEditor && msg.wParam == kRepaintTimer;
    });
    EXPECT_GE(ticks, 5) << "the second editor's timer keeps running";

    second->dispatcher(second, effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_FALSE(ClassRegistered()) << "closing both editors unregisters the class";
    // Left open on purpose for TearDown to close.
    EXPECT_NE(OpenEditor(first, host.Handle()), nullptr) << "a later open registers it again";
}

TEST_F(EditorWindow, ReopeningKeepsThePlaceAndSizeTheHostGaveTheEditor) {
    AEffect* effect = NewInstance();
    ASSERT_NE(effect, nullptr) << "the module should make an instance";
    HWND editor = OpenEditor(effect, host.Handle());
    ASSERT_NE(editor, nullptr) << "the editor should open";
    // The window is a child, so 30 and 40 are relative to the parent's client area. All four
    // numbers differ from what a fresh open gives (0, 0, 896, 448), so a reset to the defaults
    // would be noticed.
    SetWindowPos(editor, nullptr, 30, 40, 600, 300, SWP_NOZORDER | SWP_NOACTIVATE);

    // Sent without an effEditClose in between, which is the case under test.
    HWND reopened = OpenEditor(effect, host.Handle());
    ASSERT_NE(reopened, nullptr) << "opening while open should give a window";
    // The search starts behind the window that OpenEditor found first, so any second editor in the
    // same parent would turn up here.
    EXPECT_EQ(FindWindowExA(host.Handle(), reopened, kEditorClass, nullptr), nullptr)
        << "the old window is replaced, not kept beside the new one";
    RECT place = {};
    GetWindowRect(reopened, &place);
    MapWindowPoints(nullptr, host.Handle(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 30) << "the new window keeps the old left inside the parent";
    EXPECT_EQ(place.top, 40) << "the new window keeps the old top inside the parent";
    EXPECT_EQ(place.right - place.left, 600) << "the new window keeps the old width";
    EXPECT_EQ(place.bottom - place.top, 300) << "the new window keeps the old height";

    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_FALSE(ClassRegistered()) << "re-opening counts the editor once, so one close frees it";
}

TEST_F(EditorWindow, CloseMessageClosesTheEditorAndItOpensAgain) {
    AEffect* effect = NewInstance();
    ASSERT_NE(effect, nullptr) << "the module should make an instance";
    HWND editor = OpenEditor(effect, host.Handle());
    ASSERT_NE(editor, nullptr) << "the editor should open";
    // Posted and not sent, so the window is destroyed from the message loop, outside any
    // dispatcher call.
    PostMessageA(editor, WM_CLOSE, 0, 0);
    ASSERT_TRUE(host.Drain()) << "the posted close should be handled";
    EXPECT_FALSE(IsWindow(editor)) << "WM_CLOSE destroys the editor window";
    EXPECT_FALSE(ClassRegistered()) << "and gives up the window class";
    EXPECT_EQ(effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f), 1)
        << "a later effEditClose still answers";
    EXPECT_NE(OpenEditor(effect, host.Handle()), nullptr) << "the editor opens again";
}

TEST_F(EditorWindow, MouseMessagesDriveGesturesWithTheHostsEditNotifications) {
    struct Case {
        const char* what;
        int param;
        std::vector<MouseStep> steps;
        std::vector<int32_t> notifications;
        // Measured from the 0.5 that both parameters are set to before each case. Moving up from y
        // 280 to 250 is 30 pixels, and 30 / (64 * 4) is about 0.117; with shift, 40 pixels give 40
        // / 2560, about 0.016. The drag to y -30 covers 310 pixels, or about 1.21, which would
        // pass the maximum of 1, so the expected change is 0.5.
        double change;
    };
    const WPARAM left = MK_LBUTTON;
    const WPARAM right = MK_RBUTTON;
    const POINT knob = kCutoffCentre;
    // Knobs turn by the vertical pixels over their height (64) times the gearing (4).
    const std::vector<Case> cases = {
        {"a left drag upward turns the knob",
         kCutoffParam,
         {Step(WM_LBUTTONDOWN, knob, left), Step(WM_MOUSEMOVE, 184, 270, left),
          Step(WM_MOUSEMOVE, 184, 250, left), Step(WM_LBUTTONUP, 184, 250)},
         {audioMasterBeginEdit, audioMasterAutomate, audioMasterAutomate, audioMasterEndEdit},
         30.0 / 256.0},
        {"a drag above the editor reads negative positions and keeps driving the knob",
         kCutoffParam,
         {Step(WM_LBUTTONDOWN, knob, left), Step(WM_MOUSEMOVE, 184, -30, left),
          Step(WM_LBUTTONUP, 184, -30)},
         {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit},
         0.5},
        {"a right drag turns the knob too",
         kCutoffParam,
         {Step(WM_RBUTTONDOWN, knob, right), Step(WM_MOUSEMOVE, 184, 260, right),
          Step(WM_RBUTTONUP, 184, 260)},
         {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit},
         20.0 / 256.0},
        {"a drag with shift is ten times finer",
         kCutoffParam,
         {Step(WM_LBUTTONDOWN, knob, left), Step(WM_MOUSEMOVE, 184, 240, left | MK_SHIFT),
          Step(WM_LBUTTONUP, 184, 240)},
         {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit},
         40.0 / 2560.0},
        {"once the host has taken the mouse capture, moves no longer drag",
         kCutoffParam,
         {Step(WM_LBUTTONDOWN, knob, left), HostTakesCapture(), Step(WM_MOUSEMOVE, 184, 250, left),
          Step(WM_LBUTTONUP, 184, 250)},
         {audioMasterBeginEdit, audioMasterEndEdit},
         0.0},
        {"moving without a held button does nothing",
         kCutoffParam,
         {Step(WM_MOUSEMOVE, 184, 200)},
         {},
         0.0},
        {"a middle press, a move with it held and its release only begin and end an edit",
         kCutoffParam,
         {Step(WM_MBUTTONDOWN, knob, MK_MBUTTON), Step(WM_MOUSEMOVE, 184, 250, MK_MBUTTON),
          Step(WM_MBUTTONUP, 184, 250)},
         {audioMasterBeginEdit, audioMasterEndEdit},
         0.0},
        {"a right double click starts nothing, and its release ends nothing",
         kCutoffParam,
         {Step(WM_RBUTTONDBLCLK, knob, right), Step(WM_RBUTTONUP, knob)},
         {},
         0.0},
        {"quick right clicks: every second press is a double click that frames nothing",
         kCutoffParam,
         {Step(WM_RBUTTONDOWN, knob, right), Step(WM_RBUTTONUP, knob),
          Step(WM_RBUTTONDBLCLK, knob, right), Step(WM_RBUTTONUP, knob),
          Step(WM_RBUTTONDOWN, knob, right), Step(WM_RBUTTONUP, knob)},
         {audioMasterBeginEdit, audioMasterEndEdit, audioMasterBeginEdit, audioMasterEndEdit},
         0.0},
        {"a left double click resets the knob to its default inside an edit of its own",
         kCutoffParam,
         {Step(WM_LBUTTONDOWN, knob, left), Step(WM_LBUTTONUP, knob),
          Step(WM_LBUTTONDBLCLK, knob, left), Step(WM_LBUTTONUP, knob)},
         {audioMasterBeginEdit, audioMasterEndEdit, audioMasterBeginEdit, audioMasterAutomate,
          audioMasterEndEdit},
         0.5}, // the cutoff's default is its maximum
        {"a wheel notch up moves a fader by 0.01",
         kFaderParam,
         {Wheel(kFaderCentre, 120)},
         {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit},
         0.01},
        {"two wheel notches down move it by -0.02",
         kFaderParam,
         {Wheel(kFaderCentre, -240)},
         {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit},
         -0.02},
        {"a wheel notch with shift moves a knob by 0.001",
         kCutoffParam,
         {Wheel(knob, 120, MK_SHIFT)},
         {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit},
         0.001},
        {"half a notch moves nothing but still sends the value",
         kFaderParam,
         {Wheel(kFaderCentre, 60)},
         {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit},
         0.0},
    };
    AEffect* effect = NewInstance();
    ASSERT_NE(effect, nullptr) << "the module should make an instance";
    effect->setParameter(effect, kFilterParam, 1.0f); // an active filter: the cutoff is not greyed
    HWND editor = OpenEditor(effect, host.Handle());
    ASSERT_NE(editor, nullptr) << "the editor should open";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both parameters are reset for every case, so no case depends on the result of the one
        // before.
        effect->setParameter(effect, kCutoffParam, 0.5f);
        effect->setParameter(effect, kFaderParam, 0.5f);
        // Drains first and clears second, so whatever the setup or the previous case left in the
        // queue cannot count as part of this gesture.
        ASSERT_TRUE(host.Drain()) << "the host's messages should be handled";
        recorder.calls.clear();
        for (const MouseStep& step : c.steps)
            Post(editor, step);
        ASSERT_TRUE(host.Drain()) << "the posted mouse messages should be handled";
        EXPECT_EQ(recorder.calls, Expected(c.notifications, c.param))
            << "the host should see these edit notifications in this order";
        EXPECT_NEAR(Param(effect, c.param), 0.5 + c.change, 1e-5)
            << "the parameter should change by the gesture's amount";
        // Walks backwards to the last automate call, since after several moves just the final
        // value matches the parameter. Cases without an automate call pass through the loop
        // without a check.
        for (auto call = recorder.calls.rbegin(); call != recorder.calls.rend(); ++call) {
            if (call->opcode != audioMasterAutomate) continue;
            EXPECT_NEAR(call->value, Param(effect, c.param), 1e-6)
                << "the host is told the value the parameter took";
            break;
        }
    }
}

TEST_F(EditorWindow, ClosingTheEditorDuringAPressEndsItsEdit) {
    AEffect* effect = NewInstance();
    ASSERT_NE(effect, nullptr) << "the module should make an instance";
    effect->setParameter(effect, kFilterParam, 1.0f);
    HWND editor = OpenEditor(effect, host.Handle());
    ASSERT_NE(editor, nullptr) << "the editor should open";
    ASSERT_TRUE(host.Drain()) << "the host's messages should be handled";
    recorder.calls.clear();
    Post(editor, Step(WM_LBUTTONDOWN, kCutoffCentre, MK_LBUTTON));
    // The press must be handled before the close. Otherwise it would still be queued when the
    // window goes, and no edit would have begun.
    ASSERT_TRUE(host.Drain()) << "the press should be handled";
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(recorder.calls, Expected({audioMasterBeginEdit, audioMasterEndEdit}, kCutoffParam))
        << "closing sends the end-edit that the release no longer can";
}

// Posted messages never make a double click: real input does, through the class style.
TEST_F(EditorWindow, ARealDoubleClickResetsAKnobToItsDefault) {
    AEffect* effect = NewInstance();
    ASSERT_NE(effect, nullptr) << "the module should make an instance";
    // Read before any setParameter, while the new instance still holds its initial value.
    const float defaultCutoff = Param(effect, kCutoffParam);
    effect->setParameter(effect, kFilterParam, 1.0f);
    // Starts well away from the default, so the reset shows as a change: a default of 1 starts
    // from 0.1, one of 0.3 from 0.9.
    effect->setParameter(effect, kCutoffParam, defaultCutoff < 0.5f ? 0.9f : 0.1f);
    HWND editor = OpenEditor(effect, host.Handle());
    ASSERT_NE(editor, nullptr) << "the editor should open";
    ASSERT_TRUE(host.Drain()) << "the host's messages should be handled";
    recorder.calls.clear();

    POINT at = kCutoffCentre;
    // SetCursorPos takes screen coordinates, unlike the posted steps, which use editor pixels.
    ClientToScreen(editor, &at);
    ASSERT_TRUE(SetCursorPos(at.x, at.y)) << "the pointer should move over the knob";
    // Zeroed, so the events carry no movement and the clicks land where the pointer was just
    // placed.
    INPUT clicks[4] = {};
    const DWORD buttons[4] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN,
                              MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 4; ++i) {
        clicks[i].type = INPUT_MOUSE;
        clicks[i].mi.dwFlags = buttons[i];
    }
    ASSERT_EQ(SendInput(4, clicks, sizeof(INPUT)), 4u) << "the four button events should be sent";
    // Five is the length of the expected sequence, so the wait ends early on success. The result
    // is ignored because the comparison below reports a timeout with more detail.
    PumpUntil([&] { return recorder.calls.size() >= 5; }, 2000);
    PumpFor(100); // anything more would be a fault too

    EXPECT_EQ(recorder.calls,
              Expected({audioMasterBeginEdit, audioMasterEndEdit, audioMasterBeginEdit,
                        audioMasterAutomate, audioMasterEndEdit},
                       kCutoffParam))
        << "begin and end for the first click, then the reset inside an edit of its own";
    EXPECT_NEAR(Param(effect, kCutoffParam), defaultCutoff, 1e-6)
        << "the knob is back at its default";
}

TEST_F(EditorWindow, KeysReachTheHostsTopLevelWindowUnchanged) {
    AEffect* effect = NewInstance();
    ASSERT_NE(effect, nullptr) << "the module should make an instance";
    HWND editor = OpenEditor(effect, host.Handle());
    ASSERT_NE(editor, nullptr) << "the editor should open";
    // Offered to the editor first (letters, digits, space, arrows), and the rest.
    const WPARAM keys[] = {'A', 'Z', '0', '7', VK_SPACE, VK_UP, VK_RIGHT, VK_F5, VK_RETURN};
    std::vector<HostKey> expected;
    for (WPARAM key : keys) {
        // Repeat count 1 in the low word and scan code 0x20 above it. The same scan code serves
        // for all the keys, as the test compares what was passed on and not what it means.
        const LPARAM press = 0x00200001;
        // The same fields with bits 30 and 31 set, which mark a key that was down and is being
        // released.
        const LPARAM release = static_cast<LPARAM>(0xC0200001u);
        PostMessageA(editor, WM_KEYDOWN, key, press);
        PostMessageA(editor, WM_KEYUP, key, release);
        expected.push_back(HostKey{WM_KEYDOWN, key, press});
        expected.push_back(HostKey{WM_KEYUP, key, release});
    }
    ASSERT_TRUE(host.Drain()) << "the posted keys should be handled";
    // Fatal on a mismatch, because the loop below indexes both lists by the expected length: nine
    // keys, two messages each, 18 entries.
    ASSERT_EQ(host.Keys().size(), expected.size())
        << "every key press and release should reach the host's window once";
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(host.Keys()[i].message, expected[i].message) << "key message " << i;
        EXPECT_EQ(host.Keys()[i].wParam, expected[i].wParam) << "key code of message " << i;
        EXPECT_EQ(host.Keys()[i].lParam, expected[i].lParam) << "key flags of message " << i;
    }
}

TEST_F(EditorWindow, FirstDisplayShowsTheWholeEditorAndIsSavedAsPng) {
    AEffect* effect = NewInstance();
    ASSERT_NE(effect, nullptr) << "the module should make an instance";
    HWND editor = OpenEditor(effect, host.Handle());
    ASSERT_NE(editor, nullptr) << "the editor should open";
    // Gives the first paint time to arrive through the message queue; a capture straight after
    // opening could be incomplete.
    PumpFor(300);
    Pixels shot = CaptureWindow(editor);
    ASSERT_EQ(shot.width, kEditorWidth) << "the capture has the editor's width";
    ASSERT_EQ(shot.height, kEditorHeight) << "the capture has the editor's height";
    Pixels background =
        DecodePngResource(static_cast<HMODULE>(module.NativeHandle()), kBackgroundImage);
    ASSERT_EQ(background.width, kEditorWidth) << "the background image should decode";

    // Corners and open areas that no control covers show the background unchanged.
    const POINT open[] = {{0, 0}, {895, 0}, {0, 447}, {895, 447}, {30, 200}, {450, 420}, {660, 10}};
    for (const POINT& p : open) {
        EXPECT_EQ(shot.At(p.x, p.y), background.At(p.x, p.y))
            << "the background pixel at (" << p.x << ", " << p.y << ")";
    }
    // The frame holds 64 * 64 = 4096 pixels. Requiring more than 100 to differ proves something is
    // drawn there without fixing the knob's exact look.
    int knobPixels = 0;
    for (int y = kCutoffKnob.top; y < kCutoffKnob.bottom; ++y) {
        for (int x = kCutoffKnob.left; x < kCutoffKnob.right; ++x)
            knobPixels += shot.At(x, y) != background.At(x, y);
    }
    EXPECT_GT(knobPixels, 100) << "the cutoff knob is drawn over the background";
    EXPECT_TRUE(WritePng(shot, KOLVANE_EDITOR_SCREENSHOT))
        << "the screenshot should be written to " << KOLVANE_EDITOR_SCREENSHOT;
    std::cout << "editor screenshot: " << KOLVANE_EDITOR_SCREENSHOT << "\n";
}

TEST_F(EditorWindow, TimerRepaintsOnlyWhatAHostValueChanged) {
    AEffect* effect = NewInstance();
    ASSERT_NE(effect, nullptr) << "the module should make an instance";
    HWND editor = OpenEditor(effect, host.Handle());
    ASSERT_NE(editor, nullptr) << "the editor should open";
    int ticks = 0;
    // 400 ms at 8 ms would be 50 ticks; the check asks for 10.
    PumpFor(400, [&](const MSG& msg) {
        ticks += msg.message == WM_TIMER && msg.hwnd == editor && msg.wParam == kRepaintTimer;
    });
    EXPECT_GE(ticks, 10) << "timer 2 should tick about every 8 ms (wine's clock is coarser)";

    Pixels background =
        DecodePngResource(static_cast<HMODULE>(module.NativeHandle()), kBackgroundImage);
    ASSERT_FALSE(background.Empty()) << "the background image should decode";
    HDC dc = GetDC(editor);
    // Reads the window through its own device context, a second route beside CaptureWindow.
    COLORREF corner = GetPixel(dc, 2, 2);
    ReleaseDC(editor, dc);
    const uint32_t rgb = background.At(2, 2);
    // A COLORREF keeps red in the lowest byte, while the decoded image keeps it in the highest of
    // three. The channels are therefore taken apart and rebuilt: 0x112233 becomes RGB(0x11, 0x22,
    // 0x33), which is 0x00332211.
    EXPECT_EQ(corner, RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF))
        << "the window's own device context shows the background";

    Pixels before = CaptureWindow(editor);
    ASSERT_FALSE(before.Empty()) << "the window should be captured";
    float cutoff = Param(effect, kCutoffParam);
    // Picks the far end of the range, so the knob moves by at least 0.45 and its picture must
    // change: 1.0 goes to 0.05, 0.2 to 0.95.
    effect->setParameter(effect, kCutoffParam, cutoff < 0.5f ? 0.95f : 0.05f);
    ASSERT_TRUE(WaitForRepaint(editor, before, kCutoffKnob))
        << "the knob shows the host's value within a second";
    // Lets further ticks run after the knob has changed, so a late repaint elsewhere would still
    // be seen in the second capture.
    PumpFor(100);
    Pixels after = CaptureWindow(editor);
    int changedOutside = 0;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            POINT p = {x, y};
            // PtInRect leaves out the right and bottom edges, which matches the half-open loops
            // used for the knob's area elsewhere. The negation applies to PtInRect alone, so a
            // pixel counts when it is outside the frame and differs.
            changedOutside += !PtInRect(&kCutoffKnob, p) && after.At(x, y) != before.At(x, y);
        }
    }
    EXPECT_EQ(changedOutside, 0) << "nothing outside the knob changes";
}

} // namespace
