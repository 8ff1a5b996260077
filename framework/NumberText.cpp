// Locale-independent formatting and scanning of the numbers hosts show and type.
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace {
// Converts between numbers and text with to_chars and from_chars, which ignore the locale. The
// formatters build the text in a local buffer and hand it to CopyCut, which fits it into the
// caller's. The parsers walk over blanks, sign and digits by hand to find where the number ends,
// then convert just that part. Input texts have to be null-terminated, since the scanning helpers
// stop only at a character that does not match.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p))
        ++p;
    return p;
}

const char* SkipDigits(const char* p) {
    while (IsDigit(*p))
        ++p;
    return p;
}

// Copies a formatted text into out, cut to size - 1 bytes like snprintf.
void CopyCut(const char* text, int length, char* out, int size) {
    if (!out || size < 1) return;
    if (length > size - 1) length = size - 1;
    std::memcpy(out, text, static_cast<size_t>(length));
    out[length] = '\0';
}

// Power of ten of the first non-zero digit in [begin, end), whose integer digits end at point,
// plus the written exponent: tells an overflow from an underflow when neither fits a double.
long DecimalExponent(const char* begin, const char* point, const char* end, long exponent) {
    // In "0.001e400" the 1 stands three places after the point, so the result is -3 + 400 = 397,
    // an overflow; "1e-400" gives -400, an underflow.
    for (const char* p = begin; p < end; ++p) {
        if (*p == '.' || *p == '0') continue;
        long position =
            p < point ? static_cast<long>(point - p) - 1 : -static_cast<long>(p - point);
        return position + exponent;
    }
    return 0;
}

long ReadExponent(const char* p) {
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    long exponent = 0;
    for (; IsDigit(*p); ++p) {
        // Further digits are dropped once the value reaches a million, so it stays below ten
        // million and fits a 32-bit long.
        if (exponent < 1000000) exponent = exponent * 10 + (*p - '0');
    }
    return negative ? -exponent : exponent;
}
} // namespace

int32_t TruncateToInt32(double v) {
    // NaN fails both comparisons below, so it has to be caught before the cast.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

void FormatInteger(double v, char* out, int size) {
    // The longest text, "-2147483648", takes 11 characters.
    char text[16];
    std::to_chars_result result = std::to_chars(text, text + sizeof text, TruncateToInt32(v));
    CopyCut(text, static_cast<int>(result.ptr - text), out, size);
}

void FormatFixed(double v, int decimals, char* out, int size) {
    // Room for the widest fixed text of a double: 309 digits, sign, point and the decimals.
    char text[400];
    if (decimals < 0) decimals = 0;
    if (decimals > 20) decimals = 20;
    std::to_chars_result result =
        std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    int length = result.ec == std::errc() ? static_cast<int>(result.ptr - text) : 0;
    CopyCut(text, length, out, size);
}

double ParseLeadingNumber(const char* text) {
    if (!text) return 0.0;
    const char* p = SkipBlanks(text);
    bool negative = *p == '-';
    // The sign is consumed here because from_chars accepts no leading plus.
    if (*p == '+' || *p == '-') ++p;
    const char* begin = p;
    const char* point = SkipDigits(p);
    const char* end = point;
    long digitCount = static_cast<long>(point - begin);
    if (*point == '.') {
        end = SkipDigits(point + 1);
        digitCount += static_cast<long>(end - point - 1);
    }
    // Rejects a lone sign or point, and also words such as "inf", which from_chars would accept.
    if (digitCount == 0) return 0.0;
    const char* mantissaEnd = end;
    long exponent = 0;
    if (*end == 'e' || *end == 'E') {
        const char* q = end + 1;
        if (*q == '+' || *q == '-') ++q;
        // An exponent counts only if it has a digit: "2e" and "2e+" both give 2.
        if (IsDigit(*q)) {
            exponent = ReadExponent(end + 1);
            end = SkipDigits(q);
        }
    }
    double value = 0.0;
    std::from_chars_result result = std::from_chars(begin, end, value);
    // from_chars leaves value unchanged when out of range, so the choice between infinity and zero
    // is made here.
    if (result.ec == std::errc::result_out_of_range) {
        bool overflow = DecimalExponent(begin, point, mantissaEnd, exponent) > 0;
        value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

int32_t ParseLeadingInt(const char* text, const char** end) {
    if (end) *end = text;
    if (!text) return 0;
    const char* p = SkipBlanks(text);
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p)) return 0;
    int64_t value = 0;
    for (; IsDigit(*p); ++p) {
        // Stops accumulating past 2147483648 but keeps consuming digits, so *end still lands after
        // the whole number. The limit is one above the int32 maximum so that "-2147483648" comes
        // out exactly.
        if (value <= 2147483648LL) value = value * 10 + (*p - '0');
    }
    if (end) *end = p;
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
