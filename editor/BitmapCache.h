// The process-wide cache of decoded editor images, shared by every editor instance.
#pragma once

#include "RecursiveLock.h"

#include <vector>

class ImageBitmap;

// Entries are only added, never removed, until the module unloads; then every bitmap is
// deleted. The lock guards searching and appending only, so decoding runs outside it.
class BitmapCache {
public:
    static BitmapCache& Shared();

    BitmapCache() = default;
    ~BitmapCache();
    BitmapCache(const BitmapCache&) = delete;
    BitmapCache& operator=(const BitmapCache&) = delete;

    // The first usable bitmap cached under `id`, or null when there is none yet.
    ImageBitmap* Find(int id);
    // Takes ownership; a null bitmap records a failed load, which a later request retries.
    void Add(int id, ImageBitmap* bitmap);

private:
    struct Entry {
        int id;
        ImageBitmap* bitmap;
    };

    RecursiveLock lock;
    std::vector<Entry> entries;
};
