// FindResourceBytes over the images compiled into the module.
#include "EmbeddedImages.h"
#include "ResourceBytes.h"

// Searches the embedded images for an ID in a linear pass; on failure it returns false and leaves
// both outputs unwritten.
bool FindResourceBytes(int id, const uint8_t** data, size_t* size) {
    if (!data || !size) return false;
    for (size_t i = 0; i < embeddedImageCount; ++i) {
        if (embeddedImages[i].id != id) continue;
        *data = embeddedImages[i].data;
        *size = embeddedImages[i].size;
        return true;
    }
    return false;
}
