// The X side of the window tests: the host's top-level windows and real input through XTEST.
#pragma once

#include <X11/Xlib.h>
#include <cstdint>
#include <functional>
#include <vector>

// Polls `condition` every few milliseconds until it holds or `milliseconds` have passed.
bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 3000);
// The threads of this process, counted in /proc/self/task.
int ThreadCount();
// The file descriptors this process has open, counted in /proc/self/fd.
int OpenDescriptors();

// The test's own connection; Usable() is false without a server or without XTEST.
class XTestSession {
public:
    XTestSession();
    ~XTestSession();
    XTestSession(const XTestSession&) = delete;
    XTestSession& operator=(const XTestSession&) = delete;

    bool Usable() const { return display != nullptr && hasXTest; }
    Display* Connection() const { return display; }

    // Real pointer and key input, as a person gives it; positions are inside `window`.
    void MoveTo(Window window, int x, int y);
    void Button(unsigned int button, bool press);
    void Click(unsigned int button);
    // Presses at the start, moves in `steps` equal moves to the end, and releases there.
    void Drag(Window window, int fromX, int fromY, int toX, int toY, unsigned int button,
              int steps = 8);
    void Key(unsigned int keycode, bool press);

private:
    Display* display = nullptr;
    bool hasXTest = false;
};

// A top-level window as a host makes one for a plug-in editor, mapped on creation.
class HostWindow {
public:
    // With a visual, the window is made at that visual and depth instead of the parent's.
    HostWindow(Display* display, int x, int y, int width, int height, Visual* visual = nullptr,
               int depth = 0);
    ~HostWindow(); // destroys the window unless DestroyNow already did
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    Window Id() const { return window; }
    void* Handle() const; // the XID as effEditOpen's pointer argument
    std::vector<Window> Children() const;
    // The one child the editor made once it is viewable; 0 when none is within the wait.
    Window WaitForEditor() const;
    void DestroyNow();

    // Keys sent to this window: select them first, then wait for one with `keycode`.
    void SelectKeys();
    bool WaitForSentKey(int type, unsigned int keycode);

private:
    Display* display;
    Window window;
    Colormap colormap = 0;
};

// A window's pixels as 0xRRGGBB, row after row, read through its visual's colour masks; a
// channel of fewer than 8 bits fills the top bits. Empty when the window cannot be read.
struct Screenshot {
    std::vector<uint32_t> colours;
    uint32_t significant = 0; // the colour bits the visual keeps, e.g. 0xf8fcf8 for 16 bits
};
Screenshot TakeScreenshot(Display* display, Window window, int width, int height);
