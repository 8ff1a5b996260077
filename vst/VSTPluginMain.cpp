// The module's entry points: each call builds one instance under the process-wide creation lock.
#include "IPluginVST.h"
#include "PluginFactory.h"
#include "PluginInstance.h"
#include "VstAbi.h"

#include <new>

#if defined(_WIN32)
#define KOLVANE_EXPORT extern "C" __declspec(dllexport)
#else
#define KOLVANE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

KOLVANE_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback host) {
    LockGuard hold(CreationLock());
    try {
        IPluginVST* plugin = CreatePlugin(host);
        return plugin->Effect();
    } catch (...) {
        // Out of memory: hosts treat a null effect as a failed load.
        return nullptr;
    }
}

#if !defined(_WIN32)
// Older hosts look for `main`. C++ cannot declare a function of that name with this
// signature, so the symbol gets its name from the assembler; on Windows the .def file does it.
KOLVANE_EXPORT AEffect* VSTPluginMainLegacy(audioMasterCallback host) __asm__("main");
AEffect* VSTPluginMainLegacy(audioMasterCallback host) {
    return VSTPluginMain(host);
}
#endif
