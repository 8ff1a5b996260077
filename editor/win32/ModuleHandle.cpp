// The module's entry point on Windows, which keeps the module handle for loading resources.
#include "ModuleHandle.h"

#include <windows.h>

namespace {
HINSTANCE moduleHandle = nullptr;
} // namespace

// Stored on every notification, so the handle is there whichever call comes first.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
    moduleHandle = instance;
    return TRUE;
}

void* ModuleHandle() {
    return moduleHandle;
}
