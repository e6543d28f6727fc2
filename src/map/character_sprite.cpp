/*
 * Draws one map character each frame. It picks a frame from its chip sheet or tile image by
 * direction and pattern, then places it with map shake and zoom. It can add a ground shadow,
 * overlay chips on the same frame, colour effects, and a half-covered look on translucent tiles.
 * Draw always calls UpdateImage first. UpdateImage reloads images only when the tile, chip file,
 * chip kind or page byte changes, or when the runtime images-changed flag is set, and it caches
 * the frame counts and sizes that Draw reads. A failed chip load sets loadFailed, and the
 * character stays undrawn until its look changes.
 */
#include "map/character_sprite.h"

#include <algorithm>
#include <cstdlib>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/string_utils.h"
#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "state/game_runtime_state.h"
#include "state/graphic_cache.h"
#include "state/screen_effects.h"
#include "state/screen_mask.h"
#include "state/system_state.h"
#include "texts/localized_text.h"
#include "variables/database.h"

namespace {

// Falls back to 3 patterns when the basic data gives zero or a negative count.
int32_t patternCount() {
    const int32_t p = LoadedBasicData.PatternCount;
    return p > 0 ? p : 3;
}

// Checked both when loading a shadow and when drawing it, so changing the setting hides shadows
// that are already loaded.
bool shadowsOn() {
    return LoadedBasicData.CharacterDrawSetting == 1;
}

// Reads the size of the whole sheet through its position-0 handle; callers divide it into frames
// themselves.
void imageSize(int32_t entry, int32_t* w, int32_t* h) {
    int iw = 0, ih = 0;
    Img_GetSize(GraphicHandle(entry, 0), &iw, &ih);
    *w = iw;
    *h = ih;
}

// Blend mode for the character's blend kind at the given opacity, divided by
// k for the covered part of the half-covered look.
void setBlend(int32_t kind, int32_t opacity, int32_t k, bool halfCovered) {
    // For example, opacity 200 with k 3 gives part 66. Kind 0 keeps its plain mode only at full
    // opacity without the covered look. Kinds outside 0..3 leave the current blend mode as it was.
    const int32_t part = std::clamp(opacity / k, 0, 255);
    switch (kind) {
        case 0:
            if (opacity == 255 && !halfCovered)
                Gfx_SetBlendMode(0, 255);
            else
                Gfx_SetBlendMode(1, part);
            break;
        case 1:
            Gfx_SetBlendMode(2, part);
            break;
        case 2:
            Gfx_SetBlendMode(3, part);
            break;
        case 3:
            Gfx_SetBlendMode(11, part);
            break;
        default:
            break;
    }
}

// One image placed with its bottom centre at (x, bottom) in game pixels,
// half width and height already zoomed.
void drawFrame(KitHandle image, int64_t x, int64_t bottom, int64_t halfWidth, int64_t height, bool plain) {
    // A handle of zero or less draws nothing, so a derived image that could not be made is
    // skipped.
    if (image <= 0) return;
    // At scale 1 and 100% zoom the image is drawn unstretched, with its top-left corner at (x -
    // halfWidth, bottom - height).
    if (plain) {
        Gfx_DrawImage(static_cast<int>(x - halfWidth), static_cast<int>(bottom - height), image, 1);
        return;
    }
    // The rectangle in game pixels is multiplied by PixelScale. For example, x 100, halfWidth 16,
    // bottom 200, height 32 and scale 2 give (168, 336) to (232, 400).
    const int64_t s = PixelScale;
    Gfx_DrawImageStretched(static_cast<int>((x - halfWidth) * s), static_cast<int>((bottom - height) * s),
                           static_cast<int>((x + halfWidth) * s), static_cast<int>(bottom * s), image, 1);
}

// Shifts 16, 8 and 0 pick the three channel bytes of a packed colour word.
int32_t coloured(int32_t word, int32_t shift) {
    return (word >> shift) & 255;
}

}  // namespace

// Drawing once here also stores this sprite in the character's sprite pointer.
CharacterSprite::CharacterSprite(Game_Character* drawn) : character(drawn) {
    Draw();
}

void CharacterSprite::UpdateImage() {
    Game_Character& c = *character;
    const int32_t t = TileSize;
    const int32_t p = patternCount();
    const bool changedLooks = Game_RuntimeState.CharacterImagesChanged != 0;
    // Sheet data is recomputed only when the look differs from the cached one; otherwise the
    // cached sizes are reused.
    if (changedLooks || c.tileGraphic != cachedTile || c.chipFile != cachedName || c.chipKind != cachedKind) {
        cachedTile = c.tileGraphic;
        cachedName = c.chipFile;
        // Clearing the failure flag lets the new look be tried again.
        loadFailed = 0;
        imageEntry = -1;
        // A negative tile number means the character uses a chip image rather than a map tile.
        if (c.tileGraphic < 0) {
            cachedKind = 0;
            // A row starts with 2p frames, kind 1 adds two, and kind 2 uses 4p. The count is
            // halved when the sheet has no diagonal half. With p 3 and kind 0 on a four-direction
            // sheet, the row has 3 frames.
            framesPerRow = 2 * p;
            // With an empty chip file, imageEntry stays -1, so Draw stops at its handle check; the
            // frame sizes keep their earlier values.
            if (!c.chipFile.empty()) {
                cachedKind = c.chipKind;
                if (cachedKind == 1) framesPerRow = 2 * p + 2;
                if (cachedKind == 2) framesPerRow = 4 * p;
                if (!c.eightDirSheet) framesPerRow /= 2;
                if (cachedKind == -1) framesPerRow = 1;
                framesPerRow = std::max(framesPerRow, 1);
                // Kind -1 is a single image, one row down; every other kind has four direction
                // rows.
                const int32_t down = cachedKind == -1 ? 1 : 4;
                if (LoadGraphic(framesPerRow, down, 0, c.chipFile)) {
                    imageEntry = FindGraphic(c.chipFile);
                    int32_t w = 0, h = 0;
                    imageSize(imageEntry, &w, &h);
                    // Integer division: a 96x128 sheet with 3 frames per row gives 32x32 frames.
                    frameWidth = w / framesPerRow;
                    frameHeight = h / down;
                    // Kind -1 never goes through the direction branch in Draw, so it keeps this
                    // position 1 permanently.
                    if (cachedKind == -1) framePosition = 1;
                } else {
                    loadFailed = 1;
                }
            }
            // This runs even when nothing was loaded, so it then halves the previous frame width.
            halfWidth = frameWidth / 2;
        } else {
            // The tile character is cut out of the base tile image in TileSize squares, 8 per row.
            // Its position is the tile number plus one, because position 0 is the whole image.
            if (LoadGraphic(t, t, 1, CurrentMap.BaseTileImage))
                imageEntry = FindGraphic(CurrentMap.BaseTileImage);
            framePosition = c.tileGraphic + 1;
            frameWidth = frameHeight = t;
            halfWidth = t / 2;
            framesPerRow = 8;
        }
    }
    // The frame size is copied to the character on every call, not only when the image changes.
    c.frameWidth = frameWidth;
    c.frameHeight = frameHeight;

    // Tile characters have no shadow. Setting spriteState to -1 forces a shadow recheck if the
    // character later gets a chip.
    if (c.tileGraphic >= 0) {
        shadowEntry = -1;
        c.spriteState = -1;
    } else {
        // The first page byte chooses the shadow; 255, also used when there are no bytes, means no
        // shadow.
        const int32_t number = c.pageBytes.empty() ? 255 : c.pageBytes[0];
        if (number != c.spriteState || changedLooks) {
            c.spriteState = static_cast<int16_t>(number);
            shadowFramesPerRow = std::max(c.eightDirSheet ? 2 * p : p, 1);
            shadowEntry = -1;
            const std::string name =
                number != 255 && shadowsOn() ? SystemDb.GetString(9, number, 0) : std::string();
            if (!name.empty() && LoadGraphic(shadowFramesPerRow, 4, 0, name)) {
                shadowEntry = FindGraphic(name);
                int32_t w = 0, h = 0;
                imageSize(shadowEntry, &w, &h);
                // For example, a 192-pixel-wide shadow sheet with 6 frames per row gives a half
                // width of 16.
                shadowHalfWidth = w / shadowFramesPerRow / 2;
                shadowHeight = h / 4;
            }
        }
    }

    // Overlays are rechecked only when the character raises this flag, and the flag is consumed
    // here.
    if (!c.overlayChanged) return;
    c.overlayChanged = 0;
    // A change of the base chip kind since the overlays were loaded, or the global images flag,
    // forces every overlay to reload.
    const bool reloadAll = overlayKind != cachedKind || changedLooks;
    overlayKind = cachedKind;
    if (overlays.size() != c.overlayFiles.size()) overlays.resize(c.overlayFiles.size());
    for (size_t i = 0; i < overlays.size(); ++i) {
        OverlayChip& o = overlays[i];
        std::string& name = c.overlayFiles[i];
        // An overlay is kept when its name is unchanged and it is either loaded or empty.
        if (!reloadAll && o.name == name && (o.entry >= 0 || name.empty())) continue;
        o = OverlayChip{};
        o.name = name;
        if (name.empty()) continue;
        // Tile characters cannot carry overlays. The error is reported and the name is cleared on
        // the character too, so it is not tried again.
        if (c.tileGraphic >= 0) {
            ReportError(true, LocalizedText("タイル画像には重ねキャラチップは使えません！"),
                        ErrorLocationText(), "");
            name.clear();
            o.name.clear();
            continue;
        }
        // Each overlay is cut into the same grid as the base sheet, so one frame position fits
        // both.
        const int32_t across = cachedKind == -1 ? 1 : framesPerRow;
        const int32_t down = cachedKind == -1 ? 1 : 4;
        if (!LoadGraphic(across, down, 0, name)) continue;
        o.entry = FindGraphic(name);
        int32_t w = 0, h = 0;
        imageSize(o.entry, &w, &h);
        o.frameWidth = w / across;
        o.frameHeight = h / down;
        o.halfWidth = o.frameWidth / 2;
        o.height = o.frameHeight;
        // The overlay sheet must match the base sheet's size exactly. For example, a base of 3
        // frames of 32 pixels is 96 wide, so a 128-wide overlay is reported and dropped.
        if (w != framesPerRow * frameWidth || h != down * frameHeight) {
            ReportError(
                true,
                FormatText(LocalizedText(
                               "重ねキャラチップのサイズがベースと異なります！ > 横%d 縦%d (ベース %d x %d)"),
                           w, h, framesPerRow * frameWidth, down * frameHeight),
                ErrorLocationText(), "");
            name.clear();
            o = OverlayChip{};
        }
    }
}

void CharacterSprite::Draw() {
    if (!character) return;
    // The back-pointer is set before the map check, so it holds even when nothing is drawn.
    character->sprite = this;
    // A map id of -1 means no map is loaded, so there is nothing to place the character on.
    if (CurrentMap.MapId == -1) return;
    UpdateImage();
    if (loadFailed) return;
    Game_Character& c = *character;
    const Game_Map& map = CurrentMap;
    const int32_t t = TileSize;
    SetMaskUse(c.spriteEffect);

    // Kinds 1 and 2 show different frames while the character is busy or has stand animation mode
    // 1.
    const bool animating = c.IsBusy() || c.standAnimMode == 1;
    const int32_t d = c.direction;
    const int32_t p = c.pattern;
    const int32_t frames = framesPerRow;
    const int32_t shadowFrames = shadowFramesPerRow;
    const int32_t patterns = patternCount();
    int32_t frame = framePosition;
    int32_t shadowFrame = shadowFramePosition;
    // Direction picks the row. Tile characters and kind -1 keep the cached framePosition.
    if (c.tileGraphic < 0 && cachedKind >= 0) {
        const bool diagonal = c.eightDirSheet && d % 2 == 1;
        // Straight directions 2, 4, 6 and 8 give rows 0 to 3. Diagonals 1, 3, 7 and 9 give rows 0
        // to 3 in the right half of an eight-direction sheet.
        const int32_t row = diagonal ? (d == 3 ? 1 : d == 7 ? 2 : d == 9 ? 3 : 0) : (d - 2) / 2;
        const int32_t half = diagonal ? frames / 2 : 0;
        const int32_t start = row * frames + half;
        // For example, kind 0 with 3 frames, direction 6 and pattern 1 gives row 2, start 6 and
        // frame 8; positions count from 1.
        if (cachedKind == 0) frame = start + p + 1;
        // When idle, kind 1 shows the row's first frame; when animating it skips that frame and
        // shows pattern + 2.
        if (cachedKind == 1) frame = start + (animating ? p + 2 : 1);
        // When animating, kind 2 shifts to the second block of pattern frames in the row.
        if (cachedKind == 2) frame = (animating ? patterns : 0) + p + start + 1;
        shadowFrame = row * shadowFrames + (diagonal ? shadowFrames / 2 : 0) + p + 1;
    }
    const int32_t positions = GraphicHandleCount(imageEntry);
    // The override is used only when it names an existing position between 1 and the count minus
    // one.
    if (c.frameOverride >= 1 && c.frameOverride < positions) frame = c.frameOverride;
    framePosition = frame;
    shadowFramePosition = shadowFrame;

    screenX = c.ScreenX(true) + map.ShakeOffsetX;
    screenY = c.ScreenY(true) + map.ShakeOffsetY;
    groundY = c.GroundScreenY() + map.ShakeOffsetY;
    priority = c.drawnAbove ? 999 : 0;
    blendKind = c.blend;

    // Fades from fadeStart toward fadeTarget as fadeLeft counts down. For example, start -200,
    // target 0 and 10 of 20 frames left give -100. The max with 1 avoids dividing by zero.
    const int64_t fade = int64_t{c.fadeTarget} -
                         (int64_t{c.fadeTarget} - c.fadeStart) * c.fadeLeft / std::max(c.fadeFrames, 1);
    opacity = static_cast<int32_t>(std::min<int64_t>(c.opacity, 255 - SoftModeFlag) + fade);
    if (opacity == 0) return;
    // The half-covered look is skipped while jumping or standing above the ground.
    const bool halfCovered = map.IsTranslucentAt(c.x, c.y) && c.jumpLeft == 0 && c.height < 1;
    setBlend(c.blend, opacity, halfCovered ? 3 : 1, halfCovered);

    const KitHandle image = GraphicHandle(imageEntry, frame);
    if (imageEntry < 0 || image <= 0 || frame < 1) return;

    const int64_t zoom = map.ZoomPercent;
    // Scales a coordinate away from the zoom centre. For example, v 300, centre 200 and zoom 150
    // give 350.
    auto zoomed = [zoom](int64_t v, int64_t centre) { return v + (zoom - 100) * (v - centre) / 100; };
    const int64_t x = zoomed(screenX, map.ZoomX);
    int64_t y = zoomed(screenY, map.ZoomY);
    int64_t ground = zoomed(groundY, map.ZoomY);
    const int64_t width = int64_t{frameWidth} * zoom / 100;
    const int64_t height = int64_t{frameHeight} * zoom / 100;
    const int64_t half = int64_t{halfWidth} * zoom / 100;
    const int64_t screenW = ScreenWidth / PixelScale;
    const int64_t screenH = ScreenHeight / PixelScale;
    // Characters more than a tile off screen are not drawn. Above the screen, the test uses the
    // ground line with a four-tile margin.
    if (x + width < -t || x - width > screenW + t || ground < -4 * t || y - height > screenH + t) return;
    // The global Y offset is added after culling, so it does not change which characters are
    // skipped.
    y += SystemState.CharacterYOffset;
    ground += SystemState.CharacterYOffset;
    const bool plain = PixelScale == 1 && zoom == 100;

    if (shadowEntry >= 0 && shadowsOn()) {
        const int32_t count = GraphicHandleCount(shadowEntry);
        // The shadow frame is clamped into the sheet's valid positions.
        const int32_t sf = std::clamp(shadowFrame, 1, std::max(count - 1, 1));
        const int64_t l = int64_t{shadowHalfWidth} * zoom / 100;
        const int64_t a = int64_t{shadowHeight} * zoom / 100;
        // Height above the ground shrinks the shadow. For example, half width 16 and height 40
        // give insets of 3 across and 5 down.
        const int64_t u = std::max(c.height, 0);
        const int64_t inX = std::min(l / 5, u / 4);
        const int64_t inY = std::min(l / 2, u / 8);
        const int64_t s = PixelScale >= 2 ? PixelScale : 1;
        Gfx_DrawImageStretched(static_cast<int>((x - l + inX) * s), static_cast<int>((ground - a + inY) * s),
                               static_cast<int>((x + l - inX) * s), static_cast<int>((ground - inY) * s),
                               GraphicHandle(shadowEntry, sf), 1);
    }

    int32_t totals[3] = {0, 0, 0};
    const bool colourEffect = c.effectTimer >= 1 || c.cyclePeriod >= 1;
    if (colourEffect) {
        // a is the effect progress in thousandths. b is the cycle value: mode 0 uses |phase -
        // period| / period, mode 1 uses (period - phase) / period, and other modes reuse a.
        const int64_t a = int64_t{c.effectTimer} * 1000 / std::max(c.effectFrames, 1);
        const int64_t period = std::max(c.cyclePeriod, 1);
        int64_t b = a;
        if (c.cycleMode == 0) b = std::llabs(int64_t{c.cyclePhase} - c.cyclePeriod) * 1000 / period;
        if (c.cycleMode == 1) b = (int64_t{c.cyclePeriod} - c.cyclePhase) * 1000 / period;
        int32_t brightness[3];
        for (int i = 0; i < 3; ++i) {
            // Byte 100 is neutral, and each step from it is scaled by 2.55. For example, a 500
            // with byte 0 gives -50 * 2.55, which truncates to -127.
            const int32_t shift = 16 - 8 * i;
            const int32_t first =
                static_cast<int32_t>(a * (coloured(c.effectColor, shift) - 100) / 1000 * 2.55);
            totals[i] =
                static_cast<int32_t>(2.55 * (b * (coloured(c.cycleParam, shift) - 100) / 1000) + first);
            // Negative totals darken the first pass. Positive totals are left to the additive
            // second pass.
            brightness[i] = totals[i] < 0 ? 255 + totals[i] : 255;
        }
        Gfx_SetBrightness(brightness[0], brightness[1], brightness[2]);
    }

    // Each image of the character: the frame, then its overlays with the same frame position.
    struct Layer {
        KitHandle image;
        int64_t halfWidth;
        int64_t height;
    };
    // The base frame comes first. Each loaded overlay is drawn at the same frame position with its
    // own zoomed size.
    std::vector<Layer> images{{image, half, height}};
    for (const OverlayChip& o : overlays)
        if (o.entry >= 0)
            images.push_back({GraphicHandle(o.entry, frame), int64_t{o.halfWidth} * zoom / 100,
                              int64_t{o.height} * zoom / 100});

    if (!halfCovered) {
        for (const Layer& l : images)
            drawFrame(l.image, x, y, l.halfWidth, l.height, plain);
    } else {
        // The bottom half tile of each layer is drawn at a third of the opacity, and the rest at
        // full opacity.
        const int32_t coveredRows = t / 2;
        const int64_t coveredHeight = int64_t{coveredRows} * zoom / 100;
        for (const Layer& l : images) {
            int w = 0, h = 0;
            // A layer whose size cannot be read is skipped entirely.
            if (Img_GetSize(l.image, &w, &h) != 0) continue;
            const int32_t rows = std::min(coveredRows, h);
            // The two parts are temporary derived images, deleted once this layer is drawn.
            const KitHandle bottom = Img_DeriveImage(0, h - rows, w, rows, l.image);
            const KitHandle top = Img_DeriveImage(0, 0, w, h - rows, l.image);
            setBlend(c.blend, opacity, 3, true);
            drawFrame(bottom, x, y, l.halfWidth, coveredHeight, plain);
            setBlend(c.blend, opacity, 1, true);
            drawFrame(top, x, y - coveredHeight, l.halfWidth, l.height - coveredHeight, plain);
            Sys_DeleteHandle(bottom);
            Sys_DeleteHandle(top);
        }
    }

    // The second pass draws the same layers in blend mode 2 with the positive totals as
    // brightness, which brightens the character.
    if (colourEffect) {
        Gfx_SetBlendMode(2, 255);
        Gfx_SetBrightness(std::clamp(totals[0], 0, 255), std::clamp(totals[1], 0, 255),
                          std::clamp(totals[2], 0, 255));
        for (const Layer& l : images)
            drawFrame(l.image, x, y, l.halfWidth, l.height, plain);
    }
    DrawScreenTone(false, false);
}
