// Tile drawing on the headless compositor: a colour-coded tile sheet and
// autotile, sampled per cell and per quarter.
#include <gtest/gtest.h>

#include "map/game_map.h"
#include "map/tileset_graphics.h"
#include "shell/engine_globals.h"
#include "shell/scene_object.h"
#include "support/screen_game.h"
#include "support/script_writer.h"
#include "variables/game_variables.h"

namespace {

constexpr int32_t kT = 32;

uint32_t tileColour(int32_t n) {
    return static_cast<uint32_t>((n * 15 + 10) << 16 | (200 - n * 10) << 8 | (n * 7 + 3));
}

uint32_t pieceColour(int32_t row, int32_t column) {
    return static_cast<uint32_t>((row * 25) << 16 | (column * 60 + 10) << 8 | 90);
}

std::vector<uint32_t> tileSheet(int32_t columns) {
    std::vector<uint32_t> colours;
    for (int32_t n = 0; n < columns * 2; ++n)
        colours.push_back(tileColour(n));
    return BlockPixels(columns, 2, kT, kT, colours);
}

// Two frames of autotile pieces: 4 columns and 10 rows of half tiles.
std::vector<uint32_t> autotileSheet() {
    std::vector<uint32_t> colours;
    for (int32_t r = 0; r < 10; ++r)
        for (int32_t c = 0; c < 4; ++c)
            colours.push_back(pieceColour(r, c));
    return BlockPixels(4, 10, kT / 2, kT / 2, colours);
}

int32_t autotile(int32_t k, int32_t digits) {
    return (k + 1) * 100000 + digits;
}

// A 3 x 3 map whose layer 0 shows tile y * 3 + x in cell (x, y).
class TileDrawing : public ::testing::Test {
  protected:
    ScreenGame game;
    std::vector<std::vector<int32_t>> layer1 =
        std::vector<std::vector<int32_t>>(3, std::vector<int32_t>(3, 100000));
    std::vector<std::vector<int32_t>> layer0;
    int32_t baseColumns = 8;

    void start() {
        game.options.mapWidth = 3;
        game.options.mapHeight = 3;
        game.options.startX = 1;
        game.options.startY = 1;
        game.AddImage("MapChip/tiles.tga", baseColumns * kT, 2 * kT, tileSheet(baseColumns));
        game.AddImage("MapChip/auto1.tga", 2 * kT, 5 * kT, autotileSheet());
        game.AddImage("MapChip/small.tga", 20, 20, BlockPixels(1, 1, 20, 20, {kRed}));
        game.options.editTileSets = [](TileSetList& sets) {
            sets[0].imageNames[0] = "MapChip/tiles.tga";
            sets[0].imageNames[1] = "MapChip/auto1.tga";
            sets[0].imageNames[2] = "MapChip/small.tga";
            sets[0].tileFlags.assign(32 + 16, 0);
            sets[0].tileFlags[32 + 9] = 0x100;  // between character rows
            sets[0].tileFlags[32 + 10] = 0x10;  // above the characters
        };
        if (layer0.empty()) {
            layer0.assign(3, std::vector<int32_t>(3, 0));
            for (int32_t x = 0; x < 3; ++x)
                for (int32_t y = 0; y < 3; ++y)
                    layer0[x][y] = y * 3 + x;
        }
        game.options.editMap = [this](MapData& map, int32_t) {
            map.layers[0] = layer0;
            map.layers[1] = layer1;
            map.layers[2] = std::vector<std::vector<int32_t>>(3, std::vector<int32_t>(3, 100000));
        };
        ASSERT_TRUE(game.Start());
        ASSERT_EQ(game.RunFrames(1), 1);
    }

    // Starts the game with the lines as an auto-run common event and runs
    // them until they set normal variable done, their last.
    void runLines(std::vector<EventCommand> lines, int32_t done) {
        lines.push_back(SetVar(Var(done), 1));
        game.options.commonEvents = {AutoRunCommonEvent(lines, done)};
        game.options.normalVariables = done + 10;
        start();
        game.RunFrames(3);
        ASSERT_EQ(Variables.GetVariable(Var(done)), 1);
    }

    TilesetGraphics& tiles() { return game.Harness().Run().scene->tileset; }

    void drawPass(int32_t mode, int32_t row = 0) {
        if (mode == 0) {
            ScreenGame::ClearScreen();
            tiles().cameraX = CurrentMap.ScrollX / 4;
            tiles().cameraY = CurrentMap.ScrollY / 4;
            tiles().visibleRangeValid = false;
        }
        DrawMapTiles(tiles(), mode, row);
    }

    static uint32_t cell(int32_t x, int32_t y) { return ScreenGame::Pixel(x * kT + kT / 2, y * kT + kT / 2); }
};

}  // namespace

TEST_F(TileDrawing, EachCellShowsItsTile) {
    start();
    drawPass(0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(cell(x, y), tileColour(y * 3 + x)) << x << "," << y;
    EXPECT_EQ(ScreenGame::Pixel(3 * kT + 5, 5), kBlack);  // outside a map that does not loop
    EXPECT_EQ(SceneTilesetGraphics, &tiles());
}

TEST_F(TileDrawing, ThreePassesDrawEachLayerOnceInItsPass) {
    layer0 = {{9, 3, 6}, {1, 4, 7}, {2, 5, 8}};  // column-major: cell (0,0) holds tile 9
    layer1[0][0] = 0;
    layer1[1][0] = 10;
    start();
    drawPass(0);
    EXPECT_EQ(cell(0, 0), kBlack);  // a priority-1 tile under a priority-0 one waits for its row
    EXPECT_EQ(cell(1, 0), tileColour(1));
    DrawMapTiles(tiles(), 1, 0);
    EXPECT_EQ(cell(0, 0), tileColour(0));
    EXPECT_EQ(cell(1, 0), tileColour(1));
    DrawMapTiles(tiles(), 1, 5);  // a row outside the map draws nothing
    DrawMapTiles(tiles(), 2, 0);
    EXPECT_EQ(cell(0, 0), tileColour(0));
    EXPECT_EQ(cell(1, 0), tileColour(10));
    EXPECT_EQ(cell(2, 2), tileColour(8));
}

TEST_F(TileDrawing, AutotileQuartersFollowThePatternDigitsAndTheFrame) {
    layer1[2][2] = autotile(1, 1234);
    layer1[0][1] = 3300000;         // names autotile 32, which no tile set has
    layer1[1][1] = autotile(5, 0);  // an autotile without an image lets layer 0 show
    start();
    for (int32_t counter : {0, 25, 45}) {
        CurrentMap.AnimationCounter = counter;
        drawPass(0);
        DrawMapTiles(tiles(), 2, 0);
        const int32_t p = counter / 20 % 2;
        const int32_t x = 2 * kT, y = 2 * kT, q = kT / 4;
        EXPECT_EQ(ScreenGame::Pixel(x + q, y + q), pieceColour(2, 2 * p)) << counter;
        EXPECT_EQ(ScreenGame::Pixel(x + 3 * q, y + q), pieceColour(4, 2 * p + 1)) << counter;
        EXPECT_EQ(ScreenGame::Pixel(x + q, y + 3 * q), pieceColour(7, 2 * p)) << counter;
        EXPECT_EQ(ScreenGame::Pixel(x + 3 * q, y + 3 * q), pieceColour(9, 2 * p + 1)) << counter;
    }
    EXPECT_EQ(cell(0, 1), tileColour(3));
    EXPECT_EQ(cell(1, 1), tileColour(4));
    EXPECT_EQ(tiles().TileInfo(0, 0, 4, 4, 1, false), 2345);
    EXPECT_EQ(tiles().TileInfo(0, 0, 5, 5, 1, true), 5);
    EXPECT_EQ(tiles().TileInfo(2, 0, 4, 4, 1, false), 2);
    EXPECT_EQ(tiles().TileInfo(4, 0, 4, 4, 1, false), 40);
    EXPECT_EQ(tiles().TileInfo(1, 0, 4, 4, 1, false), 45 / 20 % 2 + 1);
    EXPECT_EQ(tiles().TileInfo(3, 0, 5, 4, 1, true), 4 * 4 + 2 * (45 / 20 % 2) + 1 + 1);
    EXPECT_EQ(tiles().TileInfo(5, 17, 0, 0, 0, false), 17);
    EXPECT_EQ(tiles().TileInfo(9, 0, 0, 0, 0, false), 9);
}

TEST_F(TileDrawing, WrongSizedImagesAreReportedAndTheMapIsStillDrawn) {
    baseColumns = 7;
    start();
    const std::string reports = game.Reports();
    EXPECT_NE(reports.find("MapChip/small.tga"), std::string::npos);
    EXPECT_NE(reports.find("224"), std::string::npos);
    drawPass(0);
    EXPECT_EQ(cell(0, 0), tileColour(0));
    EXPECT_EQ(cell(1, 2), tileColour(7));  // row 2 of a 7-wide sheet starts with tile 7
}

TEST_F(TileDrawing, ZoomZeroDrawsNoTiles) {
    start();
    CurrentMap.ZoomPercent = 0;
    drawPass(0);
    EXPECT_EQ(cell(1, 1), kBlack);
    CurrentMap.ZoomPercent = 200;
    CurrentMap.ZoomX = 0;
    CurrentMap.ZoomY = 0;
    drawPass(0);
    EXPECT_EQ(ScreenGame::Pixel(kT + 5, 5), tileColour(0));  // cell (0,0) now covers 64 x 64 pixels
    EXPECT_EQ(ScreenGame::Pixel(2 * kT + 5, 5), tileColour(1));
}

// Command 124 reads the autotile details of a place from the tile graphics
// that drew the map: the topmost autotile layer, in tiles and in half tiles.
TEST_F(TileDrawing, PositionInformationReadsTheAutotileAtThePlace) {
    layer1[2][2] = autotile(1, 1234);
    constexpr int32_t kPosition = 2, kHalfTiles = 0x20;
    std::vector<EventCommand> lines = {Wait(1)};
    auto read = [&](int32_t v, int32_t item, int32_t x, int32_t y, int32_t mode) {
        lines.push_back(Line(124, {Var(v), (kPosition << 12) | (item << 16) | mode, x, y}));
    };
    for (int32_t item = 11; item <= 16; ++item) {
        read(item - 10, item, 2, 2, 0);
        read(item, item, 5, 4, kHalfTiles);
        read(item + 10, item, 1, 1, 0);
    }
    ASSERT_NO_FATAL_FAILURE(runLines(lines, 30));
    auto var = [](int32_t n) { return Variables.GetVariable(Var(n)); };
    struct Case {
        int32_t item, inTiles, inHalfTiles;
    };
    // The map's animation counter is below one autotile frame (20) here.
    const Case cases[] = {
        {11, 1234 + 1111, 2 + 1},  // the pattern digits, or the digit of the half tile's quarter
        {12, 1, 1},                // animation frame + 1
        {13, 2, 2},                // frames of the autotile image
        {14, -1, 4 * 4 + 1 + 1},   // the piece of the quarter, in half tiles only
        {15, 40, 40},              // frames x 20
        {16, 1, 1},                // the autotile number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(var(c.item - 10), c.inTiles) << "item " << c.item << " in tiles";
        EXPECT_EQ(var(c.item), c.inHalfTiles) << "item " << c.item << " in half tiles";
        EXPECT_EQ(var(c.item + 10), -1) << "item " << c.item << " where no autotile lies";
    }
}

// A position outside the map is read where it wraps to, as the tile look-ups
// read it: the autotile details come from the same cell as the layer and tile
// number did.
TEST_F(TileDrawing, PositionInformationOutsideTheMapReadsTheWrappedAutotile) {
    layer1[2][2] = autotile(1, 1234);
    constexpr int32_t kPosition = 2, kHalfTiles = 0x20;
    struct Place {
        int32_t x, y, mode;
    };
    // The 3 x 3 map is 6 x 6 half tiles; each place wraps to tile (2, 2), half tile (5, 4).
    const Place inside[] = {{2, 2, 0}, {5, 4, kHalfTiles}};
    const Place outside[] = {
        {5, 5, 0}, {-1, -1, 0}, {2, 8, 0}, {11, 10, kHalfTiles}, {-1, -2, kHalfTiles}, {5, -8, kHalfTiles},
    };
    std::vector<EventCommand> lines = {Wait(1)};
    int32_t v = 1;
    auto readAll = [&](const Place& p) {
        for (int32_t item = 11; item <= 16; ++item)
            lines.push_back(Line(124, {Var(v++), (kPosition << 12) | (item << 16) | p.mode, p.x, p.y}));
    };
    for (const Place& p : inside)
        readAll(p);
    for (const Place& p : outside)
        readAll(p);
    ASSERT_NO_FATAL_FAILURE(runLines(lines, 90));
    auto answers = [](int32_t first) {
        std::vector<int32_t> out;
        for (int32_t item = 11; item <= 16; ++item)
            out.push_back(Variables.GetVariable(Var(first++)));
        return out;
    };
    const std::vector<int32_t> inTiles = answers(1), inHalfTiles = answers(7);
    ASSERT_EQ(inTiles[0], 1234 + 1111) << "the autotile is read inside the map";
    for (size_t i = 0; i < std::size(outside); ++i) {
        const Place& p = outside[i];
        EXPECT_EQ(answers(13 + 6 * static_cast<int32_t>(i)), p.mode ? inHalfTiles : inTiles)
            << "at " << p.x << ", " << p.y << (p.mode ? " in half tiles" : " in tiles");
    }
}
