// Mouse flags, key codes and double clicks from X events.
#include "X11Input.h"

#include <X11/keysym.h>
#include <cstdint>
#include <cstdlib>

namespace {

// Turns X button states, key symbols and press times into the editor's own flags, codes and double
// clicks. The free functions keep no state: the word StateAfterButton returns can go to
// MouseFlagsOf for the flags as they stand after the event. ClickTracker alone remembers,
// comparing each press with the one before.
unsigned int ButtonMask(unsigned int button) {
    switch (button) {
    case Button1:
        return Button1Mask;
    case Button2:
        return Button2Mask;
    case Button3:
        return Button3Mask;
    default:
        return 0;
    }
}

} // namespace

IMouseFlags MouseFlagsOf(unsigned int state) {
    IMouseFlags flags;
    flags.left = (state & Button1Mask) != 0;
    flags.right = (state & Button3Mask) != 0;
    flags.shift = (state & ShiftMask) != 0;
    flags.control = (state & ControlMask) != 0;
    flags.alt = (state & Mod1Mask) != 0;
    return flags;
}

unsigned int StateAfterButton(unsigned int state, unsigned int button, bool pressed) {
    unsigned int mask = ButtonMask(button);
    // A button outside 1 to 3 has mask 0, so it leaves the state as it was.
    return pressed ? state | mask : state & ~mask;
}

IKeyCode EditorKeyCode(KeySym symbol) {
    switch (symbol) {
    case XK_space:
        return KeySpace;
    case XK_Up:
        return KeyUp;
    case XK_Down:
        return KeyDown;
    case XK_Left:
        return KeyLeft;
    case XK_Right:
        return KeyRight;
    default:
        break;
    }
    if (symbol >= XK_0 && symbol <= XK_9) return DigitKey(static_cast<int>(symbol - XK_0));
    if (symbol >= XK_a && symbol <= XK_z) return LetterKey(static_cast<int>(symbol - XK_a));
    // Both cases share a code, so Shift or Caps Lock changes nothing: XK_A and XK_a give
    // LetterKey(0).
    if (symbol >= XK_A && symbol <= XK_Z) return LetterKey(static_cast<int>(symbol - XK_A));
    return KeyNone;
}

bool ClickTracker::Press(unsigned int button, Time time, int x, int y) {
    // Server time is 32 bits of milliseconds and wraps; the difference survives the wrap.
    uint32_t elapsed = static_cast<uint32_t>(time) - static_cast<uint32_t>(lastTime);
    bool isDouble = armed && button == lastButton && elapsed <= kDoubleClickMilliseconds &&
                    std::abs(x - lastX) <= kDoubleClickDistance &&
                    std::abs(y - lastY) <= kDoubleClickDistance;
    // Presses at 0, 100 and 200 ms on one spot give false, true, false; the third arms the tracker
    // again.
    armed = !isDouble;
    lastButton = button;
    lastTime = time;
    lastX = x;
    lastY = y;
    return isDouble;
}
