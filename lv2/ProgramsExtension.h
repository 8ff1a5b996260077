// The LV2 programs extension as a plug-in and its UI see it: URIs and records, declared here.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>

#define KOLVANE_LV2_PROGRAMS_PREFIX "http://kxstudio.sf.net/ns/lv2ext/programs#"
// The plug-in's extension data, the UI's, and the optional feature a host passes.
#define KOLVANE_LV2_PROGRAMS_INTERFACE KOLVANE_LV2_PROGRAMS_PREFIX "Interface"
#define KOLVANE_LV2_PROGRAMS_UI_INTERFACE KOLVANE_LV2_PROGRAMS_PREFIX "UIInterface"
#define KOLVANE_LV2_PROGRAMS_HOST KOLVANE_LV2_PROGRAMS_PREFIX "Host"

namespace lv2_programs {
// One entry of the plug-in's list; the host reads it before its next call on the instance.
struct Descriptor {
    uint32_t bank;
    uint32_t program;
    const char* name;
};

struct Interface {
    // Entry `index` of the list (0 to n-1), null past its end: that is how a host counts.
    const Descriptor* (*get_program)(LV2_Handle instance, uint32_t index);
    // Host main thread, between runs in practice; an unknown bank or program is ignored.
    void (*select_program)(LV2_Handle instance, uint32_t bank, uint32_t program);
};

struct UiInterface {
    // The host selected this program: the UI shows it.
    void (*select_program)(LV2UI_Handle handle, uint32_t bank, uint32_t program);
};

struct Host {
    void* handle;
    // A program's name or the current program changed (-1: reload the whole list). Never
    // called from run().
    void (*program_changed)(void* handle, int32_t index);
};
} // namespace lv2_programs
