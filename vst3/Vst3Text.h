// Texts between our UTF-8 and the UTF-16 of VST 3 records.
#pragma once

#include "Vst3Types.h"

#include <cstddef>

// Copies `text` into `out` (room for `units` UTF-16 units), always terminated; a character that
// does not fit is dropped whole.
void CopyToUtf16(const char* text, vst3::char16* out, size_t units);
// Copies a terminated UTF-16 text into `out` (room for `bytes`), always terminated.
void CopyFromUtf16(const vst3::char16* text, char* out, size_t bytes);
