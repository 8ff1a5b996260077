// Looking up what an LV2 host offers at instantiation.
#pragma once

#include <lv2/core/lv2.h>

namespace kolvane_lv2 {
// The data of the feature `uri` in the host's null-terminated list; null when not offered.
const void* FindFeature(const LV2_Feature* const* features, const char* uri);
} // namespace kolvane_lv2
