// clap.params: the parameters by their stable ids (the ParamId values), in plain values, with the
// texts every face shows.
#include "ClapExtensions.h"
#include "ClapPlugin.h"

#include "FixedText.h"
#include "IPluginBase.h"
#include "PluginInstance.h"

#include <climits>
#include <cstdio>

namespace {
ClapPlugin* Instance(const clap_plugin* plugin) {
    return ClapPlugin::From(plugin);
}

// CLAP requires the stepped flag alongside the enum flag, so choices carry both. Kinds not named
// here count as continuous and add no flag.
uint32_t KindFlags(const IParameter& param) {
    switch (param.Kind()) {
    case kKindBool: // the switches and the waveform and mode choices: a host can list them
    case kKindEnum:
        return CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
    case kKindInt:
        return CLAP_PARAM_IS_STEPPED;
    default:
        return 0;
    }
}

// CLAP ids are unsigned while the core takes an int. An id above INT_MAX, such as CLAP_INVALID_ID,
// becomes -1 rather than an unrelated index after the cast.
int Index(clap_id id) {
    return id <= INT_MAX ? static_cast<int>(id) : -1;
}
} // namespace

// Matched by position to the clap_plugin_params struct, so the order of the entries matters.
const clap_plugin_params kClapParams = {
    [](const clap_plugin* p) { return Instance(p)->ParamCount(); },
    [](const clap_plugin* p, uint32_t index, clap_param_info* info) {
        return Instance(p)->ParamInfo(index, info);
    },
    [](const clap_plugin* p, clap_id id, double* value) {
        return Instance(p)->ParamValue(id, value);
    },
    [](const clap_plugin* p, clap_id id, double value, char* text, uint32_t capacity) {
        return Instance(p)->ParamToText(id, value, text, capacity);
    },
    [](const clap_plugin* p, clap_id id, const char* text, double* value) {
        return Instance(p)->ParamFromText(id, text, value);
    },
    [](const clap_plugin* p, const clap_input_events* in, const clap_output_events* out) {
        Instance(p)->Flush(in, out);
    },
};

uint32_t ClapPlugin::ParamCount() const {
    ExpectMainThread();
    return static_cast<uint32_t>(core->ParamCount());
}

bool ClapPlugin::ParamInfo(uint32_t index, clap_param_info* info) const {
    ExpectMainThread();
    const IParameter* param = core->Param(Index(index));
    if (!param || !info) return false;
    *info = {};
    // Index and id are the same number. Hosts store ids in automation and projects, so reordering
    // the core's parameters would point those at the wrong ones.
    info->id = index;
    // Every parameter can be automated; only the stepping differs by kind.
    info->flags = CLAP_PARAM_IS_AUTOMATABLE | KindFlags(*param);
    CopyFixedText(info->name, CLAP_NAME_SIZE, param->Name());
    CopyFixedText(info->module, CLAP_PATH_SIZE, ParamSection(static_cast<int>(index)));
    info->min_value = param->Minimum();
    info->max_value = param->Maximum();
    info->default_value = param->DefaultValue();
    return true;
}

bool ClapPlugin::ParamValue(clap_id id, double* value) const {
    ExpectMainThread();
    // The parameter is looked up before its value is read, so an unknown id fails and leaves the
    // output untouched.
    if (!value || !core->Param(Index(id))) return false;
    *value = core->ParamPlainValue(Index(id));
    return true;
}

// Formats the value the host passes in, not the current one, so a host can label any point of an
// automation lane.
bool ClapPlugin::ParamToText(clap_id id, double value, char* text, uint32_t capacity) const {
    ExpectMainThread();
    const IParameter* param = core->Param(Index(id));
    char display[kParamTextSize] = {};
    if (!param || !text || capacity == 0 || !core->FormatParam(Index(id), value, display))
        return false;
    // A CLAP host shows one text: the display and its unit, as a VST host shows them side by side.
    char shown[2 * kParamTextSize] = {};
    // A parameter with display texts of its own shows them without a unit. Otherwise a display of
    // "12" with the label "ms" becomes "12 ms", and an empty label adds no trailing space.
    const char* unit = param->DisplayTextCount() > 0 ? "" : param->Label();
    std::snprintf(shown, sizeof shown, "%s%s%s", display, unit[0] != '\0' ? " " : "", unit);
    // CopyFixedText is given an int size, so a larger capacity is capped instead of turning
    // negative in the cast.
    CopyFixedText(text, capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity), shown);
    return true;
}

// The core does the whole parse, and its result goes back to the host unchanged.
bool ClapPlugin::ParamFromText(clap_id id, const char* text, double* value) const {
    ExpectMainThread();
    return core->ParseParam(Index(id), text, value);
}
