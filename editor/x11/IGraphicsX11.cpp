// The Linux editor window: the child X window, its event thread or the host's loop, input and
// painting.
#include "IGraphicsX11.h"

#include "PlainMutex.h"

#include "IPluginBase.h"
#include "SysBitmap.h"
#include "X11Connection.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | StructureNotifyMask;
// How long the event thread waits before trying stateLock again while a host thread has it.
constexpr int kLockRetryMilliseconds = 1;
// Bounds the walk up the host's window tree.
constexpr int kMaxTreeDepth = 64;

// Marks the calling thread as the one serving `editor`'s window for a scope. A member, not a
// thread-local: the module's code keeps off dynamic TLS, which sanitizers lose track of once a
// host unloads the module.
class ServingScope {
public:
    explicit ServingScope(std::atomic<uintptr_t>& serving)
        : marked(serving), previous(serving.exchange(CurrentThreadToken())) {}
    ~ServingScope() { marked.store(previous); }
    ServingScope(const ServingScope&) = delete;
    ServingScope& operator=(const ServingScope&) = delete;

private:
    std::atomic<uintptr_t>& marked;
    uintptr_t previous;
};

Window WindowOf(void* handle) {
    return static_cast<Window>(reinterpret_cast<uintptr_t>(handle));
}

void* HandleOf(Window window) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

bool HasProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type,
                                    &format, &items, &remaining, &data);
    if (data) XFree(data);
    return status == Success && type != None;
}

} // namespace

IGraphics* CreatePlatformGraphics(IPluginBase* plugin, int width, int height, int frameRate) {
    return new (std::nothrow) IGraphicsX11(plugin, width, height, frameRate);
}

IGraphicsX11::IGraphicsX11(IPluginBase* owner, int editorWidth, int editorHeight, int rate)
    : IGraphics(owner, editorWidth, editorHeight, rate) {}

IGraphicsX11::~IGraphicsX11() {
    CloseEditorWindow();
}

void* IGraphicsX11::NativeWindow() const {
    return HandleOf(window);
}

void IGraphicsX11::SetHostRunsEvents(bool hostRuns) {
    hostRunsEvents = hostRuns;
}

int IGraphicsX11::EventDescriptor() const {
    return hostLoop.Descriptor();
}

// --- Opening and closing (host thread) ---

void* IGraphicsX11::OpenEditorWindow(void* parent) {
    Window newParent = WindowOf(parent);
    Placement placement = DefaultPlacement();
    if (window) {
        placement = PlacementIn(newParent);
        CloseEditorWindow();
    }
    hostParent = newParent;
    if (!hostParent || !OpenSurface()) return nullptr;
    if (!CreateWindowResources(placement) || !StartServing()) {
        ReleaseWindowResources();
        CloseSurface();
        return nullptr;
    }
    return HandleOf(window);
}

void IGraphicsX11::CloseEditorWindow() {
    bool wasOpen = window != 0;
    StopEventThread();
    hostLoop.Close();
    ReleaseWindowResources();
    if (!wasOpen) return;
    CloseSurface();
    EndGesture(); // a button still held: its release will never come
}

// At the parent's corner, at the editor's size.
IGraphicsX11::Placement IGraphicsX11::DefaultPlacement() const {
    return {0, 0, static_cast<unsigned int>(std::max(1, width)),
            static_cast<unsigned int>(std::max(1, height))};
}

// Where the open window lies inside `parent`, and its size: a re-open keeps both.
IGraphicsX11::Placement IGraphicsX11::PlacementIn(Window parent) {
    StopEventThread(); // the connection is the thread's while it runs
    Placement placement = DefaultPlacement();
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    unsigned int sizeX = 0;
    unsigned int sizeY = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (XGetGeometry(display, window, &root, &x, &y, &sizeX, &sizeY, &border, &depth)) {
        placement.width = sizeX;
        placement.height = sizeY;
    }
    if (parent && XTranslateCoordinates(display, window, parent, 0, 0, &x, &y, &child)) {
        placement.x = x;
        placement.y = y;
    }
    X11Connection::TakeError(display); // a window the host destroyed keeps the defaults
    return placement;
}

bool IGraphicsX11::CreateWindowResources(const Placement& placement) {
    display = X11Connection::Open();
    if (!display) return false;
    XSetWindowAttributes attributes = {};
    attributes.background_pixmap = None; // every pixel is painted from the surface
    attributes.event_mask = kEventMask;
    window = XCreateWindow(display, hostParent, placement.x, placement.y, placement.width,
                           placement.height, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixmap | CWEventMask, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    // A parent id that names no window, or one that cannot hold ours, fails here.
    if (X11Connection::TakeError(display) != 0) return false;
    if (!image.Create(display, window, surface)) return false;
    windowAlive = true;
    captured = false;
    clicks.Reset();
    exposed = {};
    return true;
}

void IGraphicsX11::ReleaseWindowResources() {
    image.Destroy();
    if (display) {
        if (window) XDestroyWindow(display, window);
        X11Connection::Close(display);
    }
    if (wakeFd >= 0) close(wakeFd);
    display = nullptr;
    window = 0;
    wakeFd = -1;
    windowAlive = false;
}

// The host's loop if it asked to run the events, else a thread of the editor's own.
bool IGraphicsX11::StartServing() {
    if (hostRunsEvents) return hostLoop.Open(ConnectionNumber(display), TimerMilliseconds());
    return StartEventThread();
}

bool IGraphicsX11::StartEventThread() {
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) return false;
    stopRequested.store(false);
    threadRunning =
        pthread_create(&eventThread, nullptr, &IGraphicsX11::EventThreadMain, this) == 0;
    return threadRunning;
}

void IGraphicsX11::StopEventThread() {
    if (!threadRunning) return;
    stopRequested.store(true);
    // Ends the thread's wait at once; were the write to fail, the next tick sees the flag.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wakeFd, &one, sizeof one);
    pthread_join(eventThread, nullptr);
    threadRunning = false;
}

// --- The event thread ---

void* IGraphicsX11::EventThreadMain(void* editor) {
    static_cast<IGraphicsX11*>(editor)->RunEventLoop();
    return nullptr;
}

void IGraphicsX11::RunEventLoop() {
    using Clock = std::chrono::steady_clock;
    ServingScope serving(servingThread);
    const auto period = std::chrono::milliseconds(TimerMilliseconds());
    auto nextTick = Clock::now() + period;
    while (!stopRequested.load()) {
        auto now = Clock::now();
        if (now >= nextTick) {
            Tick();
            nextTick += period;
            if (nextTick < now) nextTick = now + period; // a late tick is not caught up
        }
        HandleQueuedEvents();
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextTick - Clock::now());
        WaitForWork(static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count())));
    }
}

// Sleeps until the server sends something, the closer wakes the thread or the time is up.
void IGraphicsX11::WaitForWork(int timeoutMilliseconds) {
    pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    poll(waits, 2, timeoutMilliseconds);
}

// --- Serving the window: the event thread, or the host's main thread ---

void IGraphicsX11::RunHostEvents() {
    if (!hostLoop.IsOpen()) return; // closed, or the editor's own thread serves the window
    ServingScope serving(servingThread);
    if (hostLoop.TakeTick()) Tick();
    HandleQueuedEvents();
}

// Events in the order they came, until none is left, a stop is asked for or one must wait.
void IGraphicsX11::HandleQueuedEvents() {
    while (!stopRequested.load() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (HandleEvent(event)) continue;
        XPutBackEvent(display, &event); // first in the queue again, for the next call
        return;
    }
}

// stateLock without ever blocking. The host's main thread tries once: it must not wait for
// the audio thread, and its next call tries again. The closer holds the lock while it waits
// for the event thread, so that thread keeps trying only until a stop is asked for.
bool IGraphicsX11::EnterStateLock() {
    if (!plugin) return true;
    if (hostLoop.IsOpen()) return plugin->StateLock().TryEnter();
    while (!stopRequested.load()) {
        if (plugin->StateLock().TryEnter()) return true;
        pollfd wake = {wakeFd, POLLIN, 0};
        poll(&wake, 1, kLockRetryMilliseconds);
    }
    return false;
}

void IGraphicsX11::LeaveStateLock() {
    if (plugin) plugin->StateLock().Leave();
}

void IGraphicsX11::Tick() {
    IPixelRect region;
    if (CollectDirtyRegion(&region)) PaintRegion(region);
}

// Only this thread paints into the surface, so what it puts cannot change meanwhile.
bool IGraphicsX11::PresentRegion(const IPixelRect& region) {
    if (servingThread.load() == CurrentThreadToken() && windowAlive) image.Put(region);
    return true;
}

bool IGraphicsX11::HandleEvent(XEvent& event) {
    if (event.xany.window != window) return true;
    switch (event.type) {
    case Expose:
        OnExpose(event.xexpose);
        return true;
    case ButtonPress:
        return OnButtonPress(event.xbutton);
    case ButtonRelease:
        return OnButtonRelease(event.xbutton);
    case MotionNotify:
        return OnMotion(event.xmotion);
    case KeyPress:
        return OnKeyPress(event.xkey);
    case KeyRelease:
        ForwardKeyToHost(event.xkey);
        return true;
    case DestroyNotify: // the host destroyed its window, and ours with it
        windowAlive = false;
        return true;
    default:
        return true;
    }
}

void IGraphicsX11::OnExpose(const XExposeEvent& event) {
    exposed = exposed.Union({event.x, event.y, event.x + event.width, event.y + event.height});
    if (event.count > 0) return; // more rectangles of the same exposure follow
    IPixelRect region = exposed;
    exposed = {};
    // A paint cleans every control, so one still waiting for its tick is painted now too.
    IPixelRect dirty;
    if (CollectDirtyRegion(&dirty)) region = region.Union(dirty);
    PaintRegion(region);
}

// Input runs under stateLock, so a host callback from this thread (begin-edit, automate,
// end-edit) never meets a host thread inside one of the plug-in's calls: a host that takes
// its own lock around closing the editor cannot deadlock against it. The lock comes before
// anything of the event is done, so an event that waits for it is later handled whole.
bool IGraphicsX11::OnButtonPress(const XButtonEvent& event) {
    if (event.button > Button5) return true; // the horizontal wheel and extra buttons
    if (!EnterStateLock()) return false;
    if (event.button == Button4 || event.button == Button5) {
        // Button 4 is the wheel turned away from the user: one positive notch.
        HandleMouseWheel(event.x, event.y, MouseFlagsOf(event.state),
                         event.button == Button4 ? 1 : -1);
    } else {
        PressButton(event);
    }
    LeaveStateLock();
    return true;
}

void IGraphicsX11::PressButton(const XButtonEvent& event) {
    bool isDouble = clicks.Press(event.button, event.time, event.x, event.y);
    if (isDouble && event.button != Button1) return; // a quick second right or middle press
    IMouseFlags flags = MouseFlagsOf(StateAfterButton(event.state, event.button, true));
    if (isDouble) {
        HandleDoubleClick(event.x, event.y, flags);
        return;
    }
    XSetInputFocus(display, window, RevertToParent, event.time);
    captured = true; // X's implicit grab now sends every motion to this window
    HandleMouseDown(event.x, event.y, flags);
}

bool IGraphicsX11::OnButtonRelease(const XButtonEvent& event) {
    if (event.button < Button1 || event.button > Button3) return true;
    if (!EnterStateLock()) return false;
    captured = false;
    HandleMouseUp(event.x, event.y,
                  MouseFlagsOf(StateAfterButton(event.state, event.button, false)));
    LeaveStateLock();
    return true;
}

bool IGraphicsX11::OnMotion(const XMotionEvent& event) {
    if (!captured || !(event.state & (Button1Mask | Button3Mask))) return true;
    if (!EnterStateLock()) return false;
    HandleMouseDrag(event.x, event.y, MouseFlagsOf(event.state));
    LeaveStateLock();
    return true;
}

bool IGraphicsX11::OnKeyPress(XKeyEvent& event) {
    IKeyCode key = EditorKeyCode(XLookupKeysym(&event, 0));
    bool consumed = false;
    if (key != KeyNone) {
        if (!EnterStateLock()) return false;
        consumed = HandleKeyDown(event.x, event.y, key);
        LeaveStateLock();
    }
    if (!consumed) ForwardKeyToHost(event);
    return true;
}

// Sends the key on to the host's top-level window as it came, so host shortcuts keep working
// while the pointer or the focus is in the editor.
void IGraphicsX11::ForwardKeyToHost(XKeyEvent& event) {
    Window target = HostTopLevel();
    if (!target) return;
    XEvent forwarded = {};
    forwarded.xkey = event;
    forwarded.xkey.window = target;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XTranslateCoordinates(display, window, target, event.x, event.y, &x, &y, &child)) {
        forwarded.xkey.x = x;
        forwarded.xkey.y = y;
    }
    XSendEvent(display, target, False, event.type == KeyPress ? KeyPressMask : KeyReleaseMask,
               &forwarded);
}

// The host's own top-level window: the ancestor a window manager marked with WM_STATE (its
// frame lies above it), or else the ancestor whose parent is the root.
Window IGraphicsX11::HostTopLevel() {
    Atom wmState = XInternAtom(display, "WM_STATE", True);
    Window current = hostParent;
    for (int depth = 0; current && depth < kMaxTreeDepth; ++depth) {
        if (wmState != None && HasProperty(display, current, wmState)) return current;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root || parent == 0) return current;
        current = parent;
    }
    return current;
}
