/*
 * Writes the map block and the player block into SaveBuffer and reads them back. The map block
 * holds scroll, size, the three tile layers, tile image names, tile flags, events, zoom and spare
 * values; the player block holds the player, the followers, the step history and the pixel trail.
 * The writers emit every field unconditionally, while the readers check SaveVersion and skip the
 * fields an older save lacks. Events, the player and each follower all pass through the same
 * writeCharacter/readCharacter pair, so the field order of that pair must match exactly. Each
 * reader returns false at its first failed read.
 */
#include "map/map_save_block.h"

#include <algorithm>
#include <cstring>

#include "base/error_report.h"
#include "base/save_buffer.h"
#include "base/save_reads.h"
#include "base/size_limits.h"
#include "data/tile_set.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "texts/localized_text.h"

namespace {

// Every write and read in this file goes through this one shared buffer, so the order of calls is
// the file format.
SaveBufferRecord& B = SaveBuffer;

// Overlay names read from a save are cut to this many characters.
constexpr uint16_t kOverlayNameMax = 259;

// Positions from damaged saves wrap at 32 bits instead of overflowing.
int32_t wrapped(int64_t v) {
    // Keeping only the low 32 bits: 4294967301 (2^32 + 5) becomes 5, and 2147483648 becomes
    // INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// The field order here is the contract with readCharacter. All fields are written, including the
// ones the reader only takes from newer save versions.
void writeCharacter(const Game_Character& c) {
    B.WriteI32(c.id);
    B.WriteI32(c.x);
    B.WriteI32(c.y);
    B.WriteI32(c.height);
    B.WriteU8(c.erased);
    B.WriteI32(c.tileGraphic);
    B.WriteShortString(c.chipFile);
    for (int16_t v : {c.opacity, c.blend, c.direction, c.pattern})
        B.WriteI16(v);
    B.WriteU8(c.routeForced);
    B.WriteU8(c.through);
    // Both routes serialize themselves into the same buffer; readCharacter reads them back with
    // Read(1) in the same order.
    c.route.Save();
    c.savedRoute.Save();
    for (int16_t v : {c.moveType, c.speed, c.frequency, c.animSpeed, c.routeIndex, c.savedRouteIndex})
        B.WriteI16(v);
    B.WriteU8(c.directionFixed);
    B.WriteU8(c.drawnAbove);
    B.WriteU8(c.turnedToPlayer);
    // The count goes out as a 32-bit value; the reader checks it with SaveCountFits, giving 4 as
    // the entry size.
    B.WriteI32(static_cast<int32_t>(c.extraValues.size()));
    for (int32_t v : c.extraValues)
        B.WriteI32(v);
    B.WriteU8(c.walkAnim);
    B.WriteU8(c.stepAnim);
    for (int32_t v : {c.cycleParam, c.cyclePeriod, c.cyclePhase, c.cycleMode, c.stepWidth, c.fadeTarget,
                      c.fadeFrames, c.fadeLeft})
        B.WriteI32(v);
    // The overlay count is stored as 16 bits, matching the ReadU16 on the reading side.
    B.WriteU16(static_cast<uint16_t>(c.overlayFiles.size()));
    for (const std::string& name : c.overlayFiles)
        B.WriteShortString(name);
    B.WriteI32(c.frameOverride);
    B.WriteU8(c.spriteEffect);
    B.WriteI32(c.pixelX);
    B.WriteI32(c.pixelY);
    B.WriteI32(c.standAnimMode);
    // Two 16-bit values share one 32-bit slot: basePattern in the low half, pageDirection in the
    // high half. For example, basePattern 3 and pageDirection 2 give 0x00020003, which is 131075.
    B.WriteI32(static_cast<int32_t>(static_cast<uint16_t>(c.basePattern) |
                                    (static_cast<uint32_t>(c.pageDirection) << 16)));
}

// Reads a character in writeCharacter's order. Fields that appeared in later versions are read
// only when the save is new enough: animation flags from 112, cycle values from 115, step width
// from 120, fade from 133, overlays and pixel offsets from 138, stand mode from 139 and the packed
// pattern from 140. Fields the save lacks keep whatever value c already had.
bool readCharacter(Game_Character& c) {
    const uint16_t v = SaveVersion;
    if (!SaveReadAll(c.id, c.x, c.y, c.height, c.erased)) return false;
    // The drawn position is derived from the tile position scaled by TileSize*2. It is computed in
    // 64 bits and then wrapped, so a wild coordinate cannot overflow.
    c.drawnX = wrapped(int64_t{c.x} * TileSize * 2);
    c.drawnY = wrapped(int64_t{c.y} * TileSize * 2);
    if (!SaveRead(c.tileGraphic)) return false;
    std::string chip;
    if (!B.ReadShortString(&chip)) return false;
    c.SetGraphic(chip);
    if (!SaveReadAll(c.opacity, c.blend, c.direction, c.pattern, c.routeForced, c.through)) return false;
    // A failed route read is marked as an over-read in the buffer here, before false is returned.
    if (!c.route.Read(1) || !c.savedRoute.Read(1)) {
        B.OverRead = 1;
        return false;
    }
    if (!SaveReadAll(c.moveType, c.speed, c.frequency, c.animSpeed, c.routeIndex, c.savedRouteIndex,
                     c.directionFixed, c.drawnAbove, c.turnedToPlayer))
        return false;
    int32_t count;
    // The count is checked with SaveCountFits, giving 4 bytes per entry, before it is used to size
    // the vector.
    if (!SaveRead(count) || !SaveCountFits(count, 4)) return false;
    c.extraValues.assign(static_cast<size_t>(count), 0);
    for (int32_t& e : c.extraValues)
        if (!SaveRead(e)) return false;
    if (v >= 112 && !SaveReadAll(c.walkAnim, c.stepAnim)) return false;
    if (v >= 115 && !SaveReadAll(c.cycleParam, c.cyclePeriod, c.cyclePhase, c.cycleMode)) return false;
    if (v >= 120 && !SaveRead(c.stepWidth)) return false;
    if (v >= 133 && !SaveReadAll(c.fadeTarget, c.fadeFrames, c.fadeLeft)) return false;
    // Overlay i goes to slot i + 1. The pixel offsets, read after the overlays, shift the drawn
    // position by 4 units per pixel. For example, drawnX 320 with pixelX 5 becomes 340.
    if (v >= 138) {
        uint16_t overlays;
        if (!B.ReadU16(&overlays) || !SaveCountFits(overlays, 2)) return false;
        for (uint16_t i = 0; i < overlays; ++i) {
            std::string name;
            if (!B.ReadShortString(&name)) return false;
            // Longer names were never written; they are cut as the editor cuts paths.
            if (name.size() > kOverlayNameMax) name.resize(kOverlayNameMax);
            c.SetOverlayGraphic(i + 1, name);
        }
        if (!SaveReadAll(c.frameOverride, c.spriteEffect, c.pixelX, c.pixelY)) return false;
        c.drawnX = wrapped(int64_t{c.drawnX} + int64_t{4} * c.pixelX);
        c.drawnY = wrapped(int64_t{c.drawnY} + int64_t{4} * c.pixelY);
    }
    if (v >= 139 && !SaveRead(c.standAnimMode)) return false;
    if (v >= 140) {
        int32_t packed;
        if (!SaveRead(packed)) return false;
        // Unpacks what writeCharacter packed: 131075 gives basePattern 3 and pageDirection 2. A
        // low half of 0xFFFF becomes -1 through the int16 cast.
        c.basePattern = static_cast<int16_t>(packed & 0xFFFF);
        c.pageDirection = static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16);
    }
    return true;
}

// Tells how many autotile names a save holds: 7 before version 115, 15 before 138, and 31 from 138
// on. WriteMapSave always writes 31, and slots past the count keep their current names.
int32_t autotileNameCount() {
    if (SaveVersion < 115) return 7;
    if (SaveVersion < 138) return 15;
    return 31;
}

}  // namespace

// Writes the map in the order ReadMapSave expects. Cells go out layer by layer, then column by
// column, then row by row, which is 3*w*h values in all. When LayerOmission is 1, a single -1 is
// written in place of the cells.
void WriteMapSave(const Game_Map& map) {
    B.WriteI32(map.MapId);
    B.WriteI32(map.ScrollX);
    B.WriteI32(map.ScrollY);
    const int32_t w = map.Width();
    const int32_t h = map.Height();
    B.WriteI32(w);
    B.WriteI32(h);
    if (SystemState.LayerOmission == 1) {
        B.WriteI32(-1);
    } else {
        for (int32_t layer = 0; layer < 3; ++layer)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t y = 0; y < h; ++y)
                    B.WriteI32(map.CellAt(layer, x, y));
    }
    B.WriteLongString(map.BaseTileImage);
    // Always 31 autotile names, the newest count in autotileNameCount.
    for (int32_t i = 0; i < 31; ++i)
        B.WriteLongString(map.AutotileImages[static_cast<size_t>(i)]);
    B.WriteI32(static_cast<int32_t>(map.TileFlags.size()));
    for (int32_t f : map.TileFlags)
        B.WriteI32(f);
    B.WriteI32(static_cast<int32_t>(map.Events.size()));
    for (const Game_Event& e : map.Events)
        writeCharacter(e);
    const MapZoom& z = map.zoom;
    // This order of the zoom values must match the SaveReadAll in ReadMapSave.
    for (int32_t v : {z.targetX, z.startX, z.targetY, z.startY, z.targetPercent, z.startPercent, z.duration,
                      z.framesLeft, map.ZoomX, map.ZoomY, map.ZoomPercent})
        B.WriteI32(v);
    B.WriteI32(static_cast<int32_t>(map.spareValues.size()));
    for (int32_t v : map.spareValues)
        B.WriteI32(v);
}

// Reads the block in WriteMapSave's order. With setUp, map.Setup runs first, so the map file's
// events, tile set and header exist before the saved values overwrite them. Without setUp, the
// values are read into the map as it already stands.
bool ReadMapSave(Game_Map& map, bool setUp) {
    const uint16_t v = SaveVersion;
    int32_t mapId;
    if (!SaveRead(mapId)) return false;
    map.MapId = mapId;
    if (setUp) map.Setup(mapId);
    if (!SaveReadAll(map.ScrollX, map.ScrollY)) return false;
    // Saves before version 105 carry neither size nor layers, so the layers from setup remain.
    if (v >= 105) {
        int32_t w, h;
        if (!SaveReadAll(w, h)) return false;
        if (w < 0 || h < 0 || w > kMaxMapSide || h > kMaxMapSide) {
            B.OverRead = 1;
            return false;
        }
        int32_t first;
        // The first value is peeked with memcpy without advancing Position. If it is not the -1
        // marker, the loop below reads it again as the first cell.
        if (B.Position + 4 > B.End) {
            B.OverRead = 1;
            return false;
        }
        std::memcpy(&first, B.Data + B.Position, 4);
        if (first == -1) {
            B.Position += 4;
            // Only the pending flag is set here; no cells are read for this map.
            Game_RuntimeState.MapLayersReloadPending = 1;
            // Without stored layers the map file gives them, at its present size.
            if (!setUp) {
                map.Map.header.width = w;
                map.Map.header.height = h;
            }
        } else {
            // The cell count is computed in 64 bits. For example, a 20x15 map gives 900 cells,
            // checked at 4 bytes each.
            if (!SaveCountFits(int64_t{3} * w * h, 4)) return false;
            Game_RuntimeState.MapLayersReloadPending = 0;
            map.Map.header.width = w;
            map.Map.header.height = h;
            // The layers are rebuilt as [3][w][h] and zeroed, so the nested loops fill them in the
            // writer's layer, column, row order.
            map.Map.layers.assign(
                3, std::vector<std::vector<int32_t>>(static_cast<size_t>(w),
                                                     std::vector<int32_t>(static_cast<size_t>(h), 0)));
            for (auto& layer : map.Map.layers)
                for (auto& column : layer)
                    for (int32_t& cell : column)
                        if (!SaveRead(cell)) return false;
        }
    }
    if (!B.ReadLongString(&map.BaseTileImage)) return false;
    for (int32_t i = 0; i < autotileNameCount(); ++i)
        if (!B.ReadLongString(&map.AutotileImages[static_cast<size_t>(i)])) return false;
    int32_t flagCount;
    // Saves of version 99 or lower store each flag as one byte; later saves store 4 bytes per
    // flag.
    if (!SaveRead(flagCount) || !SaveCountFits(flagCount, v <= 99 ? 1 : 4)) return false;
    map.TileFlags.assign(static_cast<size_t>(flagCount), 0);
    for (int32_t& f : map.TileFlags) {
        if (v <= 99) {
            uint8_t b;
            if (!SaveRead(b)) return false;
            f = b;
        } else if (!SaveRead(f)) {
            return false;
        }
    }
    // For saves before 138 that have more than 16 flags, 16 zero flags are inserted at index 16.
    // For example, 48 flags become 64, and old flag 20 moves to index 36.
    if (v < 138 && map.TileFlags.size() > 16) map.TileFlags.insert(map.TileFlags.begin() + 16, 16, 0);
    int32_t eventCount;
    // An event block takes well over 40 bytes.
    if (!SaveRead(eventCount) || !SaveCountFits(eventCount, 40)) return false;
    // The event list only grows. If the map now has more events than the save, the extra events
    // keep their set-up state. If the save has more, default events are appended, and a warning is
    // reported only when entering the map.
    if (static_cast<int32_t>(map.Events.size()) < eventCount) {
        map.Events.resize(static_cast<size_t>(eventCount));
        if (setUp)
            ReportError(
                true,
                LocalizedText("【警告】エディットにより、これから表示しようとしているマップのイベント数が、セ"
                              "ーブ時より少なくなっています！"),
                LocalizedText(
                    "安全のため、この後、マップを再移動するなどして、マップの再読み込みを行ってください。"),
                LocalizedText(
                    "このままイベントを起動させると、IDズレや強制終了エラーが発生する可能性があります"));
    }
    for (int32_t i = 0; i < eventCount; ++i)
        if (!readCharacter(map.Events[static_cast<size_t>(i)])) return false;
    // The zoom values exist only from version 114 on.
    if (v >= 114) {
        MapZoom& z = map.zoom;
        if (!SaveReadAll(z.targetX, z.startX, z.targetY, z.startY, z.targetPercent, z.startPercent,
                         z.duration, z.framesLeft, map.ZoomX, map.ZoomY, map.ZoomPercent))
            return false;
    }
    int32_t spareCount;
    if (!SaveRead(spareCount) || !SaveCountFits(spareCount, 4)) return false;
    map.spareValues.assign(static_cast<size_t>(spareCount), 0);
    for (int32_t& s : map.spareValues)
        if (!SaveRead(s)) return false;
    // For saves before 115, the tile set is taken again from the map header's number, and the
    // flags just read are replaced by that set's flags.
    if (v < 115) {
        const int32_t n = map.Map.header.tileSetNumber;
        if (n >= 0 && static_cast<size_t>(n) < LoadedTileSets.size()) {
            map.tileSet = LoadedTileSets[static_cast<size_t>(n)];
            map.TileFlags = map.tileSet.tileFlags;
        }
    }
    return true;
}

// Always writes kFollowerCount followers, padding missing ones with a default Game_Character. The
// trail count is the smaller of the two sizes, so the pairs stay matched; for example, 5 X values
// and 3 Y values give 3 pairs.
void WritePlayerSave(const Game_Player& player) {
    writeCharacter(player);
    B.WriteI32(kFollowerCount);
    for (int32_t i = 0; i < kFollowerCount; ++i)
        writeCharacter(static_cast<size_t>(i) < player.followers.size()
                           ? player.followers[static_cast<size_t>(i)]
                           : Game_Character());
    B.WriteU8(player.mirrorSteps);
    B.WriteU8(player.stepRecorded);
    B.WriteI32(static_cast<int32_t>(player.stepHistory.size()));
    for (int32_t s : player.stepHistory)
        B.WriteI32(s);
    const size_t trail = std::min(player.pixelTrailX.size(), player.pixelTrailY.size());
    B.WriteI32(static_cast<int32_t>(trail));
    for (size_t i = 0; i < trail; ++i) {
        B.WriteI32(player.pixelTrailX[i]);
        B.WriteI32(player.pixelTrailY[i]);
    }
}

// Reads what WritePlayerSave wrote. A save may hold fewer followers than kFollowerCount, and the
// followers not read keep their current state.
bool ReadPlayerSave(Game_Player& player) {
    if (!readCharacter(player)) return false;
    int32_t followers;
    if (!SaveRead(followers) || !SaveCountFits(followers, 40)) return false;
    // The party always has five followers; a save with more is damaged, one
    // with fewer fills the first ones.
    if (followers > kFollowerCount) {
        B.OverRead = 1;
        return false;
    }
    // resize keeps the existing followers and adds defaults up to kFollowerCount, so the index
    // loop below stays in range.
    player.followers.resize(kFollowerCount);
    for (int32_t i = 0; i < followers; ++i)
        if (!readCharacter(player.followers[static_cast<size_t>(i)])) return false;
    if (!SaveReadAll(player.mirrorSteps, player.stepRecorded)) return false;
    int32_t steps;
    if (!SaveRead(steps) || !SaveCountFits(steps, 4)) return false;
    player.stepHistory.assign(static_cast<size_t>(steps), 0);
    for (int32_t& s : player.stepHistory)
        if (!SaveRead(s)) return false;
    // Saves before 138 have no pixel trail, and the existing trail is left as it is.
    if (SaveVersion < 138) return true;
    int32_t trail;
    // Each trail entry is an X/Y pair, so 8 bytes per entry are checked.
    if (!SaveRead(trail) || !SaveCountFits(trail, 8)) return false;
    player.pixelTrailX.assign(static_cast<size_t>(trail), 0);
    player.pixelTrailY.assign(static_cast<size_t>(trail), 0);
    for (int32_t i = 0; i < trail; ++i)
        if (!SaveReadAll(player.pixelTrailX[static_cast<size_t>(i)],
                         player.pixelTrailY[static_cast<size_t>(i)]))
            return false;
    return true;
}
