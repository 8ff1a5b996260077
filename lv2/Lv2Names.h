// Kolvane's LV2 names: its URIs, the bundle's file names and the port layout.
#pragma once

// Our own URIs, on a domain reserved never to resolve.
#define KOLVANE_LV2_URI "https://dervani.invalid/plugins/kolvane"
#define KOLVANE_LV2_UI_URI KOLVANE_LV2_URI "#ui"
#define KOLVANE_LV2_PRESET_PREFIX KOLVANE_LV2_URI "/preset/"
#define KOLVANE_LV2_BANK_KEY KOLVANE_LV2_URI "#bank"
#define KOLVANE_LV2_PROGRAM_KEY KOLVANE_LV2_URI "#program"

#include "ParamId.h"

namespace kolvane_lv2 {
constexpr const char* kDspBinary = "kolvane_dsp.so";
constexpr const char* kUiBinary = "kolvane_ui.so";

// Ports 0 to 37 are the parameters in host index order; then MIDI in and the two outputs.
constexpr int kControlPorts = kParamCount;
constexpr int kMidiPort = kControlPorts;
constexpr int kLeftPort = kMidiPort + 1;
constexpr int kRightPort = kMidiPort + 2;
constexpr int kPortCount = kMidiPort + 3;
} // namespace kolvane_lv2
