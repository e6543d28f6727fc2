/*
 * Loads images from DataPath, optionally cut into a grid of pieces. An image goes either into
 * GraphicCache, with one entry per file name holding the whole image and then its pieces and the
 * split values beside them, or straight into a caller's list. ReleaseGraphicCache deletes every
 * handle the cache holds and resets it.
 */
#include "screen/graphic_cache.h"

#include "platform/img.h"
#include "platform/sys.h"
#include "shell/paths.h"

namespace {

void appendPieces(KitHandle whole, int32_t across, int32_t down, std::vector<KitHandle>* list) {
    int32_t width = 0, height = 0;
    Img_GetSize(whole, &width, &height);
    // Piece sizes use integer division, so remainders are dropped: a 100-wide image cut 3 across
    // gives 33-wide pieces at 0, 33 and 66, and the last pixel column is never used; zero or
    // negative counts add no pieces.
    if (across <= 0 || down <= 0) return;
    for (int32_t row = 0; row < down; ++row)
        for (int32_t column = 0; column < across; ++column)
            list->push_back(Img_DeriveImage(column * (width / across), row * (height / down), width / across,
                                            height / down, whole));
}

}  // namespace

void ReleaseGraphicCache() {
    for (const auto& entry : GraphicCache.handles)
        for (KitHandle h : entry)
            Sys_DeleteHandle(h);
    GraphicCache = GraphicCacheRecord{};
}

// The graphic loader replaces these stand-ins: no reports, no reload.
void ReLoadGraphic(int32_t) {}

bool LoadGraphic(int32_t across, int32_t down, int32_t mode, const std::string& name) {
    // A name already cached returns true at once, without loading it again.
    if (GraphicCache.entryOfFile.count(name)) return true;
    if (name.empty()) return false;
    const KitHandle whole = Img_LoadFile((DataPath + name).c_str());
    if (whole == -1) return false;
    // Mode 1 turns piece sizes into counts: a 96-wide image with piece size 32 gives 3 across.
    if (mode == 1) {
        int32_t width = 0, height = 0;
        Img_GetSize(whole, &width, &height);
        across = across > 0 ? width / across : 0;
        down = down > 0 ? height / down : 0;
    }
    GraphicCache.entryOfFile[name] = static_cast<int32_t>(GraphicCache.handles.size());
    GraphicCache.splitX.push_back(across);
    GraphicCache.splitY.push_back(down);
    GraphicCache.handles.push_back({whole});
    appendPieces(whole, across, down, &GraphicCache.handles.back());
    return true;
}

KitHandle CachedGraphic(const std::string& name) {
    auto found = GraphicCache.entryOfFile.find(name);
    if (found == GraphicCache.entryOfFile.end()) return -1;
    const std::vector<KitHandle>& entry = GraphicCache.handles[static_cast<size_t>(found->second)];
    return entry.empty() ? -1 : entry.front();
}

KitHandle LoadDividedGraphic(int32_t across, int32_t down, std::vector<KitHandle>* pieces, bool,
                             const std::string& name) {
    if (name.empty()) return -1;
    const KitHandle whole = Img_LoadFile((DataPath + name).c_str());
    // Without a list, or with a 1 x 1 split, only the whole image is returned and the list is left
    // untouched.
    if (whole == -1 || !pieces || (across <= 1 && down <= 1)) return whole;
    pieces->clear();
    pieces->push_back(whole);
    appendPieces(whole, across, down, pieces);
    return whole;
}
