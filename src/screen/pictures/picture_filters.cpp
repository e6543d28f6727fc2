/*
 * Gives a picture an image of its own and applies filter entries to it. In soft mode, a picture
 * that is neither special-sourced nor a shape is baked by reloading its file through
 * LoadPictureSourceForBake. Otherwise the shared source is drawn into a new image that is cut into
 * pieces. Either way, the shared source and pieces move to the saved fields. ApplyPictureFilter
 * bakes first and then filters the baked source in place. ReleaseBakedPicture deletes the baked
 * handles, restores the saved ones and forgets the filters. ReplayPictureFilters runs the kept
 * entries again after a new bake.
 */
#include "screen/pictures/picture_filters.h"

#include <algorithm>

#include "base/engine_state.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "screen/pictures/picture_sources.h"

namespace {

// Draws the source into a new drawable image of its size.
KitHandle copyImage(KitHandle source, int alpha) {
    int w = 0, h = 0;
    // Gives -1 when the size cannot be read, is empty, or the new image cannot be made.
    if (Img_GetSize(source, &w, &h) != 0 || w <= 0 || h <= 0) return -1;
    const KitHandle copy = Img_MakeScreen(w, h, alpha);
    if (copy <= 0) return -1;
    // The caller's draw target is saved and put back, so drawing already in progress carries on
    // into it.
    const KitHandle target = Gfx_GetDrawTarget();
    Gfx_SetDrawTarget(copy);
    Gfx_SetBlendMode(0, 255);
    Gfx_SetBrightness(255, 255, 255);
    Gfx_DrawImage(0, 0, source, 1);
    Gfx_SetDrawTarget(target);
    return copy;
}

void cutBakedPieces(Game_Picture& p, int32_t columns, int32_t rows) {
    int w = 0, h = 0;
    Img_GetSize(p.bakedImage, &w, &h);
    // A picture with cutFlag gets a single piece derived over the whole baked image.
    if (p.cutFlag) {
        p.pieces.assign(1, Img_DeriveImage(0, 0, w, h, p.bakedImage));
        return;
    }
    CutPictureImage(p.bakedImage, columns, rows, p.pieceWidthTarget, p.pieceHeightTarget, &p.pieces);
}

int32_t entryValue(const std::vector<int32_t>& entry, size_t i) {
    // Missing fields read as 0, so short entries still apply.
    return i < entry.size() ? entry[i] : 0;
}

}  // namespace

void BakePicture(Game_Picture& p) {
    if (p.bakedImage != -1 || p.sourceImage <= 0) return;
    // A primitive is cut 3 by 3. Other pictures use their own split.
    const int32_t columns = p.primitiveFlag ? 3 : p.splitX;
    const int32_t rows = p.primitiveFlag ? 3 : p.splitY;
    if (SoftModeFlag != 0 && p.specialSource < 1 && p.shapeKind < 0) {
        const KitHandle source = p.sourceImage;
        std::vector<KitHandle> pieces = p.pieces;
        // The window keeps its own size in the split fields.
        const int32_t splitX = p.splitX, splitY = p.splitY;
        // If the reload fails the picture stays unbaked, and ApplyPictureFilter then does nothing.
        if (!LoadPictureSourceForBake(p, columns, rows, p.fileName)) return;
        if (p.primitiveFlag) {
            p.splitX = splitX;
            p.splitY = splitY;
        }
        p.savedSourceImage = source;
        p.savedPieces = std::move(pieces);
        p.bakedImage = p.sourceImage;
        return;
    }
    // The shared pieces stay where they are: other pictures draw them.
    const KitHandle copy = copyImage(p.sourceImage, SoftModeFlag == 0 ? 1 : 0);
    if (copy <= 0) return;
    p.savedSourceImage = p.sourceImage;
    p.savedPieces = p.pieces;
    p.sourceImage = copy;
    p.bakedImage = copy;
    cutBakedPieces(p, columns, rows);
}

void ApplyPictureFilter(Game_Picture& p, const std::vector<int32_t>& entry) {
    if (p.shapeKind >= 0 || p.textFlag) return;
    BakePicture(p);
    if (p.bakedImage == -1) return;
    const int32_t p1 = entryValue(entry, 1), p2 = entryValue(entry, 2), p3 = entryValue(entry, 3),
                  p4 = entryValue(entry, 4);
    auto level = [](int32_t v) { return std::clamp(v, 0, 255); };
    switch (entryValue(entry, 0)) {
        case 0:
            // For non-negative values the first parameter is wrapped into -180..179: 270 becomes
            // -90.
            Img_Filter(p.sourceImage, 5, 0, ((p1 % 360) + 180) % 360 - 180, p2, p3);
            break;
        case 1:
            Img_Filter(p.sourceImage, 5, 1, p1, p2, p3);
            break;
        case 2: {
            // p1 up to 7 gives width 8, up to 11 gives 16, and above that 32. The strength for p1
            // = 4 is 4 × 5 × 10 = 200.
            const int width = p1 <= 7 ? 8 : (p1 <= 11 ? 16 : 32);
            const int64_t strength = int64_t{std::clamp(p1, 0, 16)} * (int64_t{p1} + 1) * 10;
            Img_Filter(p.sourceImage, 1, width, static_cast<int>(std::clamp<int64_t>(strength, 0, 1 << 30)));
            break;
        }
        case 3:
            Img_Filter(p.sourceImage, 6);
            break;
        case 5:
            // Four of the levels are clamped to 0..255.
            Img_Filter(p.sourceImage, 7, level(p1), level(p2), 100, level(p3), level(p4));
            break;
        default:
            break;
    }
}

void ReleaseBakedPicture(Game_Picture& p) {
    if (p.bakedImage == -1) return;
    // The pieces and baked image are deleted before the saved handles are restored, so the shared
    // images are never deleted.
    for (KitHandle piece : p.pieces)
        Sys_DeleteHandle(piece);
    Sys_DeleteHandle(p.bakedImage);
    p.sourceImage = p.savedSourceImage;
    p.pieces = p.savedPieces;
    p.bakedImage = -1;
    p.savedSourceImage = -1;
    p.savedPieces.clear();
    p.filters.clear();
}

void ReplayPictureFilters(Game_Picture& p) {
    for (const std::vector<int32_t>& entry : p.filters)
        ApplyPictureFilter(p, entry);
}
