// The host-watched descriptor of an X11 editor: epoll over the X connection and a timerfd.
#include "X11HostLoop.h"

#include <cstdint>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {
bool Watch(int pollFd, int fd) {
    epoll_event interest = {};
    interest.events = EPOLLIN;
    interest.data.fd = fd;
    return epoll_ctl(pollFd, EPOLL_CTL_ADD, fd, &interest) == 0;
}
} // namespace

X11HostLoop::~X11HostLoop() {
    Close();
}

bool X11HostLoop::Open(int connectionFd, int periodMilliseconds) {
    Close();
    pollFd = epoll_create1(EPOLL_CLOEXEC);
    timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    itimerspec period = {};
    // Split because tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    period.it_interval.tv_sec = periodMilliseconds / 1000;
    period.it_interval.tv_nsec = static_cast<long>(periodMilliseconds % 1000) * 1000000L;
    // The first tick comes one full period after opening; a zero it_value would leave the timer
    // disarmed.
    period.it_value = period.it_interval;
    bool ready = pollFd >= 0 && timerFd >= 0 && Watch(pollFd, connectionFd) &&
                 Watch(pollFd, timerFd) && timerfd_settime(timerFd, 0, &period, nullptr) == 0;
    if (!ready) Close();
    return ready;
}

void X11HostLoop::Close() {
    // The connection's descriptor stays open, since it belongs to the X connection.
    if (pollFd >= 0) close(pollFd);
    if (timerFd >= 0) close(timerFd);
    pollFd = -1;
    timerFd = -1;
}

bool X11HostLoop::TakeTick() {
    uint64_t expirations = 0;
    // The read returns the count of elapsed periods and resets it, so three missed periods give
    // one tick; with none elapsed it fails at once instead of blocking.
    return timerFd >= 0 && read(timerFd, &expirations, sizeof expirations) > 0 && expirations > 0;
}
