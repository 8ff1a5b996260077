// The handle of the loaded plug-in module, through which its image resources are found.
#pragma once

void* ModuleHandle();
