// One automatable parameter: plain value, range, step, normalised mapping shape and texts.
#pragma once

#include <cstdint>

enum ParamKind : int32_t {
    kKindUnset = 0,
    kKindBool = 1,
    kKindInt = 2,
    kKindEnum = 3,
    kKindDouble = 4,
};

constexpr int kParamTextSize = 32; // labels, display texts and formatted values
constexpr int kParamNameSize = 64; // names are kept whole; hosts are given at most 31 chars
constexpr int kMaxDisplayTexts = 8;

struct IDisplayText {
    int32_t value = 0;
    char text[kParamTextSize] = {};
};

// No lock of its own: every caller holds the plug-in's stateLock, and every caller that
// changes a value runs the plug-in's ParamChanged afterwards.
class IParameter {
public:
    void Define(ParamKind kind, const char* name, const char* label, double defaultValue,
                double minimum, double maximum, double step, double shape);
    void AddDisplayText(int32_t value, const char* text);

    void SetFromNormalized(double normalized);
    // The plain value SetFromNormalized would store for `normalized`; reads only the range, so
    // a host's mapping query needs no lock. NaN for a value that is not finite.
    double FromNormalized(double normalized) const;
    double NormalizedValue() const; // ToNormalized of the current value
    // The normalised position of a plain value: clamped into the range, then through the shape.
    double ToNormalized(double plain) const;
    void SetClamped(double plain);
    // The value SetClamped would store for `plain`; reads only the range, fixed after Define.
    double Clamped(double plain) const;
    // Clamped, and for the stepped kinds on the nearest step, as a normalised value lands.
    double ClampedToStep(double plain) const;

    // Writes at most kParamTextSize bytes, always terminated.
    void FormatValue(double v, bool isNormalized, char* out, bool useDisplayTexts) const;
    // What a host shows for value v: a display text where there is one, else the number.
    void FormatForHost(double v, char* out) const;
    const char* HostLabel() const;
    bool LookupDisplayText(const char* text, int32_t* value) const;
    bool ValueFromText(const char* text, double* plain) const;
    bool UsesIntegerSteps() const { return kind != kKindDouble; }

    ParamKind Kind() const { return kind; }
    double Value() const { return value; }
    double Minimum() const { return minimum; }
    double Maximum() const { return maximum; }
    double Step() const { return step; }
    double Shape() const { return shape; }
    double DefaultValue() const { return defaultValue; }
    int32_t DisplayPrecision() const { return displayPrecision; }
    const char* Name() const { return name; }
    const char* Label() const { return label; }
    int DisplayTextCount() const { return displayTextCount; }

private:
    const IDisplayText* DisplayTextFor(int32_t value) const;

    ParamKind kind = kKindUnset;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 1.0;
    double step = 1.0;
    double shape = 1.0;
    double defaultValue = 0.0;
    int32_t displayPrecision = 0;
    char name[kParamNameSize] = {};
    char label[kParamTextSize] = {};
    IDisplayText displayTexts[kMaxDisplayTexts];
    int displayTextCount = 0;
};
