// Runs a scope in the plug-in's own floating-point mode and gives the caller's mode back after.
#pragma once

#if !defined(__GNUC__) || !(defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__)))
#error "the plug-in's floating-point mode is defined for x86 with SSE2, built with GCC or Clang"
#endif

#include <xmmintrin.h>

// The SSE mode every call from the host runs in, whatever its thread had set: round to nearest,
// every exception masked, and results and inputs below the smallest normal double (2.2e-308)
// taken as 0 (flush-to-zero, denormals-are-zero), so that decaying states never crawl through
// the slow subnormal range and the samples cannot depend on the host's choice.
inline constexpr unsigned int kPluginSseMode = 0x9FC0; // MXCSR: FTZ | all masks | DAZ

// Our arithmetic is SSE2, but the Windows C library's pow and exp run on the x87 unit, whose
// precision the host's thread sets (53 bits by default on Windows): they run at 64 bits, round
// to nearest, every exception masked.
inline constexpr unsigned short kPluginX87Mode = 0x037F;

class FloatModeScope {
public:
    FloatModeScope() : callerSse(_mm_getcsr()) {
        __asm__ volatile("fnstcw %0" : "=m"(callerX87));
        _mm_setcsr(kPluginSseMode);
        SetX87(kPluginX87Mode);
    }
    ~FloatModeScope() {
        SetX87(callerX87);
        _mm_setcsr(callerSse);
    }
    FloatModeScope(const FloatModeScope&) = delete;
    FloatModeScope& operator=(const FloatModeScope&) = delete;

private:
    static void SetX87(unsigned short mode) { __asm__ volatile("fldcw %0" : : "m"(mode)); }

    unsigned int callerSse;
    unsigned short callerX87 = 0;
};
