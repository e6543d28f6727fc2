/*
 * Reloads the images behind the picture cache and behind the pictures themselves. The screen
 * captures are refreshed first. Each cache entry is then reloaded, with a map from old whole-image
 * handles to new ones so entries that shared an image share the reload. Movie pictures are flagged
 * to reapply, and in mode 1 each picture's source is reloaded and its filters replayed before the
 * screen mask is rebuilt. Mode 1 deletes, loads and recuts images anew; other modes reload files
 * into the existing handles and keep the pieces.
 */
#include "screen/pictures/picture_restore.h"

#include <algorithm>
#include <map>

#include "base/paths.h"
#include "data/data_reader.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "screen/pictures/picture_filters.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_sources.h"
#include "state/screen_effects.h"
#include "state/screen_mask.h"
#include "state/system_state.h"

namespace {

bool isCapture(const std::string& name) {
    return name == "<SCREENSHOT>" || name == "<MAP_SCREENSHOT>";
}

// Entries that shared a whole image share the reloaded one: reloaded maps
// each old whole image to its new one.
void reloadEntry(PictureCacheEntry& e, int32_t mode, std::map<KitHandle, KitHandle>& reloaded) {
    // Captures are never read from a file; in mode 1 they take the capture image that was just
    // refreshed.
    if (isCapture(e.fileName)) {
        if (mode != 1) return;
        e.whole = e.fileName == "<SCREENSHOT>" ? SystemState.ScreenCaptureForPictures.image
                                               : SystemState.MapCapture.image;
    } else if (const auto done = reloaded.find(e.whole); done != reloaded.end()) {
        // A whole image already reloaded for an earlier entry is reused instead of being loaded
        // again.
        if (mode != 1) return;
        e.whole = done->second;
    } else {
        const std::string path = DataPath + e.fileName;
        const KitHandle old = e.whole;
        // Outside mode 1 the file is reloaded into the same handle and the pieces stay as they
        // were cut.
        if (mode != 1) {
            Img_ReloadFile(path.c_str(), e.whole);
            reloaded[old] = old;
            return;
        }
        // Mode 1 deletes the old handle and maps it to the new one, so later entries that shared
        // it pick up the new image.
        Sys_DeleteHandle(e.whole);
        CheckPathLength(path);
        e.whole = Img_LoadFile(path.c_str());
        reloaded[old] = e.whole;
    }
    for (KitHandle piece : e.pieces)
        Sys_DeleteHandle(piece);
    int32_t w = 0, h = 0;
    // A failed size query gives zero-sized pieces. Splits below 1 count as 1; a 300 by 200 image
    // split 3 by 2 gives pieces of 100 by 100.
    if (Img_GetSize(e.whole, &w, &h) != 0) w = h = 0;
    const int32_t columns = std::max(e.splitX, 1), rows = std::max(e.splitY, 1);
    CutPictureImage(e.whole, columns, rows, w / columns, h / rows, &e.pieces);
}

// Mode 1: the picture takes the reloaded entry, and a filtered one is baked anew.
void reloadPicture(Game_Picture& p) {
    const bool filtered = !p.filters.empty();
    // The pieces and baked image of a filtered picture are deleted here and rebuilt by
    // ReplayPictureFilters at the end.
    if (filtered && p.bakedImage != -1) {
        for (KitHandle piece : p.pieces)
            Sys_DeleteHandle(piece);
        Sys_DeleteHandle(p.bakedImage);
    }
    if (filtered) p.bakedImage = -1;
    // Only images and windows with a file name are reloaded. Windows always load cut 3 by 3 but
    // get their own split values back, and the piece sizes are restored when the load succeeds.
    if (!p.fileName.empty() && !p.textFlag && p.shapeKind < 0) {
        const int32_t widthTarget = p.pieceWidthTarget, widthStart = p.pieceWidthStart;
        const int32_t heightTarget = p.pieceHeightTarget, heightStart = p.pieceHeightStart;
        const int32_t splitX = p.splitX, splitY = p.splitY;
        const bool loaded = p.primitiveFlag ? LoadPictureSource(p, 3, 3, p.fileName)
                                            : LoadPictureSource(p, splitX, splitY, p.fileName);
        if (p.primitiveFlag) {
            p.splitX = splitX;
            p.splitY = splitY;
        }
        if (loaded) {
            p.pieceWidthTarget = widthTarget;
            p.pieceWidthStart = widthStart;
            p.pieceHeightTarget = heightTarget;
            p.pieceHeightStart = heightStart;
        }
    }
    if (filtered) ReplayPictureFilters(p);
}

}  // namespace

void RestorePictureGraphics(int32_t mode) {
    // The captures come back first: the cache entries that show them take the new images.
    CaptureScreenForPicture(99);
    std::map<KitHandle, KitHandle> reloaded;
    for (PictureCacheEntry& e : PictureImageCache.entries)
        reloadEntry(e, mode, reloaded);
    for (Game_Picture& p : Game_PictureList.pictures)
        if (p.moviePosition >= 0) p.movieReapply = 1;
    if (mode == 1)
        for (Game_Picture& p : Game_PictureList.pictures)
            reloadPicture(p);
    RebuildScreenMask();
}
