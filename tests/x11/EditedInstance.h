// One plug-in instance of the real module with its editor open in a host window of its own.
#pragma once

// GoogleTest first: Xlib's macros (None, Bool, Status) would break its templates.
#include <gtest/gtest.h>

#include "HeldLock.h"
#include "ParamId.h"
#include "RecursiveLock.h"
#include "TestHost.h"
#include "XTestSession.h"

#include <X11/keysym.h>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// A control's rectangle in editor pixels, as laid out by the product.
struct Box {
    int left, top, right, bottom;
    int CenterX() const { return (left + right) / 2; }
    int CenterY() const { return (top + bottom) / 2; }
};

constexpr int kEditorWidth = 896;
constexpr int kEditorHeight = 448;
constexpr Box kFilterSwitch = {88, 248, 152, 312};  // parameter 12
constexpr Box kCutoffKnob = {152, 248, 216, 312};   // parameter 13
constexpr Box kFineKnob = {216, 40, 280, 104};      // parameter 2, centre-zero
constexpr Box kVelocityFader = {610, 92, 635, 172}; // parameter 20, default 0
constexpr Box kMasterKnob = {152, 360, 216, 424};   // parameter 37, never dimmed
constexpr Box kVibratoKnob = {684, 54, 748, 118};   // parameter 26, never dimmed
constexpr int kCutoff = kFilterCutoff;
constexpr int kFine = kOsc1Fine;
constexpr int kVelocity = kVolVelocity;
constexpr int kVibrato = kVibratoAmount;
constexpr int kMaster = kMasterVolume;

class EditedInstance {
public:
    // Creates and starts an instance and a host window at (x, y) on the session's screen.
    EditedInstance(XTestSession& session, int x, int y);
    ~EditedInstance(); // closes the editor and the instance

    bool Created() const { return host.effect != nullptr; }
    // effEditOpen with the host window; the editor's child window, or 0 when none appeared.
    Window OpenEditor();
    VstIntPtr CloseEditor();

    float Param(int index) { return host.effect->getParameter(host.effect, index); }
    // The begin-edit (43), automate (0) and end-edit (44) calls for one parameter, in order.
    std::vector<HostCall> EditCalls(int index);
    std::vector<VstInt32> EditOpcodes(int index);

    // Input over the editor, in editor pixels.
    void MoveTo(int x, int y) { session.MoveTo(editor, x, y); }
    void ClickAt(const Box& box, unsigned int button = Button1);
    void Wheel(const Box& box, unsigned int button);
    void DragDown(const Box& box, int pixels, unsigned int button = Button1);
    // Returns once the editor has handled every input sent before: a wheel notch on the
    // master volume knob, which is never dimmed, has reached the host as a whole edit.
    void SyncWithEditor();

    XTestSession& session;
    TestHost host;
    HostWindow window;
    Window editor = 0;
};

// Every test here gets a fresh instance with its editor open.
class EditorWindowTest : public testing::Test {
protected:
    void SetUp() override;

    XTestSession session;
    std::unique_ptr<EditedInstance> plugin;
};
