// Small value types of the editor: rectangles, image strips, composition modes, mouse flags, keys.
#pragma once

class ImageBitmap;

// Editor pixels, origin top-left, y down; right and bottom exclusive. All four zero is empty.
struct IPixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const {
        return !Empty() && left <= x && x < right && top <= y && y < bottom;
    }
    bool Overlaps(const IPixelRect& other) const;
    IPixelRect Intersect(const IPixelRect& other) const; // empty when they do not overlap
    IPixelRect Union(const IPixelRect& other) const;     // the dirty-region rule
};

// A loaded image seen as a strip of equal frames, stacked vertically unless framesHorizontal.
struct IFilmstrip {
    ImageBitmap* bitmap = nullptr; // not owned; lives in the process-wide image cache
    int width = 0;
    int height = 0;
    int frameCount = 1;
    bool framesHorizontal = false;

    // One frame's size: the image with its stacked dimension divided by the frame count.
    int FrameWidth() const;
    int FrameHeight() const;
    // The frame shown at normalised `value`: the nearest one, halves rounded up, kept in range.
    int FrameFor(double value) const;
    // Top-left corner of frame `frame` inside the image.
    void FrameOrigin(int frame, int* srcX, int* srcY) const;
};

enum IBlendMethod { BlendOver = 0, BlendCopy = 1 };

// The direction in which knobs turn and faders travel.
enum IOrientation { OrientVertical = 0, OrientHorizontal = 1 };

struct IBlend {
    int method = BlendOver;
    float weight = 1.0f;
};

struct IMouseFlags {
    bool left = false;
    bool right = false;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// The editor's key codes, the same on every window system: the keys a window offers the
// editor before passing them on to the host. Digits and letters run on from their first code,
// past the last enumerator, so the type is a whole int.
enum IKeyCode : int {
    KeyNone = -1, // a key the editor is never offered
    KeySpace = 0,
    KeyUp = 1,
    KeyDown = 2,
    KeyLeft = 3,
    KeyRight = 4,
    KeyDigit0 = 5,   // to KeyDigit0 + 9 for "9"
    KeyLetterA = 15, // to KeyLetterA + 25 for "Z", whatever the case
};

inline IKeyCode DigitKey(int digit) {
    return static_cast<IKeyCode>(KeyDigit0 + digit);
}
inline IKeyCode LetterKey(int letter) { // 0 for "A"
    return static_cast<IKeyCode>(KeyLetterA + letter);
}
