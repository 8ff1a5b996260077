// Translating X pointer and key events into the editor's mouse flags, key codes and clicks.
#pragma once

#include "IGraphicsTypes.h"

#include <X11/Xlib.h>

// The buttons and modifiers of an X state word. X reports the state from before the event,
// while the editor expects it as the press or release leaves it, as Win32 reports it.
IMouseFlags MouseFlagsOf(unsigned int state);
unsigned int StateAfterButton(unsigned int state, unsigned int button, bool pressed);

// The editor's code for a key; KeyNone for every other key, which goes to the host untouched.
IKeyCode EditorKeyCode(KeySym symbol);

// Tells a double click from two clicks as Win32 does for a window of CS_DBLCLKS: the same
// button pressed again within the double-click time and a few pixels of the first press.
// The press completing a double click never begins another one.
class ClickTracker {
public:
    static constexpr unsigned long kDoubleClickMilliseconds = 400;
    static constexpr int kDoubleClickDistance = 2; // pixels either way

    // Records a press of `button` at server time `time`; true when it makes a double click.
    bool Press(unsigned int button, Time time, int x, int y);
    void Reset() { armed = false; }

private:
    bool armed = false; // the last press may be the first half of a double click
    unsigned int lastButton = 0;
    Time lastTime = 0;
    int lastX = 0;
    int lastY = 0;
};
