// Pixel checks of the painted surface against the images the controls draw.
#pragma once

#include "IGraphicsTypes.h"
#include "ImageBitmap.h"

#include <gtest/gtest.h>

// Succeeds when every pixel of `rect` on `surface` is frame `frame` of `strip` composed
// source-over with `weight` onto the opaque background image, within one unit per channel.
testing::AssertionResult ShowsFrame(const ImageBitmap& surface, const ImageBitmap& background,
                                    const IFilmstrip& strip, int frame, const IPixelRect& rect,
                                    float weight);
