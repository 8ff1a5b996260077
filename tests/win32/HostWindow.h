// A host's top-level window for the editor under test, and the message pump that drives it.
#pragma once

#include <functional>
#include <vector>
#include <windows.h>

// A key message that reached the host's window procedure.
struct HostKey {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A visible framed window whose client area has the editor's size, at (x, y) on the screen.
// It records the key messages it receives, as a host with shortcuts would see them.
class HostWindow {
public:
    HostWindow(int x, int y, int clientWidth, int clientHeight);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND Handle() const { return window; }
    const std::vector<HostKey>& Keys() const { return keys; }
    void ForgetKeys() { keys.clear(); }
    // Pumps until every message posted to this thread before the call has been handled;
    // false when that takes longer than two seconds.
    bool Drain();

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window = nullptr;
    std::vector<HostKey> keys;
    unsigned postedMarks = 0;
    unsigned seenMarks = 0;
};

// Dispatches this thread's messages until `done` returns true or `timeoutMs` has passed; false
// on timeout. `observe`, when given, sees every message before it is dispatched.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs,
               const std::function<void(const MSG&)>& observe = {});
// Dispatches this thread's messages for `ms` milliseconds.
void PumpFor(int ms, const std::function<void(const MSG&)>& observe = {});
// Posts a left-button drag to `window`, in its client coordinates: the press at `from`, `steps`
// moves with the button held in equal parts up to `to`, and the release there. Pump to run it.
void PostDrag(HWND window, POINT from, POINT to, int steps = 3);
