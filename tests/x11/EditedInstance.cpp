// An instance with an open editor, and the fixture that skips without an X server.
#include "EditedInstance.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

// Drives one plug-in instance through host dispatches and its editor through injected X input. The
// constructor gives up early when the instance cannot be created, so Created() has to be checked
// before other calls. OpenEditor() stores the child window that the pointer helpers aim at, so
// they need an open editor. EditCalls() filters the host's record by parameter, and
// SyncWithEditor() uses that record to tell when earlier input has been handled.
EditedInstance::EditedInstance(XTestSession& xSession, int x, int y)
    : session(xSession), window(xSession.Connection(), x, y, kEditorWidth, kEditorHeight) {
    if (!host.Create()) return;
    host.Start();
}

EditedInstance::~EditedInstance() {
    if (!Created()) return;
    // A test may have closed the editor already, so effEditClose can arrive a second time here.
    CloseEditor();
    host.Close();
}

Window EditedInstance::OpenEditor() {
    if (host.Dispatch(effEditOpen, 0, 0, window.Handle()) != 1) return 0;
    editor = window.WaitForEditor();
    return editor;
}

VstIntPtr EditedInstance::CloseEditor() {
    editor = 0;
    return host.Dispatch(effEditClose);
}

std::vector<HostCall> EditedInstance::EditCalls(int index) {
    std::vector<HostCall> edits;
    for (const HostCall& call : host.Calls()) {
        bool isEdit = call.opcode == audioMasterBeginEdit || call.opcode == audioMasterAutomate ||
                      call.opcode == audioMasterEndEdit;
        if (isEdit && call.index == index) edits.push_back(call);
    }
    return edits;
}

std::vector<VstInt32> EditedInstance::EditOpcodes(int index) {
    std::vector<VstInt32> opcodes;
    for (const HostCall& call : EditCalls(index))
        opcodes.push_back(call.opcode);
    return opcodes;
}

void EditedInstance::ClickAt(const Box& box, unsigned int button) {
    MoveTo(box.CenterX(), box.CenterY());
    session.Click(button);
}

void EditedInstance::Wheel(const Box& box, unsigned int button) {
    // X reports a wheel notch as a press and release of button 4 (up) or 5 (down), so a click is
    // enough.
    ClickAt(box, button);
}

void EditedInstance::DragDown(const Box& box, int pixels, unsigned int button) {
    session.Drag(editor, box.CenterX(), box.CenterY(), box.CenterX(), box.CenterY() + pixels,
                 button);
}

void EditedInstance::SyncWithEditor() {
    auto ends = [this] {
        std::vector<VstInt32> opcodes = EditOpcodes(kMaster);
        return std::count(opcodes.begin(), opcodes.end(), audioMasterEndEdit);
    };
    // Counted before the notch, so end-edits already on record cannot satisfy the wait below.
    auto before = ends();
    // Turns towards the farther end, so the value has room to change: 0.7 takes a notch down, 0.2
    // one up.
    Wheel(kMasterKnob, Param(kMaster) < 0.5f ? Button4 : Button5);
    ASSERT_TRUE(WaitUntil([&] { return ends() > before; }))
        << "the editor answers a wheel notch on the master volume knob with a whole edit";
}

void EditorWindowTest::SetUp() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X server: DISPLAY is not set";
    if (!session.Usable()) GTEST_SKIP() << "the X server cannot be reached or lacks XTEST";
    plugin = std::make_unique<EditedInstance>(session, 40, 40);
    ASSERT_TRUE(plugin->Created()) << "the module creates an instance";
    ASSERT_NE(plugin->OpenEditor(), 0u) << "effEditOpen maps an editor inside the host window";
}
