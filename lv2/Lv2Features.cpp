// Looking up what an LV2 host offers at instantiation.
#include "Lv2Features.h"

#include <cstring>

const void* kolvane_lv2::FindFeature(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features && features[i]; ++i)
        if (features[i]->URI && std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
    return nullptr;
}
