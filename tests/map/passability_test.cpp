// Passability and the tile queries on small written maps.
#include <gtest/gtest.h>

#include "map/game_map.h"
#include "support/map_game.h"

namespace {

// Tiles by stored value (tile number = value + 32) and their flags.
const std::map<char, int32_t> kSymbols = {{'.', 0},   {'b', 1},  {'l', 2}, {'r', 3}, {'t', 4},
                                          {'q', 5},   {'#', 6},  {'c', 7}, {'o', 8}, {'u', 9},
                                          {'x', -33}, {'g', 10}, {'h', 11}};
const std::map<int32_t, int32_t> kFlags = {{33, 0x1},  {34, 0x2},  {35, 0x4},  {36, 0x8},
                                           {37, 0x28}, {38, 0xF},  {39, 0x80}, {40, 0x200},
                                           {41, 0x10}, {42, 0x40}, {43, 0x40}};

MapSketch edgeMap() {
    MapSketch m;
    m.rows = {
        "..............",
        ".b.l.r.t.q.#..",
        "..............",
        "..............",
    };
    m.symbols = kSymbols;
    m.flags = kFlags;
    return m;
}

}  // namespace

class Passability : public MapGameTest {};

TEST_F(Passability, EdgesQuartersAndWallsByStepWidthParityAndDirection) {
    Start(edgeMap(), 0, 3);
    struct Case {
        const char* tile;
        int32_t x, y, d, w;
        bool expected;
    };
    // Half-tile columns: b 2-3, l 6-7, r 10-11, t 14-15, q 18-19, # 22-23;
    // the row of those tiles is half rows 2-3, and a character's feet are y + 1.
    const Case cases[] = {
        {"bottom, feet in the bottom half, down", 2, 2, 2, 1, false},
        {"bottom, feet in the top half, down", 2, 1, 2, 1, true},
        {"bottom, full tiles, down", 2, 1, 2, 2, false},
        {"bottom, full tiles, feet low, down", 2, 2, 2, 2, false},
        {"bottom, up", 2, 2, 8, 1, true},
        {"top, feet in the top half, up", 14, 1, 8, 1, false},
        {"top, feet in the bottom half, up", 14, 2, 8, 1, true},
        {"top, full tiles, up", 14, 2, 8, 2, false},
        {"left, on the tile, left", 6, 2, 4, 1, false},
        {"left, inside the tile, left", 7, 2, 4, 1, true},
        {"left, entering from the left half, left", 5, 2, 4, 1, false},
        {"left, full tiles", 6, 2, 4, 2, false},
        {"left, right", 6, 2, 6, 1, true},
        {"right, on the tile, right", 10, 2, 6, 1, false},
        {"right, right half, right", 11, 2, 6, 1, false},
        {"right, from the left, right", 9, 2, 6, 1, true},
        {"quarter, top-left closed, feet in the top half", 18, 1, 0, 1, false},
        {"quarter, feet in the bottom half", 18, 2, 0, 1, true},
        {"quarter, full tiles", 18, 2, 0, 2, false},
        {"quarter, right column on the closed quarter", 17, 1, 0, 1, false},
        {"quarter, on its open right half", 19, 1, 0, 1, true},
        {"wall", 22, 2, 0, 1, false},
        {"wall under the right column", 21, 2, 0, 1, false},
        {"beside the wall", 20, 2, 0, 1, true},
        {"left of the map", -1, 0, 0, 1, false},
        {"past the right edge", 27, 0, 0, 1, false},
        {"last column", 26, 0, 0, 1, true},
        {"above the map", 0, -1, 0, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurrentMap.IsPassable(c.x, c.y, c.d, c.w, false), c.expected) << c.tile;
    EXPECT_TRUE(CurrentMap.IsPassable(0, -1, 0, 1, true)) << "a tall footprint reaches one half row higher";
}

TEST_F(Passability, LayersEmptyTilesAndBrokenCells) {
    MapSketch m;
    m.rows = {"....", ". #.", ".#..", "...."};
    m.upper[0] = {"    ", "    ", " .  ", "    "};
    m.upper[1] = {"    ", "    ", " o  ", "    "};
    m.symbols = kSymbols;
    m.flags = kFlags;
    m.flags[0] = 0xF;  // the empty tile
    Start(m, 0, 0);
    // Drawing a broken cell ends the game, so it comes in after the first frame.
    CurrentMap.Map.layers[0][2][2] = kSymbols.at('x');
    // Tile (1, 1) is empty on every layer and takes tile 0's flags.
    EXPECT_FALSE(CurrentMap.IsPassable(2, 1, 0, 1, false));
    // Tile (1, 2): layer 2 has a tile that lets the layers below apply; layer
    // 1 has an open tile, so the wall of layer 0 does not count.
    EXPECT_TRUE(CurrentMap.IsPassable(2, 3, 0, 1, false));
    // Tile (2, 2) holds a broken cell (tile index -1).
    EXPECT_EQ(CurrentMap.TileAt(4, 4, 0), -1);
    EXPECT_FALSE(CurrentMap.IsPassable(4, 3, 0, 1, false));
}

TEST_F(Passability, LayerBelowAppliesUnderAPassThroughTile) {
    MapSketch m;
    m.rows = {"....", ".#..", "....", "...."};
    m.upper[0] = {"    ", "    ", "    ", "    "};
    m.upper[1] = {"    ", " o  ", "    ", "    "};
    m.symbols = kSymbols;
    m.flags = kFlags;
    Start(m, 0, 0);
    EXPECT_FALSE(CurrentMap.IsPassable(2, 1, 0, 1, false));
    EXPECT_TRUE(CurrentMap.IsPassable(4, 1, 0, 1, false));
}

TEST_F(Passability, TileQueries) {
    MapSketch m;
    m.rows = {"....", "gh.c", "#q..", "...."};
    m.upper[0] = {"    ", " u  ", "    ", "    "};
    m.symbols = kSymbols;
    m.flags = kFlags;
    m.tags = {{32, 0}, {42, 7}, {43, 3}, {41, 9}, {33 + 6, 5}};
    Start(m, 0, 0);

    // Tile numbers wrap on every map, looping or not; a stored 100000 is tile 0.
    EXPECT_EQ(CurrentMap.TileAt(0, 2, 0), 42);
    EXPECT_EQ(CurrentMap.TileAt(-8, 2, 0), 42);
    EXPECT_EQ(CurrentMap.TileAt(-1, 2, 0), 39);
    EXPECT_EQ(CurrentMap.TileAt(0, 0, 1), 0);
    EXPECT_FALSE(CurrentMap.IsValidPosition(-1, 0, false));
    EXPECT_TRUE(CurrentMap.IsValidPosition(6, 0, false));
    EXPECT_FALSE(CurrentMap.IsValidPosition(7, 0, false));

    // Walkable half tiles: walls no, quarters by quarter, drawn-above tiles
    // take the layer below, outside the map no.
    EXPECT_FALSE(CurrentMap.IsTileWalkable(0, 4));
    EXPECT_FALSE(CurrentMap.IsTileWalkable(2, 4));  // quarter top-left closed
    EXPECT_TRUE(CurrentMap.IsTileWalkable(3, 4));
    EXPECT_TRUE(CurrentMap.IsTileWalkable(2, 2));  // layer 1 drawn above, layer 0 open
    EXPECT_FALSE(CurrentMap.IsTileWalkable(8, 0));

    // Translucent feet need the flag under both half tiles on one layer.
    EXPECT_TRUE(CurrentMap.IsTranslucentAt(0, 1));
    EXPECT_TRUE(CurrentMap.IsTranslucentAt(1, 1));  // tiles g and h both carry it
    EXPECT_FALSE(CurrentMap.IsTranslucentAt(3, 1));

    // Tags: the larger of the two half tiles under the feet, top layer first.
    EXPECT_EQ(CurrentMap.TileTagAt(0, 1), 7);
    EXPECT_EQ(CurrentMap.TileTagAt(1, 1), 9) << "layer 1's tag under one half tile comes first";
    EXPECT_EQ(CurrentMap.TileTagAt(2, 1), 9);
    EXPECT_EQ(CurrentMap.TileTagAt(4, 1), 0);

    // A counter within a tile beside or under the front position.
    EXPECT_TRUE(CurrentMap.IsCounterAt(6, 2));
    EXPECT_TRUE(CurrentMap.IsCounterAt(5, 1));
    EXPECT_FALSE(CurrentMap.IsCounterAt(2, 2));
}
