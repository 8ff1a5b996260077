// Kolvane's factory programs: "Init" and the 23 authored sounds in slots 1 to 23.
#pragma once

class IPluginBase;

// Fills slot 0 with "Init" (the current values, which are the defaults) and defines the 23
// authored programs in the following free slots. Runs in the product constructor after the
// parameters are defined.
void DefineFactoryPresets(IPluginBase& plugin);

// How many slots DefineFactoryPresets fills: "Init" and the authored programs. The LV2 bundle
// offers these as presets.
int FactoryPresetCount();
