// The editor window on Linux: a child of the host's X window, with an event thread of its own.
#pragma once

#include "IGraphics.h"
#include "X11Input.h"
#include "X11SurfaceImage.h"

#include <X11/Xlib.h>
#include <atomic>
#include <pthread.h>

// Opens the editor as a borderless child of the window the host passes with effEditOpen. X has
// no window procedure on the host's thread, so each open editor owns a connection and a thread
// that runs the event loop and the repaint timer (every trunc(1000 / frameRate) ms), whether or
// not the host sends effEditIdle. That thread paints, collects dirty controls and uploads
// without stateLock. It takes the lock only to handle an input event (the gesture's steps and
// its host notifications), with a try-lock that gives up once a close is asked for:
// effEditClose arrives with the lock held and waits for the thread to end.
class IGraphicsX11 : public IGraphics {
public:
    IGraphicsX11(IPluginBase* plugin, int width, int height, int frameRate);
    ~IGraphicsX11() override; // closes the window first

    // Called by PaintRegion. On the event thread it puts the region on the window; elsewhere,
    // or with no window, it does nothing.
    bool PresentRegion(const IPixelRect& region) override;
    // effEditOpen, host thread, stateLock held. `parent` is the host window's XID. Null for a
    // null or unusable parent, no X server or no surface; the host's process never dies of it.
    // An open window is re-created at its place inside the parent and at its size.
    void* OpenEditorWindow(void* parent) override;
    // effEditClose and destruction, stateLock held or not: ends the event thread and frees the
    // window, its image and the connection, then ends a gesture the closing cut off (its
    // end-edit goes to the host from this thread). Controls, values and surface stay.
    void CloseEditorWindow() override;
    // The editor window's XID as a pointer, null while closed.
    void* NativeWindow() const override;

private:
    struct Placement {
        int x = 0;
        int y = 0;
        unsigned int width = 0;
        unsigned int height = 0;
    };

    // Opening and closing, on the host's thread while no event thread runs.
    Placement DefaultPlacement() const;
    Placement PlacementIn(Window parent);
    bool CreateWindowResources(const Placement& placement);
    void ReleaseWindowResources();
    bool StartEventThread();
    void StopEventThread();

    // The event thread.
    static void* EventThreadMain(void* editor);
    void RunEventLoop();
    void WaitForWork(int timeoutMilliseconds);
    bool EnterStateLock();
    void LeaveStateLock();
    void Tick();
    void HandleEvent(XEvent& event);
    void OnExpose(const XExposeEvent& event);
    void OnButtonPress(const XButtonEvent& event);
    void OnButtonRelease(const XButtonEvent& event);
    void OnMotion(const XMotionEvent& event);
    void OnKeyPress(XKeyEvent& event);
    void ForwardKeyToHost(XKeyEvent& event);
    Window HostTopLevel();

    Display* display = nullptr;
    Window window = 0;
    Window hostParent = 0;
    int wakeFd = -1; // an eventfd the closer writes to end the thread's wait
    pthread_t eventThread = {};
    bool threadRunning = false;
    std::atomic<bool> stopRequested{false};

    // Owned by the event thread while it runs.
    X11SurfaceImage image;
    ClickTracker clicks;
    bool captured = false; // a press began a gesture; its release ends it
    bool windowAlive = false;
    IPixelRect exposed; // expose rectangles gathered until the last of a series
};
