// Where characters may stand and step, from the three tile layers and the
// tile flags: bits 0-3 close the bottom, left, right and top edge (all four:
// a wall); 0x10 drawn above characters; 0x20 the four bits close quarters
// instead (8 top-left, 4 top-right, 2 bottom-left, 1 bottom-right); 0x40
// translucent feet; 0x80 counter; 0x200 the layer below applies as well.
#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "map/map_arithmetic.h"

namespace {

constexpr int32_t kEdgeBits = 0xF;
constexpr int32_t kAbove = 0x10;
constexpr int32_t kQuarters = 0x20;
constexpr int32_t kTranslucent = 0x40;
constexpr int32_t kCounter = 0x80;
constexpr int32_t kLayerBelow = 0x200;

bool odd(int64_t v) {
    return (v % 2 + 2) % 2 == 1;
}

// Whether the quarter of a tile that half tile (column, row) lies in is closed.
bool quarterClosed(int32_t f, int64_t column, int64_t row) {
    if (!odd(column)) return (odd(row) && (f & 2)) || (!odd(row) && (f & 8));
    return (!odd(row) && (f & 4)) || (odd(row) && (f & 1));
}

// The edge bit a move in direction d crosses: 2 bottom, 4 left, 6 right, 8 top.
int32_t edgeBit(int32_t d) {
    const int32_t shift = d / 2 - 1;
    return shift >= 0 && shift < 4 ? 1 << shift : 0;
}

// The rules of one tile for one of the character's two columns (i 0 left, 1 right).
bool tileLetsPass(int32_t f, int32_t d, int32_t w, int32_t i, int64_t x, int64_t y, int64_t column,
                  int64_t row) {
    if (f & kQuarters) {
        if (w == 2 && (f & kEdgeBits)) return false;
        return !quarterClosed(f, column, row);
    }
    if (d == 6 && i == 0 && (f & 4) && odd(x)) return false;
    if (d == 4 && i == 1 && (f & 2) && odd(x)) return false;
    if (w == 1 && (f & edgeBit(d))) {
        if ((d == 6 || d == 4) && i == 0 && !odd(x)) return false;
        if (d == 2 && !odd(y)) return false;
        if (d == 8 && odd(y)) return false;
    }
    if (w == 2 && ((d == 2 && (f & 1)) || (d == 8 && (f & 8)) || (d == 4 && (f & 2)) || (d == 6 && (f & 4))))
        return false;
    return (f & kEdgeBits) != kEdgeBits;
}

}  // namespace

bool Game_Map::IsPassable(int32_t x, int32_t y, int32_t d, int32_t w, bool tall) const {
    if (!IsValidPosition(x, y, tall)) return false;
    const int64_t row = int64_t{y} + 1;
    for (int32_t i = 0; i < 2; ++i) {
        const int64_t column = int64_t{x} + i;
        const int32_t wrappedColumn = Wrap32(column);
        const int32_t wrappedRow = Wrap32(row);
        for (int32_t layer = 2; layer >= 0; --layer) {
            int32_t t = TileAt(wrappedColumn, wrappedRow, layer);
            while (t == 0 && layer > 0)
                t = TileAt(wrappedColumn, wrappedRow, --layer);
            const int32_t* f = FlagsOf(t);
            if (!f) return false;
            if (!tileLetsPass(*f, d, w, i, x, y, column, row)) return false;
            if (!(*f & kLayerBelow)) break;
        }
    }
    return true;
}

bool Game_Map::IsTileWalkable(int32_t x, int32_t y) const {
    const int64_t w2 = 2 * int64_t{Width()};
    const int64_t h2 = 2 * int64_t{Height()};
    if (!LoopX && (x < 0 || x > w2 - 1)) return false;
    if (!LoopY && (y < 0 || y > h2 - 1)) return false;
    for (int32_t layer = 2; layer >= 0; --layer) {
        int32_t t = TileAt(x, y, layer);
        while (t == 0 && layer > 0)
            t = TileAt(x, y, --layer);
        const int32_t* f = FlagsOf(t);
        if (!f) return false;
        if ((*f & kEdgeBits) == kEdgeBits) return false;
        if (*f & kLayerBelow) continue;
        if (*f & kQuarters) return !quarterClosed(*f, x, y);
        if (*f & kAbove) continue;
        return true;
    }
    return true;
}

bool Game_Map::IsTranslucentAt(int32_t x, int32_t y) const {
    if (MapId == -1 || TileFlags.empty()) return false;
    auto flags = [&](int32_t t) {
        const int32_t* f = FlagsOf(t);
        return f ? *f : TileFlags.back();
    };
    const int32_t feet = AddWrapped(y, 1);
    for (int32_t layer = 2; layer >= 0; --layer)
        if ((flags(TileAt(x, feet, layer)) & kTranslucent) &&
            (flags(TileAt(AddWrapped(x, 1), feet, layer)) & kTranslucent))
            return true;
    return false;
}

bool Game_Map::IsCounterAt(int32_t x, int32_t y) const {
    if (MapId == -1) return false;
    auto counter = [&](int32_t t) {
        const int32_t* f = FlagsOf(t);
        return f && (*f & kCounter);
    };
    if (LoadedBasicData.FullTileMove) {
        for (int32_t layer = 2; layer >= 0; --layer) {
            const int32_t t = TileAt(x, y, layer);
            if (t != -1 && counter(t)) return true;
        }
        return false;
    }
    for (int32_t layer = 2; layer >= 0; --layer) {
        bool blocked = false;
        bool any = false;
        for (int64_t dy = 0; dy <= 1; ++dy)
            for (int64_t dx = -1; dx <= 1; ++dx) {
                const int32_t t = TileAt(Wrap32(x + dx), Wrap32(y + dy), layer);
                if (t == -1) blocked = true;
                if (counter(t)) any = true;
            }
        if (!blocked && any) return true;
    }
    return false;
}

int32_t Game_Map::TileTagAt(int32_t x, int32_t y) const {
    if (MapId == -1) return 0;
    auto tag = [&](int32_t t) -> int32_t {
        return t >= 0 && static_cast<size_t>(t) < TileTags.size() ? TileTags[static_cast<size_t>(t)] : 0;
    };
    const int32_t feet = AddWrapped(y, 1);
    for (int32_t layer = 2; layer >= 0; --layer) {
        const int32_t a = tag(TileAt(x, feet, layer));
        const int32_t b = tag(TileAt(AddWrapped(x, 1), feet, layer));
        if (a != 0 || b != 0) return a > b ? a : b;
    }
    return 0;
}
