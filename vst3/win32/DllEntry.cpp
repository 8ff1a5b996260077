// The calls Windows hosts may make after LoadLibrary and before FreeLibrary.
#include "Vst3Export.h"
#include "Vst3Types.h"

#include <atomic>

namespace {
// A host may enter more than once: nothing is set up per entry, the count keeps pairs honest.
std::atomic<int> entries{0};
} // namespace

KOLVANE_VST3_EXPORT bool VST3_API InitDll() {
    ++entries;
    return true;
}

KOLVANE_VST3_EXPORT bool VST3_API ExitDll() {
    return --entries >= 0;
}
