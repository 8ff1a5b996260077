// The five AEffect callbacks, each one call of the core: three process paths and the parameter
// get and set.
#include "IPluginVST.h"

void VSTCALLBACK IPluginVST::EntryProcessDoubleReplacing(AEffect* effect, double** inputs,
                                                         double** outputs, VstInt32 frames) {
    IPluginVST* plugin = FromEffect(effect);
    if (plugin) plugin->ProcessDouble(inputs, outputs, frames, nullptr, 0);
}

void VSTCALLBACK IPluginVST::EntryProcessReplacing(AEffect* effect, float** inputs, float** outputs,
                                                   VstInt32 frames) {
    IPluginVST* plugin = FromEffect(effect);
    if (plugin) plugin->ProcessFloat(inputs, outputs, frames, nullptr, 0, false);
}

void VSTCALLBACK IPluginVST::EntryProcessAccumulating(AEffect* effect, float** inputs,
                                                      float** outputs, VstInt32 frames) {
    IPluginVST* plugin = FromEffect(effect);
    if (plugin) plugin->ProcessFloat(inputs, outputs, frames, nullptr, 0, true);
}

float VSTCALLBACK IPluginVST::EntryGetParameter(AEffect* effect, VstInt32 index) {
    IPluginVST* plugin = FromEffect(effect);
    return plugin ? static_cast<float>(plugin->ParamNormalizedValue(index)) : 0.0f;
}

void VSTCALLBACK IPluginVST::EntrySetParameter(AEffect* effect, VstInt32 index, float value) {
    IPluginVST* plugin = FromEffect(effect);
    if (plugin) plugin->SetParamNormalized(index, value);
}
