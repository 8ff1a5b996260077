// FindResourceBytes over the module's "PNG" resources, compiled in from resources/img/kolvane.rc.
#include "ModuleHandle.h"
#include "ResourceBytes.h"

#include <windows.h>

bool FindResourceBytes(int id, const uint8_t** data, size_t* size) {
    if (!data || !size) return false;
    HMODULE module = static_cast<HMODULE>(ModuleHandle());
    // MAKEINTRESOURCEA keeps only the low 16 bits of the ID, so 65537 would look up resource 1.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "PNG");
    if (!found) return false;
    // Despite its type this is no global memory block: LockResource only yields a pointer into the
    // mapped module, so nothing is unlocked or freed.
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return false;
    *data = static_cast<const uint8_t*>(bytes);
    *size = SizeofResource(module, found);
    return true;
}
