// The controller half: the parameter list, texts, mappings and values, the handler and views.
#include "Vst3Component.h"

#include "IParameter.h"
#include "IPluginBase.h"
#include "Vst3Names.h"
#include "Vst3Text.h"
#include "Vst3View.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
using kolvane_vst3::kAllNotesOffParamId;
using kolvane_vst3::kPitchBendParamId;
using kolvane_vst3::kProgramParamId;

// The parameters past the core's: the program change and the two MIDI-mapped controllers.
struct ExtraParam {
    vst3::ParamID id;
    const char* title;
    // Zero means continuous. The program entry's number is not what hosts see: getParameterInfo
    // puts the live preset count less one in its place.
    int32_t stepCount;
    // Normalised, like every value a host sees: 0.5 is the pitch bend's centre, and
    // getParamNormalized returns the same number.
    double defaultValue;
    int32_t flags;
};
// The order matters: getParameterInfo reaches an entry by its distance past the core's last
// parameter, so moving a row changes the index hosts see.
constexpr ExtraParam kExtraParams[kolvane_vst3::kExtraParams] = {
    {kProgramParamId, "Program", 127, 0.0,
     vst3::kCanAutomate | vst3::kIsList | vst3::kIsProgramChange},
    {kPitchBendParamId, "Pitch bend", 0, 0.5, vst3::kIsHidden},
    {kAllNotesOffParamId, "All notes off", 127, 0.0, vst3::kIsHidden},
};

// The core's parameter behind `id`; null for the extra parameters and unknown ids.
const IParameter* CoreParam(const IPluginBase& core, vst3::ParamID id) {
    // The id is unsigned, and one above INT_MAX would turn negative in the cast, so it is refused
    // before the core sees it.
    return id <= INT_MAX ? core.Param(static_cast<int>(id)) : nullptr;
}

// The values a stepped parameter takes, as a host counts them; 0 for a continuous one.
int32_t StepCount(const IParameter& param) {
    // VST 3 step counts stand for evenly spaced normalised values, so a stepped parameter with a
    // shape other than 1.0 is reported as continuous.
    if (!param.UsesIntegerSteps() || param.Shape() != 1.0) return 0;
    // Counts the steps, not the positions: 0 to 4 in steps of 1 gives 4, for five positions.
    // Rounding matters because in doubles 0.3 / 0.1 falls just below 3, which a plain cast would
    // cut to 2.
    return static_cast<int32_t>(std::lround((param.Maximum() - param.Minimum()) / param.Step()));
}

double Clamp01(double value) {
    return value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
}

// The program a normalised value of the program change selects.
int ProgramFromNormalized(double normalized, int programs) {
    // With 128 programs, 1.0 selects 127, and 0.5 gives 63.5, which rounds to 64. The clamp keeps
    // the result a valid zero-based index.
    return static_cast<int>(std::lround(Clamp01(normalized) * (programs - 1)));
}
} // namespace

vst3::tresult VST3_API Vst3Component::setComponentState(vst3::IBStream*) {
    // The host hands back what getState wrote, which this object loaded already in setState.
    return vst3::kResultOk;
}

vst3::tresult Vst3Component::LoadControllerState(vst3::IBStream*) {
    // Succeeds without reading the stream.
    return vst3::kResultOk;
}

vst3::tresult Vst3Component::SaveControllerState(vst3::IBStream*) {
    // Names and values the controller shows are all in the component state.
    return vst3::kResultOk;
}

int32_t VST3_API Vst3Component::getParameterCount() {
    // Indices below ParamCount() are the core's parameters; the extra ones follow.
    return core->ParamCount() + kolvane_vst3::kExtraParams;
}

vst3::tresult VST3_API Vst3Component::getParameterInfo(int32_t index, vst3::ParameterInfo* info) {
    if (!info || index < 0 || index >= getParameterCount()) return vst3::kInvalidArgument;
    *info = {};
    info->unitId = vst3::kRootUnitId;
    if (const IParameter* param = core->Param(index)) {
        // A core parameter's id is its index, which is why the other methods can cast an id
        // straight back for the core.
        info->id = static_cast<vst3::ParamID>(index);
        CopyToUtf16(param->Name(), info->title, vst3::kString128Units);
        CopyToUtf16(param->Name(), info->shortTitle, vst3::kString128Units);
        CopyToUtf16(param->HostLabel(), info->units, vst3::kString128Units);
        info->stepCount = StepCount(*param);
        info->defaultNormalizedValue = param->ToNormalized(param->DefaultValue());
        info->flags = vst3::kCanAutomate | (info->stepCount > 0 ? vst3::kIsList : 0);
        return vst3::kResultOk;
    }
    // Reached when the core has no parameter at this index; the range check at the top then keeps
    // the difference inside the table.
    const ExtraParam& extra = kExtraParams[index - core->ParamCount()];
    info->id = extra.id;
    CopyToUtf16(extra.title, info->title, vst3::kString128Units);
    CopyToUtf16(extra.title, info->shortTitle, vst3::kString128Units);
    // One step less than there are programs, to match ProgramFromNormalized: 128 programs make 127
    // steps.
    info->stepCount = extra.id == kProgramParamId ? core->PresetCount() - 1 : extra.stepCount;
    info->defaultNormalizedValue = extra.defaultValue;
    info->flags = extra.flags;
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Component::getParamStringByValue(vst3::ParamID id,
                                                            vst3::ParamValue normalized,
                                                            vst3::char16* text) {
    // Infinite and NaN values stop here, before any rounding or formatting. The host's buffer must
    // hold kString128Units units.
    if (!text || !std::isfinite(normalized)) return vst3::kInvalidArgument;
    char display[kParamTextSize] = {};
    if (const IParameter* param = CoreParam(*core, id)) {
        core->FormatParam(static_cast<int>(id), param->FromNormalized(normalized), display);
    } else if (id == kProgramParamId) {
        char name[kPresetNameSize] = {};
        // Program names have their own buffer size, so this branch copies its text and returns by
        // itself instead of sharing display.
        if (!core->CopyProgramName(ProgramFromNormalized(normalized, core->PresetCount()), name))
            return vst3::kInvalidArgument;
        CopyToUtf16(name, text, vst3::kString128Units);
        return vst3::kResultOk;
    } else if (id == kPitchBendParamId || id == kAllNotesOffParamId) {
        // The mapped controllers have no unit of their own, so the normalised value is shown: a
        // centred pitch bend reads 0.500.
        std::snprintf(display, sizeof display, "%.3f", Clamp01(normalized));
    } else {
        return vst3::kInvalidArgument;
    }
    CopyToUtf16(display, text, vst3::kString128Units);
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Component::getParamValueByString(vst3::ParamID id, vst3::char16* text,
                                                            vst3::ParamValue* normalized) {
    const IParameter* param = CoreParam(*core, id);
    // Only core parameters can be typed in; the extra ones have no parser and are refused.
    if (!text || !normalized || !param) return vst3::kInvalidArgument;
    // A UTF-16 unit takes at most three bytes in UTF-8, so four per unit leave room for the
    // terminator too.
    char utf8[kParamTextSize * 4] = {};
    CopyFromUtf16(text, utf8, sizeof utf8);
    double plain = 0.0;
    // Text the core cannot parse leaves the host's value untouched.
    if (!core->ParseParam(static_cast<int>(id), utf8, &plain)) return vst3::kResultFalse;
    *normalized = param->ToNormalized(plain);
    return vst3::kResultOk;
}

vst3::ParamValue VST3_API Vst3Component::normalizedParamToPlain(vst3::ParamID id,
                                                                vst3::ParamValue normalized) {
    if (const IParameter* param = CoreParam(*core, id)) return param->FromNormalized(normalized);
    // The plain value is the program's zero-based index. The two controllers and unknown ids fall
    // through, their plain value being the normalised one.
    if (id == kProgramParamId) return ProgramFromNormalized(normalized, core->PresetCount());
    return normalized;
}

vst3::ParamValue VST3_API Vst3Component::plainParamToNormalized(vst3::ParamID id,
                                                                vst3::ParamValue plain) {
    if (const IParameter* param = CoreParam(*core, id)) return param->ToNormalized(plain);
    // Undoes ProgramFromNormalized: program 64 of 128 becomes 64 / 127, about 0.504, which rounds
    // back to 64. The division needs more than one program.
    if (id == kProgramParamId) return Clamp01(plain / (core->PresetCount() - 1));
    return plain;
}

vst3::ParamValue VST3_API Vst3Component::getParamNormalized(vst3::ParamID id) {
    if (id < static_cast<vst3::ParamID>(core->ParamCount()))
        return core->ParamNormalizedValue(static_cast<int>(id));
    if (id == kProgramParamId)
        return static_cast<double>(core->CurrentProgram()) / (core->PresetCount() - 1);
    // The controllers keep no value, so pitch bend always reads as centred; all notes off and
    // unknown ids read 0.
    return id == kPitchBendParamId ? 0.5 : 0.0;
}

vst3::tresult VST3_API Vst3Component::setParamNormalized(vst3::ParamID id,
                                                         vst3::ParamValue normalized) {
    if (!std::isfinite(normalized)) return vst3::kInvalidArgument;
    // The controllers only take effect as MIDI inside a block.
    if (id == kPitchBendParamId || id == kAllNotesOffParamId) return vst3::kResultOk;
    // ApplyParameter hands every id but the program's to the core, so unknown ones must be turned
    // away first.
    if (id != kProgramParamId && id >= static_cast<vst3::ParamID>(core->ParamCount()))
        return vst3::kInvalidArgument;
    ApplyParameter(id, normalized);
    // Must follow the change, to pass on whatever ProgramsChanged flagged during it. The process
    // path applies changes without this call, which belongs to the host's main thread.
    NotifyHost();
    return vst3::kResultOk;
}

void Vst3Component::ApplyParameter(vst3::ParamID id, vst3::ParamValue normalized) {
    if (id == kProgramParamId) {
        // As a VST 2.4 host's program change: the same program again reloads it too.
        core->SelectProgram(ProgramFromNormalized(normalized, core->PresetCount()));
    } else {
        core->SetParamNormalized(static_cast<int>(id), normalized);
    }
}

vst3::tresult VST3_API Vst3Component::setComponentHandler(vst3::IComponentHandler* given) {
    // The new handler's reference is taken before the old one is dropped, so setting the same
    // handler twice cannot destroy it in between. A null, as terminate passes, just releases both
    // interfaces.
    if (given) given->addRef();
    // Stays null when the handler offers no IUnitHandler; NotifyHost then skips the program list
    // notice. The reference gained by the query is held until the next call here.
    vst3::IUnitHandler* givenUnits = nullptr;
    if (given)
        given->queryInterface(vst3::IUnitHandler::iid.bytes, reinterpret_cast<void**>(&givenUnits));
    if (unitHandler) unitHandler->release();
    unitHandler = givenUnits;
    // Swapped in before the release, so the member does not keep a pointer whose reference is
    // gone.
    if (vst3::IComponentHandler* old = handler.exchange(given)) old->release();
    return vst3::kResultOk;
}

vst3::IPlugView* VST3_API Vst3Component::createView(vst3::FIDString name) {
    // One editor window per instance.
    if (!name || std::strcmp(name, "editor") != 0 || !core->HasEditor() || view) return nullptr;
    // The plain pointer kept here blocks a second view until ViewClosed clears it, and lets
    // terminate reach a view still open.
    view = new Vst3View(*this);
    return view;
}
