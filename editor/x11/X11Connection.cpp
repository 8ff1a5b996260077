// The editors' own X server connections and the error handler that keeps errors on them local.
#include "X11Connection.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct TrappedConnection {
    Display* display;
    int firstError;
};

// Guards the list and the handler swap. Xlib never calls the handler from XSetErrorHandler,
// so holding it there cannot deadlock against an error being reported.
std::mutex trapLock;
std::vector<TrappedConnection> trapped;
XErrorHandler chainedHandler = nullptr;

// Xlib's open and close touch process-wide state of the library: one at a time.
std::mutex connectionLock;

int TrapError(Display* display, XErrorEvent* error) {
    XErrorHandler chained;
    {
        std::lock_guard<std::mutex> hold(trapLock);
        for (TrappedConnection& entry : trapped) {
            if (entry.display != display) continue;
            if (entry.firstError == 0) entry.firstError = error->error_code;
            return 0;
        }
        chained = chainedHandler;
    }
    return chained ? chained(display, error) : 0;
}

void Trap(Display* display) {
    std::lock_guard<std::mutex> hold(trapLock);
    if (trapped.empty()) chainedHandler = XSetErrorHandler(TrapError);
    trapped.push_back({display, 0});
}

void Untrap(Display* display) {
    std::lock_guard<std::mutex> hold(trapLock);
    trapped.erase(std::remove_if(trapped.begin(), trapped.end(),
                                 [display](const TrappedConnection& entry) {
                                     return entry.display == display;
                                 }),
                  trapped.end());
    if (!trapped.empty()) return;
    // Hand the process back its handler, unless someone installed another one after ours.
    XErrorHandler current = XSetErrorHandler(chainedHandler);
    if (current != TrapError) XSetErrorHandler(current);
    chainedHandler = nullptr;
}

} // namespace

namespace X11Connection {

Display* Open() {
    std::lock_guard<std::mutex> hold(connectionLock);
    Display* display = XOpenDisplay(nullptr);
    if (display) Trap(display);
    return display;
}

void Close(Display* display) {
    if (!display) return;
    std::lock_guard<std::mutex> hold(connectionLock);
    // Closing flushes what is still queued, whose errors must still be trapped; the address
    // is forgotten before another Open can be handed the same one.
    XCloseDisplay(display);
    Untrap(display);
}

int TakeError(Display* display) {
    std::lock_guard<std::mutex> hold(trapLock);
    for (TrappedConnection& entry : trapped) {
        if (entry.display != display) continue;
        int code = entry.firstError;
        entry.firstError = 0;
        return code;
    }
    return 0;
}

} // namespace X11Connection
