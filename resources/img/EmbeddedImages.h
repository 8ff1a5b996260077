// The editor images compiled into the module on platforms without resource sections.
#pragma once

#include <cstddef>
#include <cstdint>

struct EmbeddedImage {
    int id;
    const uint8_t* data;
    size_t size;
};

// Generated at build time from the PNG files, in resource ID order.
extern const EmbeddedImage embeddedImages[];
extern const size_t embeddedImageCount;
