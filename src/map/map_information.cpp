/*
 * Answers the information items that scripts read of a character, of a map position and of the
 * event under a screen point. CharacterInformation switches on the item number and reads wrapped
 * coordinates, chosen-page data and sprite state. PositionInformation turns tile positions into
 * half tiles and sends each item to a tag, event, passability, tile-number or autotile look-up on
 * CurrentMap. Items 12 and 18 to 20 also change the character (the page is chosen again, the
 * sprite image refreshed), so reading them is not free of effects.
 */
#include "map/map_information.h"

#include <algorithm>
#include <cstdlib>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/string_utils.h"
#include "data/game_basic_data.h"
#include "data/tile_set.h"
#include "map/character_sprite.h"
#include "map/character_steps.h"
#include "map/game_character.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/map_arithmetic.h"
#include "map/tileset_graphics.h"
#include "texts/localized_text.h"

namespace {

// Null for the player and followers by their flags, and for any character that is not a
// Game_Event.
Game_Event* asEvent(Game_Character* c) {
    return c->isPlayer || c->isFollower ? nullptr : dynamic_cast<Game_Event*>(c);
}

// A coordinate in half tiles, in tiles, on an axis of size tiles; a map of
// no size leaves it as it is.
int32_t tilesOnAxis(int32_t half, int32_t size) {
    // Example: half 7 on a 10-tile axis gives (3 + 10) % 10 = 3; half -2 gives (-1 + 10) % 10 = 9,
    // so one lap left of the map wraps back in. A value more than one lap below zero stays
    // negative.
    if (size <= 0) return half / 2;
    return static_cast<int32_t>((int64_t{half / 2} + size) % size);
}

// The same wrap in half tiles: half -1 on a 10-tile axis gives (-1 + 20) % 20 = 19.
int32_t halfTilesOnAxis(int32_t half, int32_t size) {
    if (size <= 0) return half;
    return static_cast<int32_t>((int64_t{half} + 2 * int64_t{size}) % (2 * int64_t{size}));
}

// True when the looped screen position lies within one tile of the left, right and top of the
// screen and within two tiles below it; the screen size is divided by the pixel scale, taken as at
// least 1 so a zero scale cannot divide by zero.
bool onScreen(const Game_Character& c) {
    const int64_t lapX = int64_t{CurrentMap.Width()} * TileSize;
    const int64_t lapY = int64_t{CurrentMap.Height()} * TileSize;
    // The remainder keeps the sign, so a position left of or above the origin stays negative and
    // is tested against -TileSize as it is.
    const int64_t sx = lapX > 0 ? c.ScreenX(true) % lapX : c.ScreenX(true);
    const int64_t sy = lapY > 0 ? c.ScreenY(true) % lapY : c.ScreenY(true);
    const int32_t scale = std::max(PixelScale, 1);
    return sx > -TileSize && sx < ScreenWidth / scale + TileSize && sy > -TileSize &&
           sy < ScreenHeight / scale + 2 * TileSize;
}

// The pattern of item 16, chosen by chipKind: -1 and unknown kinds give 0, kind 0 the pattern
// itself, kind 1 the pattern + 1 only while busy, and kind 2 the pattern shifted by PatternCount
// while busy.
int32_t animationPattern(Game_Character& c) {
    switch (c.chipKind) {
        case -1:
            return 0;
        case 0:
            return c.pattern;
        case 1:
            return c.IsBusy() ? c.pattern + 1 : 0;
        case 2:
            return c.IsBusy() ? c.pattern + LoadedBasicData.PatternCount : c.pattern;
        default:
            return 0;
    }
}

// The player also counts as moving for a pixel step this frame or in the previous one (entry 0 of
// the Prev arrays) and while busy; every other character counts only IsMoving and its current
// pixel step.
int32_t movingFlag(Game_Character& c) {
    if (c.isPlayer)
        return c.IsBusy() || c.pixelStepX || c.pixelStepY || c.pixelStepXPrev[0] || c.pixelStepYPrev[0] ? 1
                                                                                                        : 0;
    return c.IsMoving() || c.pixelStepX || c.pixelStepY ? 1 : 0;
}

// 0 for a non-event, no chosen page, a page index out of range or fewer than 3 extra bytes, so the
// indexes 1 and 2 passed here are always in range when read.
int32_t pageExtent(const Game_Event* e, size_t index) {
    if (!e || e->chosenPage < 0 || static_cast<size_t>(e->chosenPage) >= e->mapEvent.pages.size()) return 0;
    const std::vector<uint8_t>& bytes = e->mapEvent.pages[static_cast<size_t>(e->chosenPage)].extraBytes;
    return bytes.size() >= 3 ? bytes[index] : 0;
}

}  // namespace

int32_t CharacterInformation(Game_Character* c, int32_t item) {
    if (!c) return -1;
    Game_Event* e = asEvent(c);
    // Erased events give -1 for the page, trigger, pattern and tile items only when the data
    // version is 321 or later.
    const bool erasedLook = e && e->erased && LoadedBasicData.DataVersion >= 321;
    if (erasedLook && (item == 12 || item == 13 || item == 16 || item == 20)) return -1;
    // Only an event with a negative chosenPage has no page; a character that is not an event never
    // does.
    const bool noPage = e && e->chosenPage < 0;
    switch (item) {
        case 0:
            return tilesOnAxis(c->x, CurrentMap.Width());
        case 1:
            return tilesOnAxis(c->y, CurrentMap.Height());
        case 2:
            return halfTilesOnAxis(c->x, CurrentMap.Width());
        case 3:
            return halfTilesOnAxis(c->y, CurrentMap.Height());
        case 4:
            return c->height;
        case 5:
            return c->direction;
        case 6:
            // The screen position is asked with looping only on an axis where the map loops.
            return c->ScreenX(CurrentMap.LoopX != 0);
        case 7:
            return c->ScreenY(CurrentMap.LoopY != 0);
        case 8:
            return c->pageBytes.empty() ? -1 : c->pageBytes[0];
        case 9:
            // TileTagAt reads the half tile as the head and takes the tag of the feet row below
            // it.
            return CurrentMap.TileTagAt(c->x, c->y);
        case 10:
            return c->id;
        case 11:
            return onScreen(*c) ? 1 : 0;
        case 12:
            if (!e) return 0;
            // The page is chosen again before reading, so the reply is current even between
            // frames; it is shownPage plus 1.
            e->ChoosePage(1);
            return e->shownPage + 1;
        case 13:
            if (!e) return 0;
            // From data version 230 an event with no page reports -1 instead of its stored
            // trigger.
            return noPage && LoadedBasicData.DataVersion >= 230 ? -1 : e->trigger;
        case 14:
            return pageExtent(e, 1);
        case 15:
            return pageExtent(e, 2);
        case 16:
            return noPage ? 0 : animationPattern(*c);
        case 17:
            return noPage ? 0 : movingFlag(*c);
        case 18:
        case 19:
        case 20:
            // Items 18 to 20 refresh the sprite image first, so the frame count and cached tile
            // belong to the current graphic; a character drawn as a tile (tileGraphic not -1)
            // reports a 1-by-1 frame grid.
            if (!c->sprite) return 0;
            c->sprite->UpdateImage();
            if (item == 18) return c->tileGraphic != -1 ? 1 : c->sprite->framesPerRow;
            if (item == 19) return c->tileGraphic != -1 ? 1 : 4;
            return c->sprite->cachedTile + 1;
        case 21:
            // The pixel offsets read as 0 while the character has no sprite.
            return c->sprite ? c->pixelX : 0;
        case 22:
            return c->sprite ? c->pixelY : 0;
        case 23:
            return c->speed;
        case 24:
            return c->frequency;
        case 25:
            return c->animSpeed;
        case 26:
            return c->opacity;
        default:
            return 0;
    }
}

namespace {

// Test play reports the first position outside the map of a run.
void checkPosition(int32_t x, int32_t y, bool halfTiles) {
    // Reports only in test play and only once per run: PositionCheckPending is cleared below after
    // the first position outside the map, even when the data version is too low for the report to
    // be shown.
    if (!TestPlay || !PositionCheckPending || PositionErrorsSilenced) return;
    // In half tiles the limits double: a 20-by-15 map allows x 0 to 39 and y 0 to 29.
    const int64_t s = halfTiles ? 2 : 1;
    const int64_t w = CurrentMap.Width() * s;
    const int64_t h = CurrentMap.Height() * s;
    if (x >= 0 && y >= 0 && x < w && y < h) return;
    if (LoadedBasicData.DataVersion >= 230)
        ReportError(true,
                    LocalizedText("【変数操作+】ﾃｽﾄﾌﾟﾚｲ専用ｴﾗｰ：指定した「位置」は画面外です "
                                  "(動作は可、このｴﾗｰは1度だけ表示されます)"),
                    FormatText(LocalizedText("指定した位置 X %d Y %d  （マップ限界 X %d  Y %d）"), x, y,
                               static_cast<int32_t>(w - 1), static_cast<int32_t>(h - 1)),
                    ErrorLocationText());
    PositionCheckPending = 0;
}

// 0 for a negative tile number or one past the end of the tag table.
int32_t tagOf(int32_t tile) {
    const std::vector<uint8_t>& tags = CurrentMap.TileTags;
    return tile >= 0 && static_cast<size_t>(tile) < tags.size() ? tags[static_cast<size_t>(tile)] : 0;
}

// The tag of the tile at a half tile, from the top layer down.
int32_t topTagAt(int32_t x, int32_t y) {
    // The first nonzero tag from layer 2 down wins, so an untagged upper tile lets a lower tag
    // through.
    for (int32_t layer = 2; layer >= 0; --layer)
        if (const int32_t tag = tagOf(CurrentMap.TileAt(x, y, layer))) return tag;
    return 0;
}

int32_t layerTag(int32_t x, int32_t y, int32_t layer, bool halfTiles) {
    if (halfTiles) return tagOf(CurrentMap.TileAt(x, y, layer));
    // In whole tiles the tag is read on the feet row (half row 2y + 1) of both half columns, and
    // the larger tag wins; tile (3, 4) reads half columns 6 and 7 on half row 9.
    const int32_t hx = Wrap32(2 * int64_t{x});
    const int32_t feet = Wrap32(2 * int64_t{y} + 1);
    return std::max(tagOf(CurrentMap.TileAt(hx, feet, layer)),
                    tagOf(CurrentMap.TileAt(AddWrapped(hx, 1), feet, layer)));
}

// Repacks the flag bits into the item's bits: 1 for 0x10, 2 for 0x100, 4 for 0x200, 8 for 0x40 and
// 16 for 0x80; -1 when the tile has no flags entry.
int32_t packedFlags(int32_t tile) {
    const int32_t* f = CurrentMap.FlagsOf(tile);
    if (!f) return -1;
    return ((*f & 0x10) ? 1 : 0) | ((*f & 0x100) ? 2 : 0) | ((*f & 0x200) ? 4 : 0) | ((*f & 0x40) ? 8 : 0) |
           ((*f & 0x80) ? 16 : 0);
}

// 0 when a character may enter the position, else 1; free also asks for no
// event there.
int32_t blocked(int32_t x, int32_t y, bool halfTiles, bool free) {
    const Game_Map& map = CurrentMap;
    // Half tiles use the single half-tile walk test; free also requires IsEventFreeAt at the same
    // half tile.
    if (halfTiles) return map.IsTileWalkable(x, y) && (!free || IsEventFreeAt(x, y)) ? 0 : 1;
    const int32_t hx = Wrap32(2 * int64_t{x});
    const int32_t hy = Wrap32(2 * int64_t{y});
    const uint8_t offset = LoadedBasicData.TallFootprint;
    bool open = false;
    if (offset == 1)
        // Asked as for a character with the offset, whose head may stand in
        // the half row above the map.
        open = map.IsPassable(hx, hy, 0, 1, true) && map.IsPassable(hx, AddWrapped(hy, -1), 0, 1, true);
    else if (offset == 0)
        open = map.IsPassable(hx, hy, 0, 1, false);
    // In whole tiles the event test looks only at the tile's top-left half tile.
    return open && (!free || IsEventFreeAt(hx, hy)) ? 0 : 1;
}

// The autotile details of the topmost autotile layer (2, then 1; else 0) at
// a half tile, from the tile graphics. A place outside the map is read where
// it wraps to, as the tile look-ups read the layer and tile number there.
int32_t tileInformation(int32_t kind, int32_t x, int32_t y, bool halfTiles) {
    x = WrapIndex(x, 2 * int64_t{CurrentMap.Width()});
    y = WrapIndex(y, 2 * int64_t{CurrentMap.Height()});
    // Layer 2 is taken before layer 1, and the search stops at the first whose tile number is 1 to
    // 31; when neither is, layer 0 is read and must itself be 1 to 31, else -1.
    int32_t layer = 0;
    for (int32_t l = 2; l >= 1 && layer == 0; --l) {
        const int32_t t = CurrentMap.TileAt(x, y, l);
        if (t >= 1 && t <= 31) layer = l;
    }
    const int32_t tile = CurrentMap.TileAt(x, y, layer);
    if (!SceneTilesetGraphics || tile < 1 || tile > 31) return -1;
    return SceneTilesetGraphics->TileInfo(kind, tile, x, y, layer, halfTiles);
}

int32_t eventAt(int32_t x, int32_t y, bool halfTiles) {
    for (const Game_Event& e : CurrentMap.Events) {
        // Only events whose eraseFrames is -1 are found, and the first match in list order wins,
        // not the smallest ID.
        if (e.eraseFrames != -1) continue;
        // Whole tiles halve the half-tile position with truncation toward zero, so half tile -1
        // counts as tile 0.
        const int32_t ex = halfTiles ? e.x : e.x / 2;
        const int32_t ey = halfTiles ? e.y : e.y / 2;
        if (ex == x && ey == y) return e.id;
    }
    return -1;
}

}  // namespace

int32_t PositionInformation(int32_t x, int32_t y, int32_t item, bool halfTiles) {
    // Every item first runs the test-play check on the position as given.
    checkPosition(x, y, halfTiles);
    const Game_Map& map = CurrentMap;
    // Whole tiles are doubled to half tiles with 32-bit wrap, so a huge script value cannot
    // overflow; x = 5 gives hx = 10.
    const int32_t hx = halfTiles ? x : Wrap32(2 * int64_t{x});
    const int32_t hy = halfTiles ? y : Wrap32(2 * int64_t{y});
    const int32_t version = LoadedBasicData.DataVersion;
    switch (item) {
        case 0:
            // In whole tiles, and in half tiles for data versions 203 to 317, the tag comes from
            // TileTagAt; other half-tile reads take topTagAt at that exact half tile.
            if (!halfTiles || (version >= 203 && version <= 317)) return map.TileTagAt(hx, hy);
            return topTagAt(x, y);
        case 1:
            return eventAt(x, y, halfTiles);
        case 2:
        case 3:
            return blocked(x, y, halfTiles, item == 3);
        case 4: {
            int32_t tile = 0;
            // Item 4 takes the topmost nonzero tile number from layer 2 down (0 when all are
            // empty) before the version conversion.
            for (int32_t layer = 2; layer >= 0 && tile == 0; --layer)
                tile = map.TileAt(hx, hy, layer);
            return ConvertTileNumberForVersion(tile, -1);
        }
        case 5:
        case 6:
        case 7:
            return ConvertTileNumberForVersion(map.TileAt(hx, hy, item - 5), -1);
        case 8:
        case 9:
        case 10:
            return layerTag(x, y, item - 8, halfTiles);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            // Items 11 to 15 ask for kinds 0 to 4; item 16 asks for kind 5 and converts it as a
            // tile number.
            return tileInformation(item - 11, hx, hy, halfTiles);
        case 16:
            return ConvertTileNumberForVersion(tileInformation(5, hx, hy, halfTiles), -1);
        case 17:
        case 18:
        case 19:
            // Items 17 to 19 pack the flags of layers 0 to 2.
            return packedFlags(map.TileAt(hx, hy, item - 17));
        default:
            return 0;
    }
}

int32_t EventUnderScreenPoint(int32_t x, int32_t y) {
    const Game_Map& map = CurrentMap;
    const int64_t t = TileSize;
    const int64_t lapX = int64_t{map.Width()} * t;
    const int64_t lapY = int64_t{map.Height()} * t;
    // A map without width or height has no pixel to hit, and this return also keeps the modulo
    // below from dividing by zero.
    if (lapX <= 0 || lapY <= 0) return -1;
    // The screen point plus the scroll divided by 4 is folded into one lap twice, so negative sums
    // also land in 0 to lap - 1; lapX 640, ScrollX / 4 = 600 and x = 100 give 700 % 640 = 60.
    const int64_t mx = ((map.ScrollX / 4 + int64_t{x} + lapX) % lapX + lapX) % lapX;
    const int64_t my = ((map.ScrollY / 4 + int64_t{y} + lapY) % lapY + lapY) % lapY;
    int32_t found = -1;
    for (const Game_Event& e : map.Events) {
        const int64_t dx = mx - e.drawnX / 4;
        const int64_t dy = my - e.drawnY / 4;
        // A hit lies in the event's tile column and in the lower half of its tile, or in the whole
        // tile when tallFootprint is set; with t = 16 that is rows 8 to 15, or 0 to 15 for a tall
        // footprint.
        const int64_t k = e.tallFootprint ? t / 2 : 0;
        if (dx >= 0 && dx < t && dy >= t / 2 - k && dy < t && (found == -1 || e.id < found)) found = e.id;
    }
    return found;
}
