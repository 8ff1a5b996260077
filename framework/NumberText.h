// Number texts that do not depend on the process locale (hosts may set a decimal-comma one).
#pragma once

#include <cstdint>

// v truncated toward zero, as a "%d" of a cast would give; saturates at the int32 range and
// gives 0 for NaN so that no value can make the conversion undefined.
int32_t TruncateToInt32(double v);

// "%d" of v truncated toward zero into out (size bytes, always terminated): 2.9 gives "2",
// -0.7 gives "0".
void FormatInteger(double v, char* out, int size);

// "%.*f" with a point as decimal separator into out (size bytes, always terminated; a longer
// text is cut like snprintf cuts): 8000 at 2 decimals gives "8000.00", -0.001 gives "-0.00".
void FormatFixed(double v, int decimals, char* out, int size);

// The longest leading decimal number of text: leading blanks skipped, then an optional sign,
// digits with an optional point, an optional exponent; the rest is ignored. 0 when the text
// starts with no number (or is null). A number beyond the double range gives an infinity of
// its sign, one too small to be represented gives zero.
double ParseLeadingNumber(const char* text);

// The leading decimal integer of text (leading blanks skipped, optional sign), saturated at the
// int32 range. *end (when given) is set past the number, or to text when there is none, in
// which case the result is 0.
int32_t ParseLeadingInt(const char* text, const char** end);
