// The descriptor a host's own loop watches for an editor window: X events or a repaint due.
#pragma once

// An epoll descriptor over the window's X connection and a timer of the repaint period. It
// reads as ready when the server has sent something or a tick has come due, so a host that
// only watches descriptors still gets its repaints; one that only runs a timer gets both from
// its calls anyway. Used on the host's main thread alone.
class X11HostLoop {
public:
    X11HostLoop() = default;
    ~X11HostLoop();
    X11HostLoop(const X11HostLoop&) = delete;
    X11HostLoop& operator=(const X11HostLoop&) = delete;

    // Watches `connectionFd` and starts ticking every `periodMilliseconds` (at least 1); false
    // when the descriptors cannot be made (nothing is left open then).
    bool Open(int connectionFd, int periodMilliseconds);
    void Close();
    bool IsOpen() const { return pollFd >= 0; }
    int Descriptor() const { return pollFd; } // -1 while closed
    // True when a tick has come due since the last call. Taking it makes the descriptor wait
    // for the next tick (or the server) again.
    bool TakeTick();

private:
    int pollFd = -1;
    int timerFd = -1;
};
