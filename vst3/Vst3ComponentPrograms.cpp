// The program list (one unit with the 128 programs) and the MIDI controllers mapped to
// parameters.
#include "Vst3Component.h"

#include "IPluginBase.h"
#include "PluginInstance.h"
#include "Vst3Names.h"
#include "Vst3Text.h"

namespace {
constexpr int16_t kAllNotesOffController = 123;
}

// VST 3 delivers MIDI controllers as parameter changes, so a host asks here which parameter stands
// for each. BlockPieces turns the two mapped ones back into MIDI messages. The channel is ignored:
// all channels share one parameter per controller.
vst3::tresult VST3_API Vst3Component::getMidiControllerAssignment(int32_t busIndex, int16_t,
                                                                  vst3::CtrlNumber controller,
                                                                  vst3::ParamID* id) {
    // Bus 0 is the single event input that getBusCount reports.
    if (!id || busIndex != 0) return vst3::kResultFalse;
    if (controller == vst3::kCtrlPitchBend) {
        *id = kolvane_vst3::kPitchBendParamId;
        return vst3::kResultTrue;
    }
    if (controller == kAllNotesOffController) {
        *id = kolvane_vst3::kAllNotesOffParamId;
        return vst3::kResultTrue;
    }
    // Any other controller has no parameter, and id is left as it was.
    return vst3::kResultFalse;
}

vst3::tresult VST3_API Vst3Component::getUnitInfo(int32_t index, vst3::UnitInfo* info) {
    if (!info || index != 0) return vst3::kInvalidArgument;
    *info = {};
    info->id = vst3::kRootUnitId;
    info->parentUnitId = vst3::kNoParentUnitId;
    CopyToUtf16(DescribeProduct().name, info->name, vst3::kString128Units);
    // Ties the unit to its list: getProgramListInfo, getProgramName and NotifyHost use the same
    // id.
    info->programListId = kolvane_vst3::kProgramListId;
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Component::getProgramListInfo(int32_t index,
                                                         vst3::ProgramListInfo* info) {
    if (!info || index != 0) return vst3::kInvalidArgument;
    *info = {};
    info->id = kolvane_vst3::kProgramListId;
    CopyToUtf16("Programs", info->name, vst3::kString128Units);
    // The same count scales the program parameter, so list entry 127 of 128 matches the normalised
    // value 1.0.
    info->programCount = core->PresetCount();
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Component::getProgramName(vst3::ProgramListID list, int32_t program,
                                                     vst3::char16* name) {
    char text[kPresetNameSize] = {};
    // The core is asked last, after the cheap checks, and its refusal of a program number is
    // reported as an invalid argument. The name is left unwritten on failure.
    if (!name || list != kolvane_vst3::kProgramListId || !core->CopyProgramName(program, text))
        return vst3::kInvalidArgument;
    CopyToUtf16(text, name, vst3::kString128Units);
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Component::getProgramInfo(vst3::ProgramListID, int32_t, const char*,
                                                     vst3::char16*) {
    // No attributes are offered, whichever program is asked about.
    return vst3::kNotImplemented;
}

vst3::tresult VST3_API Vst3Component::hasProgramPitchNames(vst3::ProgramListID, int32_t) {
    // Tells hosts that notes have no names of their own in any program, in line with
    // getProgramPitchName.
    return vst3::kResultFalse;
}

vst3::tresult VST3_API Vst3Component::getProgramPitchName(vst3::ProgramListID, int32_t, int16_t,
                                                          vst3::char16*) {
    return vst3::kResultFalse;
}

vst3::tresult VST3_API Vst3Component::selectUnit(vst3::UnitID unit) {
    // Nothing is stored, as getSelectedUnit always answers with the root unit.
    return unit == vst3::kRootUnitId ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult VST3_API Vst3Component::getUnitByBus(vst3::MediaType, vst3::BusDirection, int32_t,
                                                   int32_t, vst3::UnitID* unit) {
    if (!unit) return vst3::kInvalidArgument;
    *unit = vst3::kRootUnitId;
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Component::setUnitProgramData(int32_t, int32_t, vst3::IBStream*) {
    // Programs cannot be loaded one by one here; they arrive with the whole state through
    // LoadWholeState.
    return vst3::kNotImplemented;
}
