// Opens and closes a region of a file compiled for a vector instruction set, after every header
// whose ordinary inline functions the whole program shares.
//
// A function with vague linkage (an ordinary inline function, a template instantiation outside
// an unnamed namespace) keeps one copy for the whole program, and a copy compiled for vector
// instructions could be the one code on a processor without them runs. So the headers that
// define such functions are included here, before any region opens; the kernel's own headers,
// templates in an unnamed namespace, are included inside it (VectorLanes.h).
#pragma once

#include "EngineMath.h"
#include "Envelope.h"
#include "Filter.h"
#include "Oscillator.h"
#include "Voice.h"
#include "VoiceLanes.h"

#include <immintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

// A pragma's argument cannot come from a variable or a template: only a macro can spell the
// instruction set into it. KOLVANE_VECTOR_REGION("avx2") opens a region, KOLVANE_END_VECTOR_REGION
// closes it.
#define KOLVANE_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define KOLVANE_VECTOR_REGION(isa)                                                                 \
    KOLVANE_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define KOLVANE_END_VECTOR_REGION KOLVANE_PRAGMA(clang attribute pop)
#else
#define KOLVANE_VECTOR_REGION(isa) KOLVANE_PRAGMA(GCC push_options) KOLVANE_PRAGMA(GCC target(isa))
#define KOLVANE_END_VECTOR_REGION KOLVANE_PRAGMA(GCC pop_options)
#endif
