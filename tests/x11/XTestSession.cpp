// Host windows, XTEST input and screenshots for the window tests.
#include "XTestSession.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <chrono>
#include <dirent.h>
#include <thread>

// The condition is tested before the deadline, so it runs at least once and one that already holds
// returns without sleeping. The deadline is not checked while the condition runs, so a slow one
// can overrun it.
bool WaitUntil(const std::function<bool()>& condition, int milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

namespace {
// The entries of a folder, "." and ".." aside; -1 when it cannot be read.
int EntriesIn(const char* folder) {
    DIR* listing = opendir(folder);
    if (!listing) return -1;
    int count = 0;
    // Skipping each name with a leading dot is enough here: the entries of both /proc folders are
    // numbers.
    while (dirent* entry = readdir(listing))
        if (entry->d_name[0] != '.') ++count;
    closedir(listing);
    return count;
}
} // namespace

int ThreadCount() {
    return EntriesIn("/proc/self/task");
}

int OpenDescriptors() {
    return EntriesIn("/proc/self/fd") - 1; // the listing's own
}

XTestSession::XTestSession() {
    display = XOpenDisplay(nullptr);
    // Without a server hasXTest stays false and the extension is never queried, as that needs a
    // connection.
    if (!display) return;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    hasXTest = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
}

XTestSession::~XTestSession() {
    if (display) XCloseDisplay(display);
}

// XTEST moves the pointer in root coordinates, so the position inside the window is translated
// first. This follows the window wherever it has been placed.
void XTestSession::MoveTo(Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    // Screen -1 stands for the one the pointer is already on.
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    // Returns once the server has processed the motion; the client that receives the event may
    // still have to handle it, so tests wait for its effect.
    XSync(display, False);
}

void XTestSession::Button(unsigned int button, bool press) {
    XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime);
    XSync(display, False);
}

void XTestSession::Click(unsigned int button) {
    Button(button, true);
    Button(button, false);
}

void XTestSession::Drag(Window window, int fromX, int fromY, int toX, int toY, unsigned int button,
                        int steps) {
    MoveTo(window, fromX, fromY);
    Button(button, true);
    // Multiplying before dividing makes the last step land exactly on the end. From 10 to 30 in 8
    // steps, x goes 12, 15, 17, 20 and so on up to 30.
    for (int step = 1; step <= steps; ++step)
        MoveTo(window, fromX + (toX - fromX) * step / steps, fromY + (toY - fromY) * step / steps);
    Button(button, false);
}

void XTestSession::Key(unsigned int keycode, bool press) {
    XTestFakeKeyEvent(display, keycode, press ? True : False, CurrentTime);
    XSync(display, False);
}

HostWindow::HostWindow(Display* connection, int x, int y, int width, int height, Visual* visual,
                       int depth)
    : display(connection) {
    Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes = {};
    attributes.event_mask = StructureNotifyMask;
    unsigned long fields = CWBackPixel | CWEventMask;
    // A window whose depth differs from its parent's needs its own colormap and border pixel, or
    // the server refuses it with BadMatch. Background and border pixels stay 0 from the zeroed
    // attributes.
    if (visual) {
        colormap = XCreateColormap(display, root, visual, AllocNone);
        attributes.colormap = colormap;
        fields |= CWColormap | CWBorderPixel;
    } else {
        attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    }
    window = XCreateWindow(display, root, x, y, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), 0, visual ? depth : CopyFromParent,
                           InputOutput, visual ? visual : CopyFromParent, fields, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    // XSync only shows that the map request was processed. A window manager may map the window
    // later, so this polls until it is viewable.
    WaitUntil([this] {
        XWindowAttributes state = {};
        return XGetWindowAttributes(display, window, &state) && state.map_state == IsViewable;
    });
}

HostWindow::~HostWindow() {
    DestroyNow();
}

// Can be called again, as the destructor does: the cleared id makes later calls return at once.
// Destroying the window also destroys the editor window inside it.
void HostWindow::DestroyNow() {
    if (!window) return;
    XDestroyWindow(display, window);
    if (colormap) XFreeColormap(display, colormap);
    XSync(display, False);
    window = 0;
    colormap = 0;
}

// The XID travels as a number in the pointer's bits; it is not an address to dereference.
void* HostWindow::Handle() const {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

std::vector<Window> HostWindow::Children() const {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return result;
    // Copied before XFree, since Xlib allocated the list.
    result.assign(children, children + count);
    if (children) XFree(children);
    return result;
}

Window HostWindow::WaitForEditor() const {
    Window editor = 0;
    WaitUntil([&] {
        std::vector<Window> children = Children();
        // Any other number of children counts as not ready yet, so a leftover window beside a new
        // one keeps the wait going.
        if (children.size() != 1) return false;
        XWindowAttributes state = {};
        if (!XGetWindowAttributes(display, children[0], &state)) return false;
        // Reset to 0 while the child is not viewable, so a timeout never returns a window that is
        // not shown. Viewable also requires the host window itself to be mapped.
        editor = state.map_state == IsViewable ? children[0] : 0;
        return editor != 0;
    });
    return editor;
}

void HostWindow::SelectKeys() {
    // XSelectInput replaces this connection's whole mask for the window, so the constructor's
    // StructureNotifyMask is repeated.
    XSelectInput(display, window, StructureNotifyMask | KeyPressMask | KeyReleaseMask);
    XSync(display, False);
}

bool HostWindow::WaitForSentKey(int type, unsigned int keycode) {
    return WaitUntil([&] {
        XEvent event;
        // Takes events of this type off the queue until one matches. Those with another keycode
        // are lost to later calls, so wait for keys in the order they are sent; events of other
        // types stay queued. The send_event flag is set only for events sent by a client, which
        // leaves out real key input.
        while (XCheckTypedWindowEvent(display, window, type, &event))
            if (event.xkey.send_event && event.xkey.keycode == keycode) return true;
        return false;
    });
}

namespace {

// Where one colour sits in a pixel, worked out from the visual's mask. A 16-bit visual's green
// mask 0x07e0 gives shift 5 and bits 6.
struct Channel {
    unsigned long mask;
    int shift = 0;
    int bits = 0;

    explicit Channel(unsigned long visualMask) : mask(visualMask) {
        // The test for m ends the loop on a zero mask, which would otherwise shift forever.
        for (unsigned long m = mask; m && !(m & 1); m >>= 1)
            ++shift;
        for (unsigned long m = mask >> shift; m & 1; m >>= 1)
            ++bits;
    }
    uint32_t EightBits(unsigned long pixel) const {
        uint32_t value = static_cast<uint32_t>((pixel & mask) >> shift);
        // Wider channels lose their low bits and narrower ones are filled with zeros below: full
        // 5-bit red 0x1f becomes 0xf8, not 0xff. Differences therefore needs Kept to ignore the
        // low bits.
        return bits >= 8 ? value >> (bits - 8) : value << (8 - bits);
    }
    // The bits of EightBits that carry information: 5 bits keep 0xf8, 6 keep 0xfc.
    uint32_t Kept() const { return bits >= 8 ? 0xffu : (0xffu << (8 - bits)) & 0xffu; }
};

} // namespace

Screenshot TakeScreenshot(Display* display, Window window, int width, int height) {
    Screenshot shot;
    XWindowAttributes attributes = {};
    if (!XGetWindowAttributes(display, window, &attributes)) return shot;
    // The masks come from the window's own visual, which may differ from the screen's default.
    // Alpha bits lie outside all three, so they never reach the colours.
    const Channel red(attributes.visual->red_mask), green(attributes.visual->green_mask),
        blue(attributes.visual->blue_mask);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned int>(width),
                              static_cast<unsigned int>(height), AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.significant = red.Kept() << 16 | green.Kept() << 8 | blue.Kept();
    shot.colours.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // XGetPixel hides the image's byte order and pixel size, so the masks apply to its
            // result directly.
            unsigned long pixel = XGetPixel(image, x, y);
            shot.colours.push_back(red.EightBits(pixel) << 16 | green.EightBits(pixel) << 8 |
                                   blue.EightBits(pixel));
        }
    }
    XDestroyImage(image);
    return shot;
}
