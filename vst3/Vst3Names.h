// Kolvane's VST 3 names: its class id, what the factory shows beside the product's description,
// and its extra parameter ids.
#pragma once

#include "Vst3Types.h"

#include "ParamId.h"

namespace kolvane_vst3 {
// Hosts store this id in their projects: it never changes.
constexpr vst3::Uid kProcessorClassId =
    vst3::MakeUid(0x4B766C51, 0x72566533, 0x9A2C41D7, 0x5E08B36F);

// The product's description has no address of its own yet; the factory lists this one.
constexpr const char* kUrl = "https://dervani.invalid/plugins/kolvane";
constexpr const char* kSdkVersion = "VST 3.7.14";

// After the 38 parameters (ids = ParamId): the program change and the two MIDI controllers a
// host turns into parameter changes (IMidiMapping), which become MIDI messages again.
constexpr vst3::ParamID kProgramParamId = 100;
constexpr vst3::ParamID kPitchBendParamId = 101;
constexpr vst3::ParamID kAllNotesOffParamId = 102;
constexpr int kExtraParams = 3;

constexpr vst3::ProgramListID kProgramListId = 1;
constexpr int kEventChannels = 16;
} // namespace kolvane_vst3
