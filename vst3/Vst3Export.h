// How the module marks the few functions hosts look up by name.
#pragma once

#if defined(_WIN32)
#define KOLVANE_VST3_EXPORT extern "C" __declspec(dllexport)
#else
#define KOLVANE_VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif
