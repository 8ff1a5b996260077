// The export every platform's hosts call first: the module's factory.
#include "Vst3Export.h"
#include "Vst3Factory.h"

KOLVANE_VST3_EXPORT vst3::IPluginFactory* VST3_API GetPluginFactory() {
    return Vst3Factory::Acquire();
}
