// Loads a VST 2.4 module file and finds its entry points, as a host does.
#pragma once

#include <string>

class ModuleLoader {
public:
    explicit ModuleLoader(const std::string& path);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    bool Loaded() const { return handle != nullptr; }
    const std::string& Error() const { return error; }
    void* Symbol(const char* name) const; // null when missing
    void* NativeHandle() const { return handle; }

private:
    void* handle = nullptr;
    std::string error;
};
