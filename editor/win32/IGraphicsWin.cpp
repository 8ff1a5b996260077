// The editor's Win32 window: class bookkeeping, opening and closing, messages, presenting.
#include "IGraphicsWin.h"

#include "ModuleHandle.h"
#include "SysBitmap.h"

#include <windowsx.h>

namespace {
constexpr const char* kWindowClass = "IEditorWndClass";
constexpr const char* kWindowTitle = "IEditor";
constexpr UINT_PTR kRepaintTimer = 2;
constexpr int kWheelNotch = 120;

// Shared by every editor of the process and touched only on the window thread while opening
// and closing: the editors now using the class.
int classUsers = 0;

// The class is registered with its first user and unregistered with its last.
void UseWindowClass(HINSTANCE module, WNDPROC procedure) {
    if (classUsers == 0) {
        WNDCLASSA windowClass = {};
        windowClass.style = CS_DBLCLKS; // a quick second press arrives as a double click
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = module;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
    }
    ++classUsers;
}

void ReleaseWindowClass(HINSTANCE module) {
    if (--classUsers == 0) UnregisterClassA(kWindowClass, module);
}

IMouseFlags MouseFlags(WPARAM wParam) {
    IMouseFlags flags;
    flags.left = (wParam & MK_LBUTTON) != 0;
    flags.right = (wParam & MK_RBUTTON) != 0;
    flags.shift = (wParam & MK_SHIFT) != 0;
    flags.control = (wParam & MK_CONTROL) != 0;
    flags.alt = GetKeyState(VK_MENU) < 0; // high bit: the key is down
    return flags;
}

// The editor's key code for the keys it is offered first; KeyNone for every other key.
IKeyCode EditorKeyCode(WPARAM key) {
    switch (key) {
    case VK_SPACE:
        return KeySpace;
    case VK_UP:
        return KeyUp;
    case VK_DOWN:
        return KeyDown;
    case VK_LEFT:
        return KeyLeft;
    case VK_RIGHT:
        return KeyRight;
    default:
        break;
    }
    if (key >= '0' && key <= '9') return DigitKey(static_cast<int>(key - '0'));
    if (key >= 'A' && key <= 'Z') return LetterKey(static_cast<int>(key - 'A'));
    return KeyNone;
}
} // namespace

IGraphicsWin::IGraphicsWin(IPluginBase* plugin, int width, int height, int frameRate)
    : IGraphics(plugin, width, height, frameRate),
      moduleHandle(static_cast<HINSTANCE>(ModuleHandle())) {}

IGraphicsWin::~IGraphicsWin() {
    CloseEditorWindow();
}

void* IGraphicsWin::OpenEditorWindow(void* parent) {
    hostParent = static_cast<HWND>(parent);
    int x = 0;
    int y = 0;
    int w = width;
    int h = height;
    if (window) {
        // Where the host put the editor, relative to its parent's client area, and its size.
        RECT old = {};
        GetWindowRect(window, &old);
        POINT origin = {old.left, old.top};
        ScreenToClient(hostParent, &origin);
        x = origin.x;
        y = origin.y;
        w = old.right - old.left;
        h = old.bottom - old.top;
        CloseEditorWindow();
    }
    if (!hostParent || !OpenSurface()) return nullptr; // a child window needs a parent
    UseWindowClass(moduleHandle, WindowProc);
    HWND created = CreateWindowExA(0, kWindowClass, kWindowTitle, WS_CHILD | WS_VISIBLE, x, y, w, h,
                                   hostParent, nullptr, moduleHandle, this);
    if (!created) {
        ReleaseWindowClass(moduleHandle);
        CloseSurface();
        return nullptr;
    }
    window = created;
    return window;
}

void IGraphicsWin::CloseEditorWindow() {
    if (!window) return;
    DestroyWindow(window); // the timer dies with it
    window = nullptr;
    ReleaseWindowClass(moduleHandle);
    CloseSurface();
    EndGesture(); // a button still held: its release will never reach the editor
}

void* IGraphicsWin::NativeWindow() const {
    return window;
}

void IGraphicsWin::SetHostRunsEvents(bool) {}

int IGraphicsWin::EventDescriptor() const {
    return -1;
}

void IGraphicsWin::RunHostEvents() {}

bool IGraphicsWin::PresentRegion(const IPixelRect& region) {
    if (!window) return true;
    PAINTSTRUCT paint;
    HDC target = BeginPaint(window, &paint);
    HDC source = surface ? static_cast<HDC>(surface->DeviceContext()) : nullptr;
    if (target && source) {
        BitBlt(target, region.left, region.top, region.Width(), region.Height(), source,
               region.left, region.top, SRCCOPY);
    }
    EndPaint(window, &paint);
    return true;
}

LRESULT CALLBACK IGraphicsWin::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const CREATESTRUCTA* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        const auto* editor = static_cast<const IGraphicsWin*>(creation->lpCreateParams);
        SetTimer(hwnd, kRepaintTimer, static_cast<UINT>(editor->TimerMilliseconds()), nullptr);
        SetFocus(hwnd);
        return 0;
    }
    IGraphicsWin* editor = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!editor || hwnd != editor->window) return DefWindowProcA(hwnd, message, wParam, lParam);
    return editor->HandleMessage(message, wParam, lParam);
}

LRESULT IGraphicsWin::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return 0;
    case WM_ERASEBKGND:
        return 1; // every pixel comes from the surface; erasing would only flicker
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_CLOSE:
        CloseEditorWindow();
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_KEYDOWN:
        return OnKeyDown(wParam, lParam);
    case WM_KEYUP:
        return ForwardKeyToHost(message, wParam, lParam);
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        OnButtonDown(wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        OnButtonUp(wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        HandleDoubleClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), MouseFlags(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        OnWheel(wParam, lParam);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// PresentRegion's BeginPaint and EndPaint validate what was painted. Whatever is left (no
// update rectangle, or no controls to paint) is validated here, or WM_PAINT would come back.
void IGraphicsWin::OnPaint() {
    RECT update = {};
    if (GetUpdateRect(window, &update, FALSE)) {
        PaintRegion(IPixelRect{update.left, update.top, update.right, update.bottom});
    }
    ValidateRect(window, nullptr);
}

void IGraphicsWin::OnTimer(WPARAM timerId) {
    if (timerId != kRepaintTimer) return;
    IPixelRect dirty;
    if (!CollectDirtyRegion(&dirty)) return;
    RECT rect = {dirty.left, dirty.top, dirty.right, dirty.bottom};
    InvalidateRect(window, &rect, FALSE);
    UpdateWindow(window); // painted now, before the next tick
}

void IGraphicsWin::OnButtonDown(WPARAM wParam, LPARAM lParam) {
    SetFocus(window);
    SetCapture(window);
    HandleMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), MouseFlags(wParam));
}

void IGraphicsWin::OnButtonUp(WPARAM wParam, LPARAM lParam) {
    ReleaseCapture();
    HandleMouseUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), MouseFlags(wParam));
}

// Only drags: this editor has no hover behaviour.
void IGraphicsWin::OnMouseMove(WPARAM wParam, LPARAM lParam) {
    if (!(wParam & (MK_LBUTTON | MK_RBUTTON)) || GetCapture() != window) return;
    HandleMouseDrag(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), MouseFlags(wParam));
}

// The wheel reports screen coordinates; the window has no border, so its window rectangle
// is the editor's origin. Deltas below a notch give 0 notches and still reach the control.
void IGraphicsWin::OnWheel(WPARAM wParam, LPARAM lParam) {
    RECT place = {};
    GetWindowRect(window, &place);
    int notches = static_cast<short>(HIWORD(wParam)) / kWheelNotch;
    HandleMouseWheel(GET_X_LPARAM(lParam) - place.left, GET_Y_LPARAM(lParam) - place.top,
                     MouseFlags(wParam), notches);
}

LRESULT IGraphicsWin::OnKeyDown(WPARAM wParam, LPARAM lParam) {
    IKeyCode key = EditorKeyCode(wParam);
    if (key != KeyNone) {
        POINT pointer = {};
        GetCursorPos(&pointer);
        ScreenToClient(window, &pointer);
        if (HandleKeyDown(pointer.x, pointer.y, key)) return 0;
    }
    return ForwardKeyToHost(WM_KEYDOWN, wParam, lParam);
}

// The host's shortcuts keep working while the editor has the focus. A window that is its own
// root (made inside the desktop window) must not send the key to itself again. The host may
// close the editor from its key handler, so the handle is kept for the default processing.
LRESULT IGraphicsWin::ForwardKeyToHost(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND self = window;
    HWND root = GetAncestor(self, GA_ROOT);
    if (root && root != self) SendMessageA(root, message, wParam, lParam);
    return DefWindowProcA(self, message, wParam, lParam);
}
