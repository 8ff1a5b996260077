// Copy and weighted source-over composition of pixel rectangles between two images.
#pragma once

#include "ImageBitmap.h"

// Both blits take the width x height rectangle at (srcX, srcY) of `src` to (dstX, dstY) of
// `dst`, clipped to both images; pixels that fall outside either image are skipped.

// Replaces all four channels of each destination pixel.
void BlitCopy(ImageBitmap& dst, int dstX, int dstY, const ImageBitmap& src, int srcX, int srcY,
              int width, int height);

// Source-over with the source opacity a scaled by `weight` (clamped to 0..1): a pixel with
// a * weight = 0 is left alone; otherwise each colour channel becomes
// src + (dst - src) * (1 - a * weight / 255), rounded to nearest, and the opacity becomes
// min(255, dst opacity + a * weight rounded to nearest). Each result lies within half a unit
// of the exact value plus 1/256 of a unit for the fixed-point source fraction.
void BlitOver(ImageBitmap& dst, int dstX, int dstY, const ImageBitmap& src, int srcX, int srcY,
              int width, int height, float weight);
