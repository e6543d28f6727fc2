// The cached loader of images and movies. Only what the runtime shell calls
// exists so far.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/handles.h"

struct GraphicCacheRecord {
    std::map<std::string, int32_t> entryOfFile;
    std::vector<std::vector<KitHandle>> handles;  // per entry: the whole image, then its pieces
    std::vector<int32_t> splitX;
    std::vector<int32_t> splitY;
};

extern GraphicCacheRecord GraphicCache;

// Deletes every cached image and empties the cache.
void ReleaseGraphicCache();
// Loads every cached image again: mode 0 into the same handles, 1 into new ones.
void ReLoadGraphic(int32_t mode);
