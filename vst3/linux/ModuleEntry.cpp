// The calls Linux hosts make right after loading the module and before unloading it.
#include "Vst3Export.h"

#include <atomic>

namespace {
// A host may enter more than once: nothing is set up per entry, the count keeps pairs honest.
std::atomic<int> entries{0};
} // namespace

KOLVANE_VST3_EXPORT bool ModuleEntry(void*) {
    ++entries;
    return true;
}

KOLVANE_VST3_EXPORT bool ModuleExit() {
    return --entries >= 0;
}
