// ModuleLoader over dlopen on Linux and LoadLibrary on Windows.
#include "ModuleLoader.h"

#if defined(_WIN32)
#include <windows.h>

ModuleLoader::ModuleLoader(const std::string& path) {
    handle = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
    if (!handle) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
}

ModuleLoader::~ModuleLoader() {
    if (handle) FreeLibrary(static_cast<HMODULE>(handle));
}

void* ModuleLoader::Symbol(const char* name) const {
    if (!handle) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
#else
#include <dlfcn.h>

ModuleLoader::ModuleLoader(const std::string& path) {
    // RTLD_NOW resolves the module's symbols during the load, so an unresolved function fails here
    // with a message in error, not at its first call.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) error = dlerror();
}

ModuleLoader::~ModuleLoader() {
    if (handle) dlclose(handle);
}

void* ModuleLoader::Symbol(const char* name) const {
    // On Linux a null handle means RTLD_DEFAULT, so without this test dlsym would search the whole
    // process and could return another library's symbol.
    return handle ? dlsym(handle, name) : nullptr;
}
#endif
