// The one function a product gives the VST 2.4 face: build an instance for a host.
#pragma once

#include "VstAbi.h"

class IPluginVST;

// Builds the product's plug-in instance talking to `host`. Throws std::bad_alloc when memory
// cannot be had; the entry points turn that into a failed load. Called under the module's
// creation lock, on whichever thread the host loads plug-ins from.
IPluginVST* CreatePlugin(audioMasterCallback host);
