// Rectangle arithmetic and frame choice of the editor's value types.
#include "IGraphicsTypes.h"

#include <algorithm>

bool IPixelRect::Overlaps(const IPixelRect& other) const {
    if (Empty() || other.Empty()) return false;
    return std::max(left, other.left) < std::min(right, other.right) &&
           std::max(top, other.top) < std::min(bottom, other.bottom);
}

IPixelRect IPixelRect::Intersect(const IPixelRect& other) const {
    if (!Overlaps(other)) return IPixelRect{};
    return IPixelRect{std::max(left, other.left), std::max(top, other.top),
                      std::min(right, other.right), std::min(bottom, other.bottom)};
}

// An empty side contributes nothing, so a dirty region can start from the empty rectangle.
IPixelRect IPixelRect::Union(const IPixelRect& other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    return IPixelRect{std::min(left, other.left), std::min(top, other.top),
                      std::max(right, other.right), std::max(bottom, other.bottom)};
}

int IFilmstrip::FrameWidth() const {
    return framesHorizontal ? width / frameCount : width;
}

int IFilmstrip::FrameHeight() const {
    return framesHorizontal ? height : height / frameCount;
}

int IFilmstrip::FrameFor(double value) const {
    if (frameCount <= 1) return 0;
    // Limited before truncating, so a host's out-of-range or NaN value picks an end frame.
    double frame = (frameCount - 1) * value + 0.5;
    if (!(frame > 0.0)) return 0;
    return static_cast<int>(std::min(frame, static_cast<double>(frameCount - 1)));
}

void IFilmstrip::FrameOrigin(int frame, int* srcX, int* srcY) const {
    *srcX = 0;
    *srcY = 0;
    if (frame == 0) return;
    int extent = framesHorizontal ? width : height;
    int offset = static_cast<int>(static_cast<double>(extent) * frame / frameCount + 0.5);
    (framesHorizontal ? *srcX : *srcY) = offset;
}
