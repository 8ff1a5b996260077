// The test host's top-level window and message pump.
#include "HostWindow.h"

namespace {
constexpr const char* kHostClass = "KolvaneTestHost";
// Messages from WM_APP upwards are left to applications, so the system sends nothing that could
// pass for a mark.
constexpr UINT kDrainMark = WM_APP + 1;
constexpr int kDrainTimeoutMs = 2000;
} // namespace

HostWindow::HostWindow(int x, int y, int clientWidth, int clientHeight) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHostClass;
    RegisterClassA(&windowClass); // fails harmlessly when an earlier host registered it
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    window = CreateWindowExA(0, kHostClass, "Kolvane test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             x, y, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                             nullptr, instance, nullptr);
    // The pointer is stored after creation returns, so messages sent during creation find none in
    // Procedure and fall through to DefWindowProcA.
    if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HostWindow::~HostWindow() {
    if (window) DestroyWindow(window);
}

bool HostWindow::Drain() {
    // Posted messages come out in order, so seeing this mark means the earlier ones were
    // dispatched. Each call takes a new number: if call 1 timed out, its late mark sets seenMarks
    // to 1, which does not satisfy call 2.
    unsigned mark = ++postedMarks;
    PostMessageA(window, kDrainMark, mark, 0);
    return PumpUntil([this, mark] { return seenMarks >= mark; }, kDrainTimeoutMs);
}

LRESULT CALLBACK HostWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HostWindow* host = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // Recorded keys still go on to DefWindowProcA below; a drain mark stops here.
    if (host && (message == WM_KEYDOWN || message == WM_KEYUP)) {
        host->keys.push_back(HostKey{message, wParam, lParam});
    }
    if (host && message == kDrainMark) {
        host->seenMarks = static_cast<unsigned>(wParam);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs,
               const std::function<void(const MSG&)>& observe) {
    const DWORD start = GetTickCount();
    while (!done()) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (observe) observe(msg);
            DispatchMessageA(&msg);
            if (done()) return true;
        }
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
        // ms.
        DWORD elapsed = GetTickCount() - start;
        // Leaving here first keeps the remaining wait below from going under zero.
        if (elapsed >= static_cast<DWORD>(timeoutMs)) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    }
    return true;
}

void PumpFor(int ms, const std::function<void(const MSG&)>& observe) {
    PumpUntil([] { return false; }, ms, observe);
}

void PostDrag(HWND window, POINT from, POINT to, int steps) {
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last move land exactly on `to`: from 10 to 20 in 3
        // steps gives 13, 16, 20. With 0 steps nothing is divided.
        const int x = from.x + (to.x - from.x) * i / steps;
        const int y = from.y + (to.y - from.y) * i / steps;
        PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    }
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}
