// Loads a plug-in module the way a host does and looks up its exported functions.
#pragma once

#include <string>

class ModuleLoader {
public:
    explicit ModuleLoader(const char* path); // loads the module; see Loaded and Error
    ~ModuleLoader();                         // unloads it
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    bool Loaded() const { return handle != nullptr; }
    // The address of the exported function `name`, or null when the module exports none.
    void* Symbol(const char* name) const;
    // The system's handle of the module: an HMODULE on Windows, a dlopen handle elsewhere.
    void* Handle() const { return handle; }
    // Why loading failed, in the system's words; empty after a successful load.
    const std::string& Error() const { return error; }

private:
    void* handle = nullptr;
    std::string error;
};
