/*
 * Loads the tile set's base image and autotile images into the graphic cache, turns the map's tile
 * flags into draw priorities, and draws the three map layers cell by cell. A cell value below
 * 100000 is a base tile, drawn with handle value + 1 and given priority index value + 32. A larger
 * value names autotile value / 100000 - 1, whose four low digits choose its quarter pieces.
 * cellProgress records the last layer drawn for each screen cell. A mode-0 pass resets it and
 * draws as far as priority allows, and later mode-1 passes for single rows continue from there.
 * DrawMapTiles also points SceneTilesetGraphics at the tiles it draws.
 */
#include "map/tileset_graphics.h"

#include <cmath>
#include <cstdlib>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/string_utils.h"
#include "map/game_map.h"
#include "map/map_shell_links.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "state/graphic_cache.h"
#include "state/screen_mask.h"
#include "state/system_state.h"
#include "texts/localized_text.h"

namespace {

constexpr int32_t kGridSize = 200;
constexpr int32_t kEmptyCell = 100000;

int64_t positiveModulo(int64_t value, int64_t divisor) {
    // The result lies in 0 to divisor - 1, so -3 modulo 10 gives 7.
    const int64_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

int32_t digit(int32_t value, int32_t place) {
    return value / place % 10;
}

// A cell outside the stored layers (a map file whose layers are shorter
// than its header says) reads as empty.
int32_t cellAt(int32_t layer, int64_t column, int64_t row) {
    const auto& layers = CurrentMap.Map.layers;
    if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return kEmptyCell;
    const auto& columns = layers[static_cast<size_t>(layer)];
    if (column < 0 || static_cast<size_t>(column) >= columns.size()) return kEmptyCell;
    const auto& cells = columns[static_cast<size_t>(column)];
    if (row < 0 || static_cast<size_t>(row) >= cells.size()) return kEmptyCell;
    return cells[static_cast<size_t>(row)];
}

int32_t imageWidth(int32_t entry, int32_t* height) {
    int w = 0, h = 0;
    // Handle 0 is the whole image, so this gives the full image size.
    Img_GetSize(GraphicHandle(entry, 0), &w, &h);
    *height = h;
    return w;
}

void reportSize(const std::string& first) {
    ReportError(true, first, LocalizedText("このままでは強制終了の可能性があります。"),
                LocalizedText("「タイルセット設定」で適切なタイル用ファイルを選択してください"));
}

// The cache position of the piece that quarter q of autotile k shows with
// the pattern digit d, at animation frame p: pieces are half tiles counted
// row by row over the image's own width.
int32_t autotilePiece(int32_t entry, int32_t frame, int32_t quarter, int32_t d) {
    const size_t e = static_cast<size_t>(entry);
    // Example: frame 1, quarter 3 and digit 2 give row 5 and column 3, so with 6 pieces across the
    // position is 5 * 6 + 3 + 1 = 34.
    const int32_t across = e < GraphicCache.splitX.size() ? GraphicCache.splitX[e] : 0;
    const int32_t row = 2 * d + (quarter >= 2 ? 1 : 0);
    const int32_t column = 2 * frame + (quarter % 2);
    return row * across + column + 1;
}

// Draws one image of the tiles at game pixel (x, y) with its size, scaled by
// the pixel scale and zoomed about the map's zoom centre.
void drawTileImage(int32_t handle, int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t scale = PixelScale;
    const int32_t zoom = CurrentMap.ZoomPercent;
    if (scale == 1 && zoom == 100) {
        Gfx_DrawImage(x, y, handle, 1);
        return;
    }
    const int64_t zx = int64_t{CurrentMap.ZoomX} * scale;
    const int64_t zy = int64_t{CurrentMap.ZoomY} * scale;
    if (SystemState.SmoothMapDrawing == 1) {
        // Moves a coordinate away from the zoom centre in proportion to the zoom beyond 100
        // percent: at zoom 200, v = 150 with centre 100 becomes 200.
        auto place = [&](double v, double centre) { return v + (v - centre) * (zoom - 100) / 100.0; };
        const double x1 = place(double{1.0} * x * scale, static_cast<double>(zx));
        const double x2 = place(double{1.0} * (x + w) * scale, static_cast<double>(zx));
        const double y1 = place(double{1.0} * y * scale, static_cast<double>(zy));
        const double y2 =
            place(double{1.0} * (y + h) * scale, static_cast<double>(zy)) + scale * zoom / 100.0 * 0.5;
        Gfx_DrawImageStretchedF(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                                static_cast<float>(y2), handle, 1);
        return;
    }
    auto place = [&](int64_t v, int64_t centre) {
        return static_cast<int>(v + (v - centre) * (zoom - 100) / 100);
    };
    Gfx_DrawImageStretched(place(int64_t{x} * scale, zx), place(int64_t{y} * scale, zy),
                           place(int64_t{x + w} * scale, zx), place(int64_t{y + h} * scale, zy), handle, 1);
}

int32_t priorityOf(const TilesetGraphics& tiles, int64_t tile) {
    return tile >= 0 && static_cast<size_t>(tile) < tiles.priorities.size()
               ? tiles.priorities[static_cast<size_t>(tile)]
               : 0;
}

void computeVisibleRange(TilesetGraphics& tiles) {
    const int32_t t = TileSize;
    auto count = [t](int32_t pixels) {
        int32_t n = (pixels + t - 1) / t + 1;
        // One more tile is added unless n tiles already reach 32 pixels past the span. For
        // example, 240 pixels with t = 16 gives 16 tiles, 256 - 240 = 16 is under 32, so the count
        // is 17.
        if (pixels - n * t + 32 >= 1) ++n;
        return n;
    };
    tiles.visibleRows = count(ScreenHeight / PixelScale);
    tiles.visibleColumns = count(ScreenWidth / PixelScale);
    tiles.visibleRangeValid = true;
}

// Draws the cells of one screen row r whose layers are due in this pass.
void drawRow(TilesetGraphics& tiles, int32_t mode, int32_t r, int32_t tileCount) {
    const Game_Map& map = CurrentMap;
    const int32_t t = TileSize;
    const int32_t half = t / 2;
    const int64_t w = map.Width();
    const int64_t h = map.Height();
    // cameraY is in map pixels. mapRow may fall outside the map, and storedRow wraps it for
    // looping maps.
    const int64_t mapRow = tiles.cameraY / t + r;
    const int64_t storedRow = positiveModulo(mapRow, h);
    const int32_t y = r * t - tiles.cameraY % t;
    // Screen row -1 maps to grid row 1 and screen column -1 to grid column 0; kGridSize bounds
    // both.
    int32_t* grid = &tiles.cellProgress[static_cast<size_t>(r + 2) * kGridSize];
    for (int32_t c = -1; c < tiles.visibleColumns && c + 1 < kGridSize; ++c) {
        const int64_t mapColumn = tiles.cameraX / t + c;
        if (!map.LoopX && (mapColumn < 0 || mapColumn >= w)) continue;
        const int64_t storedColumn = positiveModulo(mapColumn, w);
        const int32_t x = c * t - tiles.cameraX % t;
        int32_t& progress = grid[c + 1];
        // Starts at the layer after the last one drawn for this cell; layers run from 0 to 2.
        for (int32_t layer = progress + 1; layer <= 2; ++layer) {
            const int32_t v = cellAt(layer, storedColumn, storedRow);
            if (v < 0) {
                ReportError(
                    true, LocalizedText("【エラー】"),
                    LocalizedText("存在しないタイル番号でマップを表示しています、指定箇所を今使用中のチップで"
                                  "上書きしてください"),
                    FormatText(LocalizedText("　=>　タイルID %d 　座標(レイヤー%d X:%d Y:%d)"), v, layer + 1,
                               static_cast<int>(storedColumn), static_cast<int>(storedRow)));
                MapShellLinks.endGame(1);
                return;
            }
            if (v < kEmptyCell) {
                // Base tiles beyond the image's tile count are skipped.
                if (v >= tileCount) continue;
                // A tile with a higher priority than this pass ends the cell for this pass, upper
                // layers included, and leaves progress for a later pass to resume from.
                if (priorityOf(tiles, int64_t{v} + 32) > mode) break;
                progress = layer;
                drawTileImage(GraphicHandle(tiles.baseEntry, v + 1), x, y, t, t);
                continue;
            }
            const int32_t k = v / kEmptyCell - 1;
            // The empty value 100000 gives k = 0, which the test below skips.
            if (priorityOf(tiles, k) > mode) break;
            // Values past 3,200,000 name autotiles beyond the 31 a tile set has.
            if (v > 3300000 || k == 0 || k > 31 || !tiles.autotilePresent[static_cast<size_t>(k - 1)])
                continue;
            const int32_t entry = tiles.autotileEntries[static_cast<size_t>(k - 1)];
            const int32_t frames = tiles.autotileFrames[static_cast<size_t>(k - 1)];
            if (entry < 0 || frames <= 0) continue;
            progress = layer;
            const int32_t frame = tiles.animationFrame % frames;
            // The thousands digit picks the top-left piece, followed by top-right, bottom-left and
            // bottom-right, matching the quarter offsets below.
            const int32_t digits[4] = {digit(v, 1000), digit(v, 100), digit(v, 10), digit(v, 1)};
            for (int32_t q = 0; q < 4; ++q)
                drawTileImage(GraphicHandle(entry, autotilePiece(entry, frame, q, digits[q])),
                              x + (q % 2) * half, y + (q / 2) * half, half, half);
        }
    }
}

}  // namespace

TilesetGraphics::TilesetGraphics() {
    autotileEntries.fill(-1);
    autotileFrames.fill(0);
    autotilePresent.fill(0);
    priorities.assign(CurrentMap.TileFlags.size(), 0);
    cellProgress.assign(static_cast<size_t>(kGridSize) * kGridSize, -1);
    Reload();
}

void TilesetGraphics::Reload() {
    LoadImages();
    const std::vector<int32_t>& flags = CurrentMap.TileFlags;
    if (priorities.size() < flags.size()) priorities.resize(flags.size(), 0);
    for (size_t i = 0; i < flags.size(); ++i)
        priorities[i] = (flags[i] & 0x10) ? 2 : ((flags[i] & 0x100) ? 1 : 0);
}

void TilesetGraphics::LoadImages() {
    const int32_t t = TileSize;
    baseName = CurrentMap.BaseTileImage;
    for (size_t i = 0; i < autotileNames.size(); ++i)
        autotileNames[i] = CurrentMap.AutotileImages[i];
    baseEntry = -1;
    if (!baseName.empty()) {
        // The base image is split into t by t tiles, and the autotiles below into half tiles.
        if (LoadGraphic(t, t, 1, baseName)) baseEntry = FindGraphic(baseName);
        int32_t h = 0;
        const int32_t w = imageWidth(baseEntry, &h);
        if (baseEntry >= 0 && w != 8 * t)
            reportSize(FormatText(
                LocalizedText("基本タイルセットの横サイズが%dピクセルになっていません！ => 横%dピクセル"),
                8 * t, w));
        // Grows TileFlags to 8 entries per image row of tiles plus 31: a 256-pixel-tall image at t
        // = 16 needs 16 * 8 + 31 = 159.
        const size_t needed = static_cast<size_t>(h / t) * 8 + 31;
        if (CurrentMap.TileFlags.size() < needed) CurrentMap.TileFlags.resize(needed, 0);
    }
    for (size_t i = 0; i < autotileNames.size(); ++i) {
        autotileEntries[i] = -1;
        autotileFrames[i] = 0;
        autotilePresent[i] = autotileNames[i].empty() ? 0 : 1;
        if (!autotilePresent[i]) continue;
        if (LoadGraphic(t / 2, t / 2, 1, autotileNames[i]))
            autotileEntries[i] = FindGraphic(autotileNames[i]);
        if (autotileEntries[i] < 0) continue;
        int32_t h = 0;
        const int32_t w = imageWidth(autotileEntries[i], &h);
        // Each frame is one tile wide, so a 48-pixel-wide image at t = 16 has 3 frames.
        autotileFrames[i] = w / t;
        if (w < t || h < 5 * t)
            reportSize(FormatText(
                LocalizedText(
                    "オートタイル「%s」が既定値より小さいサイズです！ => 横%d x 縦%dピクセル(既定 %d x %d)"),
                autotileNames[i].c_str(), w, h, t, 5 * t));
    }
}

int32_t TilesetGraphics::TileInfo(int32_t kind, int32_t autotile, int32_t x, int32_t y, int32_t layer,
                                  bool byQuarter) const {
    // x and y count half tiles, so x / 2 and y / 2 name the cell and their parities give the
    // quarter.
    const int32_t v = cellAt(layer, x / 2, y / 2);
    const int32_t k = v / kEmptyCell - 1;
    const bool known = k >= 1 && k <= 31;
    const int32_t frames = known ? autotileFrames[static_cast<size_t>(k - 1)] : 0;
    const int32_t frame = animationFrame % (frames > 0 ? frames : 1);
    const int32_t quarter = static_cast<int32_t>(positiveModulo(x, 2) + 2 * positiveModulo(y, 2));
    const int32_t places[4] = {1000, 100, 10, 1};
    switch (kind) {
        case 0:
            // In the whole-cell form, v = 1203412 gives 3412 + 1111 = 4523, which raises each
            // digit by one as the quarter form does.
            return byQuarter ? digit(v, places[quarter]) + 1 : v % 10000 + 1111;
        case 1:
            return frame + 1;
        case 2:
            return frames;
        case 3:
            if (!byQuarter) return -1;
            return autotilePiece(known ? autotileEntries[static_cast<size_t>(k - 1)] : -1, frame, quarter,
                                 digit(v, places[quarter]));
        case 4:
            // The counter ticks in a full animation cycle, matching the division by 20 in
            // DrawMapTiles.
            return frames * 20;
        case 5:
            return autotile;
        default:
            return kind;
    }
}

void DrawMapTiles(TilesetGraphics& tiles, int32_t mode, int32_t row) {
    Game_Map& map = CurrentMap;
    if (Game_ScreenMask.MaskScreenCreated) SetMaskUse(SystemState.MapMaskSetting);
    if (tiles.baseName != map.BaseTileImage) tiles.Reload();
    if (map.ZoomPercent <= 0) return;
    const int32_t t = TileSize;
    const int64_t h = map.Height();
    // A map without cells, or damaged layers, has nothing to draw.
    if (map.Width() <= 0 || h <= 0 || t <= 0) return;
    const int32_t tileCount =
        GraphicHandleCount(tiles.baseEntry) > 0 ? GraphicHandleCount(tiles.baseEntry) - 1 : 0;
    SceneTilesetGraphics = &tiles;
    const int64_t heightPixels = h * t;
    if (mode == 0) {
        // A full pass brings cameraY into the range 0 to map height minus 1 before the shake is
        // applied, and clears every cell's progress.
        tiles.cameraY = static_cast<int32_t>(positiveModulo(tiles.cameraY, heightPixels));
        tiles.cameraX -= map.ShakeOffsetX;
        tiles.cameraY -= map.ShakeOffsetY;
        std::fill(tiles.cellProgress.begin(), tiles.cellProgress.end(), -1);
    } else {
        // Later passes keep the sign of cameraY. Mode 1 below adds a map height to its copy when
        // both cameraY and cameraY plus the shake are negative.
        tiles.cameraY = static_cast<int32_t>(tiles.cameraY % heightPixels);
    }
    tiles.animationFrame = map.AnimationCounter / 20;
    Gfx_SetBlendMode(0, 255);
    if (!tiles.visibleRangeValid) computeVisibleRange(tiles);

    if (mode == 1) {
        int64_t cameraY = tiles.cameraY;
        if (cameraY < 0 && cameraY + map.ShakeOffsetY < 0) cameraY += heightPixels;
        // row is a map row and r is its screen row. Rows outside the drawn range, or outside a
        // non-looping map, draw nothing.
        const int64_t r = row - cameraY / t;
        if (r > tiles.visibleRows || r < -1 || r + 2 >= kGridSize) return;
        if (!map.LoopY && (row < 0 || row >= h)) return;
        drawRow(tiles, mode, static_cast<int32_t>(r), tileCount);
        return;
    }
    for (int32_t r = -1; r < tiles.visibleRows; ++r) {
        if (r + 2 >= kGridSize) break;
        const int64_t mapRow = tiles.cameraY / t + r;
        if (!map.LoopY && (mapRow < 0 || mapRow >= h)) continue;
        drawRow(tiles, mode, r, tileCount);
    }
}
