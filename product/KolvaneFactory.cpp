// The product's answer to the VST face's factory: a Kolvane instance.
#include "Kolvane.h"
#include "PluginFactory.h"

IPluginVST* CreatePlugin(audioMasterCallback host) {
    return new Kolvane(host);
}
