// The process-wide image cache: search and append under its own lock.
#include "BitmapCache.h"

#include "ImageBitmap.h"

BitmapCache& BitmapCache::Shared() {
    static BitmapCache cache; // destroyed when the module unloads
    return cache;
}

BitmapCache::~BitmapCache() {
    for (Entry& entry : entries)
        delete entry.bitmap;
}

// A failed load stays in the list as a null entry; skipping it lets the bitmap of a later,
// successful retry be found instead of decoding the image again on every request.
ImageBitmap* BitmapCache::Find(int id) {
    LockGuard hold(lock);
    for (const Entry& entry : entries) {
        if (entry.id == id && entry.bitmap) return entry.bitmap;
    }
    return nullptr;
}

void BitmapCache::Add(int id, ImageBitmap* bitmap) {
    LockGuard hold(lock);
    entries.push_back(Entry{id, bitmap});
}
