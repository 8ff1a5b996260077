// The editor window on Linux: a child of the host's X window, served by its own event thread
// or by the host's loop.
#pragma once

#include "IGraphics.h"
#include "X11HostLoop.h"
#include "X11Input.h"
#include "X11SurfaceImage.h"

#include <X11/Xlib.h>
#include <atomic>
#include <pthread.h>

// Opens the editor as a borderless child of the window the host passes. Each open editor owns
// a connection to the server. X has no window procedure on the host's thread, so by default
// that connection gets a thread of its own that runs the event loop and the repaint timer
// (every trunc(1000 / frameRate) ms), whatever the host does meanwhile. A host with a loop of
// its own (SetHostRunsEvents) instead watches EventDescriptor and runs a timer, and each
// RunHostEvents call on its main thread does that work: no thread is started then.
// Whichever thread serves the window paints, collects dirty controls and uploads without
// stateLock. It takes the lock only to handle an input event (the gesture's steps and its host
// notifications), and only with a try: the event thread retries until a close is asked for
// (the closer may hold the lock while it waits for the thread to end), the host's main thread
// leaves the event queued for its next call.
class IGraphicsX11 : public IGraphics {
public:
    IGraphicsX11(IPluginBase* plugin, int width, int height, int frameRate);
    ~IGraphicsX11() override; // closes the window first

    // Called by PaintRegion. On the thread serving the window it puts the region on the
    // window; elsewhere, or with no window, it does nothing.
    bool PresentRegion(const IPixelRect& region) override;
    // Host main thread, stateLock held or not. `parent` is the host window's XID. Null for a
    // null or unusable parent, no X server or no surface; the host's process never dies of it.
    // An open window is re-created at its place inside the parent and at its size.
    void* OpenEditorWindow(void* parent) override;
    // Host main thread (and destruction), stateLock held or not: ends the event thread, frees
    // the window, its image, the connection and the surface, then ends a gesture the closing
    // cut off (its end-edit goes to the host from this thread). Controls and values stay.
    void CloseEditorWindow() override;
    // The editor window's XID as a pointer, null while closed.
    void* NativeWindow() const override;
    void SetHostRunsEvents(bool hostRuns) override;
    // The host loop's epoll descriptor: the X connection and the repaint timer.
    int EventDescriptor() const override;
    void RunHostEvents() override;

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
    bool StartServing();
    bool StartEventThread();
    void StopEventThread();

    // The event thread.
    static void* EventThreadMain(void* editor);
    void RunEventLoop();
    void WaitForWork(int timeoutMilliseconds);

    // Serving the window, on the event thread or the host's main thread. An input handler
    // returns false when the event must wait for stateLock: it is then put back, unhandled.
    void HandleQueuedEvents();
    bool EnterStateLock();
    void LeaveStateLock();
    void Tick();
    bool HandleEvent(XEvent& event);
    void OnExpose(const XExposeEvent& event);
    bool OnButtonPress(const XButtonEvent& event);
    void PressButton(const XButtonEvent& event);
    bool OnButtonRelease(const XButtonEvent& event);
    bool OnMotion(const XMotionEvent& event);
    bool OnKeyPress(XKeyEvent& event);
    void ForwardKeyToHost(XKeyEvent& event);
    Window HostTopLevel();

    Display* display = nullptr;
    Window window = 0;
    Window hostParent = 0;
    int wakeFd = -1; // an eventfd the closer writes to end the thread's wait
    pthread_t eventThread = {};
    bool threadRunning = false;
    std::atomic<bool> stopRequested{false};
    std::atomic<uintptr_t> servingThread{0}; // the thread serving the window now, else 0
    bool hostRunsEvents = false;             // asked for the next open
    X11HostLoop hostLoop;                    // open while the host's loop serves the open window

    // Owned by the thread serving the window while it is open.
    X11SurfaceImage image;
    ClickTracker clicks;
    bool captured = false; // a press began a gesture; its release ends it
    bool windowAlive = false;
    IPixelRect exposed; // expose rectangles gathered until the last of a series
};
