// The cached loader of images and movies. Only what the runtime shell, the
// message text and the windows call exists so far.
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
// Loads DataPath + name once into the cache, cut into across x down pieces
// (mode 0) or pieces of that size (mode 1); true when the name is cached.
bool LoadGraphic(int32_t across, int32_t down, int32_t mode, const std::string& name);
// The whole image the cache holds for the name, -1 when none.
KitHandle CachedGraphic(const std::string& name);
// Loads DataPath + name without caching: the whole image's handle, or -1.
// With a list and more than one piece, the list becomes the whole image
// followed by the pieces row by row.
KitHandle LoadDividedGraphic(int32_t across, int32_t down, std::vector<KitHandle>* pieces, bool quiet,
                             const std::string& name);
