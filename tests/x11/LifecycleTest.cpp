// Opening and closing the editor window: placement, bad parents, leaks, several instances.
#include "EditedInstance.h"
#include "ParamId.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

// Opens, reopens and closes the editor window under ordinary and awkward conditions, and checks
// what the X server and the process's thread count show afterwards. The fixture hands over an
// instance whose editor is already open, so tests that need a clean starting point close it before
// counting threads. Where an open is meant to fail or to replace a window, the test dispatches
// effEditOpen itself, because OpenEditor() would also wait for a child and store it. Geometry
// holds impossible values until GeometryOf() fills it in.
struct Geometry {
    int x = -1, y = -1;
    unsigned int width = 0, height = 0;
};

// The position is relative to the parent, so (0, 0) means the host window's corner. If the query
// fails, the defaults of -1 and 0 remain and cannot pass for a placed editor.
Geometry GeometryOf(Display* display, Window window) {
    Geometry g;
    Window root = 0;
    unsigned int border = 0, depth = 0;
    XGetGeometry(display, window, &root, &g.x, &g.y, &g.width, &g.height, &border, &depth);
    return g;
}

// A joined thread may stay listed for a moment while the kernel finishes its exit.
bool ThreadsSettleAt(int count) {
    return WaitUntil([count] { return ThreadCount() == count; }, 1000);
}

} // namespace

TEST_F(EditorWindowTest, OpensAsAViewableChildOfTheHostWindowAtTheEditorSize) {
    EditedInstance& p = *plugin;
    EXPECT_TRUE(p.host.effect->flags & effFlagsHasEditor) << "the plug-in has an editor";
    // The plug-in hands back a pointer to a rectangle of its own, which is why the address of this
    // pointer is passed.
    ERect* rect = nullptr;
    ASSERT_EQ(p.host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, kEditorWidth) << "effEditGetRect gives the width";
    EXPECT_EQ(rect->bottom - rect->top, kEditorHeight) << "and the height";
    Geometry g = GeometryOf(session.Connection(), p.editor);
    EXPECT_EQ(g.x, 0) << "the editor lies at the host window's corner";
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, static_cast<unsigned int>(kEditorWidth)) << "at the editor's size";
    EXPECT_EQ(g.height, static_cast<unsigned int>(kEditorHeight));
    EXPECT_EQ(p.window.Children().size(), 1u) << "it is the host window's only child";
}

TEST_F(EditorWindowTest, ParentsThatAreNoUsableWindowOpenNothing) {
    Display* display = session.Connection();
    Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    // Leaves an id of valid form that no longer names a window.
    XDestroyWindow(display, gone);
    // X does not allow a window that displays something inside an input-only one, so creating the
    // editor there has to fail.
    Window inputOnly = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0,
                                     InputOnly, CopyFromParent, 0, nullptr);
    // The plug-in talks to the server over its own connection; this makes sure both windows are in
    // their final state before it is given their ids.
    XSync(display, False);
    struct Parent {
        const char* what;
        Window id;
    };
    const Parent parents[] = {
        {"null", 0}, {"a destroyed window", gone}, {"an input-only window", inputOnly}};
    EditedInstance& p = *plugin;
    p.CloseEditor();
    // Counted with the editor closed, so a thread left by a failed open shows as one too many.
    int threads = ThreadCount();
    for (const Parent& parent : parents) {
        void* handle = reinterpret_cast<void*>(static_cast<uintptr_t>(parent.id));
        EXPECT_EQ(p.host.Dispatch(effEditOpen, 0, 0, handle), 0)
            << "effEditOpen with " << parent.what << " reports no editor";
        EXPECT_TRUE(ThreadsSettleAt(threads)) << "and leaves no thread behind";
    }
    XDestroyWindow(display, inputOnly);
    EXPECT_NE(p.OpenEditor(), 0u) << "a good parent still works afterwards";
}

TEST_F(EditorWindowTest, WithoutAReachableServerNothingOpens) {
    EditedInstance& p = *plugin;
    p.CloseEditor();
    // Copied, because the setenv() below may invalidate the pointer that getenv() returned.
    std::string display = std::getenv("DISPLAY");
    setenv("DISPLAY", ":9999", 1); // no server answers there
    VstIntPtr opened = p.host.Dispatch(effEditOpen, 0, 0, p.window.Handle());
    // Put back before the first check, so the rest of the process sees the real display again. The
    // session's connection was made earlier and is not affected.
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(opened, 0) << "effEditOpen reports no editor when no X server can be reached";
    EXPECT_TRUE(p.window.Children().empty());
}

TEST_F(EditorWindowTest, OpeningAndClosingTenTimesLeavesNoWindowOrThread) {
    EditedInstance& p = *plugin;
    EXPECT_EQ(p.CloseEditor(), 1);
    EXPECT_TRUE(p.window.Children().empty()) << "closing removes the editor window";
    // Taken after the fixture's editor has closed; with one open the count is expected to be
    // exactly one higher.
    int threads = ThreadCount();
    for (int round = 0; round < 10; ++round) {
        ASSERT_NE(p.OpenEditor(), 0u) << "open number " << round + 1;
        EXPECT_EQ(ThreadCount(), threads + 1) << "an open editor runs one thread of its own";
        EXPECT_EQ(p.CloseEditor(), 1);
        EXPECT_TRUE(p.window.Children().empty()) << "close number " << round + 1;
        EXPECT_TRUE(ThreadsSettleAt(threads)) << "closing ends the editor's thread";
    }
}

TEST_F(EditorWindowTest, ReopeningWithoutClosingKeepsThePlaceTheHostGaveIt) {
    EditedInstance& p = *plugin;
    Display* display = session.Connection();
    // Moves the editor inside its parent as a host may do, away from (0, 0), so that a new window
    // at the default place would be noticed.
    XMoveWindow(display, p.editor, 30, 20);
    // Asks for the old window's destruction event before it can happen; an event from before the
    // request would not be delivered.
    XSelectInput(display, p.editor, StructureNotifyMask);
    XSync(display, False);
    Window first = p.editor;
    ASSERT_EQ(p.host.Dispatch(effEditOpen, 0, 0, p.window.Handle()), 1);
    XEvent destroyed;
    EXPECT_TRUE(WaitUntil([&] {
        return XCheckTypedWindowEvent(display, first, DestroyNotify, &destroyed) == True;
    })) << "the re-open replaces the window";
    // The old window is known to be gone by now, so the child found here is the replacement.
    p.editor = p.window.WaitForEditor();
    Geometry g = GeometryOf(display, p.editor);
    EXPECT_EQ(g.x, 30) << "the new window takes the old one's place";
    EXPECT_EQ(g.y, 20);
    EXPECT_EQ(g.width, static_cast<unsigned int>(kEditorWidth)) << "and its size";
}

TEST_F(EditorWindowTest, TwoInstancesEditInTheirOwnWindowsAtOnce) {
    // Placed at y = 40 + 448 + 40 = 528, below the first window, so neither covers the other and
    // pointer input reaches the one it is meant for.
    EditedInstance second(session, 40, 40 + kEditorHeight + 40);
    ASSERT_TRUE(second.Created());
    ASSERT_NE(second.OpenEditor(), 0u) << "a second editor opens beside the first";
    EditedInstance& first = *plugin;
    // One notch here and two on the second give 0.01 and 0.02; different counts reveal an edit
    // that lands in the wrong instance.
    first.Wheel(kVelocityFader, Button4);
    second.Wheel(kVelocityFader, Button4);
    second.Wheel(kVelocityFader, Button4);
    first.SyncWithEditor();
    second.SyncWithEditor();
    EXPECT_NEAR(first.Param(kVelocity), 0.01f, 1e-5) << "the first editor edits its instance";
    EXPECT_NEAR(second.Param(kVelocity), 0.02f, 1e-5) << "the second edits its own";

    EXPECT_EQ(first.CloseEditor(), 1);
    second.Wheel(kVelocityFader, Button5);
    second.SyncWithEditor();
    EXPECT_NEAR(second.Param(kVelocity), 0.01f, 1e-5) << "the second outlives the first";
}

TEST_F(EditorWindowTest, AHostThatDestroysItsWindowBeforeClosingTheEditorSurvives) {
    EditedInstance& p = *plugin;
    // X destroys child windows along with their parent, so the editor's window has already gone
    // when effEditClose is sent.
    p.window.DestroyNow();
    EXPECT_EQ(p.CloseEditor(), 1) << "effEditClose after the host window is gone";
    HostWindow another(session.Connection(), 40, 40, kEditorWidth, kEditorHeight);
    ASSERT_EQ(p.host.Dispatch(effEditOpen, 0, 0, another.Handle()), 1);
    EXPECT_NE(another.WaitForEditor(), 0u) << "the editor opens again in a new host window";
    // Closed here because the new host window is destroyed at the end of the test, before the
    // fixture's instance.
    EXPECT_EQ(p.CloseEditor(), 1);
}

TEST_F(EditorWindowTest, HostThreadsRunOnWhileTheEditorPaintsAndCloses) {
    EditedInstance& p = *plugin;
    std::atomic<bool> running{true};
    // Audio blocks and automation of the oscillator mix, which greys controls in and out.
    std::thread audio([&] {
        std::vector<double> left, right;
        for (int block = 0; running.load(); ++block) {
            // Switches every eight blocks: 0 to 7 use 1.0, 8 to 15 use 0.0, and so on, so the
            // editor keeps having something to repaint.
            p.host.effect->setParameter(p.host.effect, kOscMix, (block / 8) % 2 ? 0.0f : 1.0f);
            p.host.RenderDouble(256, left, right);
        }
    });
    for (int round = 0; round < 3; ++round) {
        p.DragDown(kVibratoKnob, 24);
        // Makes sure the drag's release has been handled, so the end-edit comes from the gesture
        // and not from the close that follows.
        p.SyncWithEditor();
        EXPECT_EQ(p.CloseEditor(), 1) << "closing while the host thread holds the lock often";
        ASSERT_NE(p.OpenEditor(), 0u) << "and opening again";
    }
    // The thread uses the instance and this function's variables, so it is stopped and joined
    // before they go.
    running.store(false);
    audio.join();
    // The record was never cleared and covers all three openings. Only begins and ends are
    // counted, as the number of values in a drag is not fixed.
    std::vector<VstInt32> edits = p.EditOpcodes(kVibrato);
    EXPECT_EQ(std::count(edits.begin(), edits.end(), audioMasterBeginEdit), 3)
        << "each drag began an edit";
    EXPECT_EQ(std::count(edits.begin(), edits.end(), audioMasterEndEdit), 3) << "and ended it";
}
