// The product's answer to the faces' factories: a Kolvane instance.
#include "Kolvane.h"
#include "PluginFactory.h"
#include "PluginInstance.h"

IPluginVST* CreatePlugin(audioMasterCallback host) {
    return new Kolvane(host);
}

IPluginBase* CreatePluginInstance(IHostServices& host) {
    return new Kolvane(host);
}
