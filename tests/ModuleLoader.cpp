// ModuleLoader over LoadLibraryA on Windows and dlopen elsewhere: the only platform split of
// the module tests.
#include "ModuleLoader.h"

#ifdef _WIN32
#include <windows.h>

// Ties a module's load to an object's lifetime: the constructor opens it and the destructor
// releases it, so use addresses from Symbol only while the loader exists. A failed load leaves the
// handle null, and Symbol then returns null.
ModuleLoader::ModuleLoader(const char* path) : handle(LoadLibraryA(path)) {
    if (handle == nullptr)
        error = "LoadLibraryA failed with error " + std::to_string(GetLastError());
}

ModuleLoader::~ModuleLoader() {
    if (handle != nullptr) FreeLibrary(static_cast<HMODULE>(handle));
}

void* ModuleLoader::Symbol(const char* name) const {
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

#else
#include <dlfcn.h>

// RTLD_NOW resolves undefined symbols during the load, so a missing one shows up here and not at a
// later call.
ModuleLoader::ModuleLoader(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle == nullptr) error = dlerror();
}

ModuleLoader::~ModuleLoader() {
    if (handle != nullptr) dlclose(handle);
}

void* ModuleLoader::Symbol(const char* name) const {
    return handle == nullptr ? nullptr : dlsym(handle, name);
}
#endif
