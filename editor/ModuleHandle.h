// The handle of the loaded plug-in module, kept when the operating system loads it.
#pragma once

// The module's HMODULE on Windows, stored by DllMain; resource lookups search this module.
void* ModuleHandle();
