// Raw bytes of the images embedded in the plug-in module, found by numeric resource ID.
#pragma once

#include <cstddef>
#include <cstdint>

// Points `data` and `size` at resource `id` of type "PNG" in this module; false, leaving both
// untouched, when there is no such resource. The bytes live as long as the module.
bool FindResourceBytes(int id, const uint8_t** data, size_t* size);
