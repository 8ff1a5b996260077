// Value mappings, texts and text entry of one automatable parameter.
#include "IParameter.h"

#include "FixedText.h"
#include "NumberText.h"
#include "Power.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int kMaxDisplayPrecision = 6;

// pow(x, shape); a linear shape (most parameters) skips the call: x to the power 1 is x exactly,
// NaN and signed zeros included. Program loads map every parameter, inside stateLock.
double ShapePower(double x, double shape) {
    return shape == 1.0 ? x : Power(x, shape);
}

int PrecisionFromStep(double step) {
    int precision = 0;
    double c = step;
    while (c != std::floor(c) && precision < kMaxDisplayPrecision) {
        c *= 10.0;
        ++precision;
    }
    return precision;
}
} // namespace

void IParameter::Define(ParamKind givenKind, const char* givenName, const char* givenLabel,
                        double givenDefault, double givenMinimum, double givenMaximum,
                        double givenStep, double givenShape) {
    if (kind == kKindUnset) kind = givenKind;
    CopyFixedText(name, kParamNameSize, givenName);
    CopyFixedText(label, kParamTextSize, givenLabel);
    minimum = givenMinimum;
    value = givenDefault;
    step = givenStep;
    defaultValue = givenDefault;
    maximum = std::max(givenMinimum + givenStep, givenMaximum);
    displayPrecision = PrecisionFromStep(givenStep);
    if (givenShape != 0.0) shape = givenShape;
}

void IParameter::AddDisplayText(int32_t textValue, const char* text) {
    // The table is fixed in size; this product uses two entries.
    if (displayTextCount >= kMaxDisplayTexts) return;
    IDisplayText& entry = displayTexts[displayTextCount++];
    entry.value = textValue;
    CopyFixedText(entry.text, kParamTextSize, text);
}

void IParameter::SetFromNormalized(double normalized) {
    // A host may send NaN or infinity, and a negative x to a fractional power gives NaN:
    // such a value would poison the engine, so it changes nothing.
    if (!std::isfinite(normalized)) return;
    const double v = FromNormalized(normalized);
    if (!std::isfinite(v)) return;
    value = v;
}

double IParameter::FromNormalized(double normalized) const {
    if (!std::isfinite(normalized)) return std::nan("");
    double v = minimum + (maximum - minimum) * ShapePower(normalized, shape);
    if (kind != kKindDouble) v = std::floor(v / step + 0.5) * step;
    return std::min(v, maximum);
}

double IParameter::NormalizedValue() const {
    return ToNormalized(value);
}

double IParameter::ToNormalized(double plain) const {
    double u = minimum > plain ? minimum : std::min(maximum, plain);
    return ShapePower((u - minimum) / (maximum - minimum), 1.0 / shape);
}

void IParameter::SetClamped(double plain) {
    value = Clamped(plain);
}

double IParameter::Clamped(double plain) const {
    // Chunks and host texts may carry NaN or infinity; they load as the default.
    if (!std::isfinite(plain)) plain = defaultValue;
    return minimum > plain ? minimum : std::min(maximum, plain);
}

double IParameter::ClampedToStep(double plain) const {
    double v = Clamped(plain);
    if (kind != kKindDouble) v = std::min(std::floor(v / step + 0.5) * step, maximum);
    return v;
}

const IDisplayText* IParameter::DisplayTextFor(int32_t v) const {
    for (int i = 0; i < displayTextCount; ++i) {
        if (displayTexts[i].value == v) return &displayTexts[i];
    }
    return nullptr;
}

void IParameter::FormatValue(double v, bool isNormalized, char* out, bool useDisplayTexts) const {
    if (!out) return;
    if (isNormalized) v = minimum + (maximum - minimum) * ShapePower(v, shape);
    if (useDisplayTexts && displayTextCount > 0) {
        const IDisplayText* entry = DisplayTextFor(TruncateToInt32(v));
        if (entry && entry->text[0] != '\0') {
            CopyFixedText(out, kParamTextSize, entry->text);
            return;
        }
    }
    if (displayPrecision == 0) {
        FormatInteger(v, out, kParamTextSize);
    } else {
        FormatFixed(v, displayPrecision, out, kParamTextSize);
    }
}

void IParameter::FormatForHost(double v, char* out) const {
    FormatValue(v, false, out, true);
}

const char* IParameter::HostLabel() const {
    if (displayTextCount > 0) {
        const IDisplayText* entry = DisplayTextFor(TruncateToInt32(value));
        if (entry && entry->text[0] != '\0') return "";
    }
    return label;
}

bool IParameter::LookupDisplayText(const char* text, int32_t* v) const {
    if (!text) return false;
    for (int i = 0; i < displayTextCount; ++i) {
        if (std::strcmp(displayTexts[i].text, text) == 0) {
            if (v) *v = displayTexts[i].value;
            return true;
        }
    }
    return false;
}

bool IParameter::ValueFromText(const char* text, double* plain) const {
    if (!plain) return false;
    if (displayTextCount > 0) {
        int32_t choice = 0;
        if (!LookupDisplayText(text, &choice)) return false;
        *plain = choice;
        return true;
    }
    double v = ParseLeadingNumber(text);
    // A number beyond the double range would reach the parameter as an infinity.
    *plain = std::isfinite(v) ? v : defaultValue;
    return true;
}
