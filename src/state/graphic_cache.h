// The cached graphic loader of the map, the sprites, the parallax, the fog
// and the windows: an image file is loaded once and kept, whole and cut into
// pieces, under its file name. Movies are refused; pictures have a cache of
// their own.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/system/sys.h"

struct GraphicCacheRecord {
    std::map<std::string, int32_t> entryOfFile;   // the name as passed, byte for byte
    std::vector<std::vector<KitHandle>> handles;  // per entry: the whole image, then its pieces row by row
    std::vector<int32_t> splitX;                  // pieces across
    std::vector<int32_t> splitY;                  // pieces down
    // Names whose file was missing or unreadable since the last release: each
    // is reported once, not at every draw that asks for it again.
    std::set<std::string> failedFiles;
};

extern GraphicCacheRecord GraphicCache;

// Mode 0: across and down are piece counts; mode 1: piece sizes in pixels,
// turned into counts by the image's size. A cached name returns true at once,
// whatever the numbers. False, after a report, when the file is missing, a
// movie or not an image; an empty name is false without a report.
bool LoadGraphic(int32_t across, int32_t down, int32_t mode, const std::string& name);
// Loads DataPath + name without caching: the whole image's handle, or -1.
// With a list and more than one piece the list becomes the whole image and
// its pieces. quiet leaves a missing file unreported.
KitHandle LoadDividedGraphic(int32_t across, int32_t down, std::vector<KitHandle>* pieces, bool quiet,
                             const std::string& name);
// Loads every cached file again: mode 0 into the same handles (pieces
// follow), mode 1 into new ones. False at the first missing file, which ends
// the reload.
bool ReLoadGraphic(int32_t mode);
// Deletes every cached image and empties the cache.
void ReleaseGraphicCache();

// False for an image name (relative to the data folder) that would be read
// from outside the game folder: a drive or rooted path, or one that climbs out.
bool IsReadableImageName(const std::string& name);

// The cache entry of a name, or -1.
int32_t FindGraphic(const std::string& name);
// Handle 0 of an entry is the whole image, 1 + row × across + column a piece;
// -1 for an entry or position that does not exist.
KitHandle GraphicHandle(int32_t entry, int32_t position);
// The number of handles of an entry (0 for none).
int32_t GraphicHandleCount(int32_t entry);
