// The map scene through whole frames: tiles in their passes around the
// characters, parallax behind and fog in front, and the screen effects that
// scripts start drawn over it.
#include <gtest/gtest.h>

#include <algorithm>

#include "map/game_map.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/database_writer.h"
#include "support/map_game.h"
#include "support/screen_game.h"
#include "support/script_writer.h"
#include "variables/game_variables.h"

namespace {

constexpr int32_t kT = 32;
constexpr uint32_t kParallax = 0x305070, kHero = 0xC08040, kVillager = 0x40A0C0, kFog = 0x000028;
constexpr uint32_t kGround = 0x608030, kStone = 0x909090, kRoof = 0xB03020, kFence = 0x20B040,
                   kSky = 0x2040E0;

uint32_t mul(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// An opaque colour drawn over another at opacity a, as the compositor rounds it.
uint32_t blend(uint32_t top, uint32_t under, uint32_t a) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0})
        out |= (mul((top >> shift) & 255, a) + mul((under >> shift) & 255, 255 - a)) << shift;
    return out;
}

// Tiles 0 to 5: clear (alpha 0), ground, stone, roof (priority 1), fence
// (priority 1), sky (priority 2, its right half clear).
std::vector<uint32_t> tileSheet() {
    std::vector<uint32_t> px = BlockPixels(8, 1, kT, kT, {0, kGround, kStone, kRoof, kFence, kSky, 0, 0});
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < 8 * kT; ++x) {
            uint32_t& p = px[static_cast<size_t>(y * 8 * kT + x)];
            if (x < kT || x >= 6 * kT || (x >= 5 * kT + kT / 2 && x < 6 * kT)) p = 0;
        }
    return px;
}

void setCell(MapData& map, int32_t layer, int32_t x, int32_t y, int32_t v) {
    map.layers[static_cast<size_t>(layer)][static_cast<size_t>(x)][static_cast<size_t>(y)] = v;
}

// A 4 x 3 map: the player in cell (1, 1) with a frame two tiles tall, a
// villager in cell (3, 1), the parallax behind and (by script) the fog over it.
class MapScene : public ::testing::Test {
  protected:
    ScreenGame game;
    std::function<void(MapData&)> cells;

    void start(std::vector<EventCommand> script = {}) {
        game.options.mapWidth = 4;
        game.options.mapHeight = 3;
        game.options.startX = 1;
        game.options.startY = 1;
        game.AddImage("MapChip/scene.tga", 8 * kT, kT, tileSheet());
        game.AddImage("CharaChip/hero.png", 6 * kT, 8 * kT, BlockPixels(1, 1, 6 * kT, 8 * kT, {kHero}));
        game.AddImage("Chara/villager.png", 6 * kT, 4 * kT, BlockPixels(1, 1, 6 * kT, 4 * kT, {kVillager}));
        game.AddImage("Back/parallax.tga", 640, 480, BlockPixels(1, 1, 640, 480, {kParallax}));
        game.AddImage("Back/fog.tga", 640, 480, BlockPixels(1, 1, 640, 480, {kFog}));
        game.options.editTileSets = [](TileSetList& sets) {
            sets[0].imageNames[0] = "MapChip/scene.tga";
            sets[0].tileFlags.assign(32 + 8, 0);
            sets[0].tileFlags[32 + 3] = 0x100;
            sets[0].tileFlags[32 + 4] = 0x100;
            sets[0].tileFlags[32 + 5] = 0x10;
        };
        game.options.editDatabases = [](SmallGameDatabases& dbs) {
            UseMapSettingFields(dbs, 0, 0);
            DbTypeSpec& images = dbs.system.types[13];
            images.entries[0].texts[0] = "Back/parallax.tga";
            images.entries[0].numbers = {0, 0, 0};
            images.entries[1].texts[0] = "Back/fog.tga";
            images.entries[1].numbers = {0, 0, 0};
        };
        game.options.editMap = [this](MapData& map, int32_t) {
            for (auto& layer : map.layers)
                for (auto& column : layer)
                    std::fill(column.begin(), column.end(), 100000);
            for (int32_t x = 1; x < 4; ++x)
                for (int32_t y = 0; y < 3; ++y)
                    setCell(map, 0, x, y, 1);
            map.events = {MakeMapEvent(0, 3, 1, "Chara/villager.png")};
            if (cells) cells(map);
        };
        script.push_back(SetVar(Var(19), 1));
        game.options.commonEvents = {AutoRunCommonEvent(script, 19)};
        ASSERT_TRUE(game.Start());
    }
    // Frames until the script has ended; its last command ran in the last of them.
    bool finish() {
        for (int i = 0; i < 30 && Variables.GetVariable(Var(19)) == 0; ++i)
            game.RunFrames(1);
        return Variables.GetVariable(Var(19)) == 1;
    }
};

}  // namespace

TEST_F(MapScene, ParallaxTilesCharactersAndFogFromBackToFront) {
    // System variables 61, 64 and 65: fog image 1, additive, fully opaque.
    start({SetVar(9000061, 1), SetVar(9000064, 1), SetVar(9000065, 255)});
    ASSERT_EQ(game.RunFrames(3), 3);
    EXPECT_EQ(ScreenGame::Pixel(10, 10), kParallax + kFog);    // a clear tile shows the parallax
    EXPECT_EQ(ScreenGame::Pixel(70, 10), kGround + kFog);      // the ground over it
    EXPECT_EQ(ScreenGame::Pixel(48, 40), kHero + kFog);        // the player over the ground
    EXPECT_EQ(ScreenGame::Pixel(112, 40), kVillager + kFog);   // the villager too
    EXPECT_EQ(ScreenGame::Pixel(200, 200), kParallax + kFog);  // beyond the map
}

TEST_F(MapScene, TileRowsStandBetweenTheCharactersByTheirPriority) {
    cells = [](MapData& map) {
        setCell(map, 1, 1, 0, 3);  // priority 1 in the row above the player's feet
        setCell(map, 1, 1, 1, 4);  // priority 1 in the player's own row
        setCell(map, 2, 2, 0, 5);  // priority 2: above everything
        setCell(map, 1, 2, 1, 2);  // priority 0 stone
    };
    start();
    ASSERT_EQ(game.RunFrames(2), 2);
    // The player's frame is two tiles tall: it covers cells (1, 0) and (1, 1).
    EXPECT_EQ(ScreenGame::Pixel(48, 16), kHero);   // drawn after the row above it
    EXPECT_EQ(ScreenGame::Pixel(48, 48), kFence);  // its own row comes after it
    EXPECT_EQ(ScreenGame::Pixel(70, 48), kStone);
    EXPECT_EQ(ScreenGame::Pixel(70, 16), kSky);     // the left half of the priority-2 tile
    EXPECT_EQ(ScreenGame::Pixel(90, 16), kGround);  // its clear right half
}

TEST_F(MapScene, AToneFromAScriptDarkensAndLightensTheScene) {
    // Red 200 %, green 50 %, blue 100 %: red +255, green -127.
    start({Line(151, {200 | 50 << 8 | 100 << 16, 0})});
    ASSERT_TRUE(finish());
    game.RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(70, 10), 0xFF0000 | mul((kGround >> 8) & 255, 128) << 8 | (kGround & 255));
    EXPECT_EQ(ScreenGame::Pixel(300, 300),
              0xFF0000 | mul((kParallax >> 8) & 255, 128) << 8 | (kParallax & 255));
}

TEST_F(MapScene, AFlashFromAScriptFadesOverTheScene) {
    start({Line(151, {0x1000000 | 200 | 100 << 8 | 100 << 16, 3})});
    ASSERT_TRUE(finish());
    // Four ticks of white: the frame of the command shows three quarters of it.
    const uint32_t a = 3 * 255 / 4;
    EXPECT_EQ(ScreenGame::Pixel(70, 10), blend(0xFFFFFF, kGround, a));
    game.RunFrames(3);
    EXPECT_EQ(ScreenGame::Pixel(70, 10), kGround);
}

TEST_F(MapScene, APreparedTransitionFadesTheOldScreenOverTheNewScene) {
    start({Wait(2), Line(161), Line(151, {200 | 100 << 8 | 100 << 16, 0}), Line(160, {-1, 10}), Line(162)});
    ASSERT_TRUE(finish());
    EXPECT_EQ(Game_RuntimeState.TransitionActive, 1);
    EXPECT_EQ(ScreenGame::Pixel(70, 10), kGround);  // the tone starts from where it was
    game.RunFrames(1);
    const uint32_t toned = 0xFF0000 | (kGround & 0xFFFF);
    EXPECT_EQ(ScreenGame::Pixel(70, 10), blend(kGround, toned, 7 * 255 / 10));
    game.RunFrames(10);
    EXPECT_EQ(Game_RuntimeState.TransitionActive, 0);
    EXPECT_EQ(ScreenGame::Pixel(70, 10), toned);
}

TEST_F(MapScene, ABrokenCellEndsTheGameWithItsReport) {
    cells = [](MapData& map) { setCell(map, 0, 2, 2, -33); };
    start();
    game.RunFrames(3);
    EXPECT_TRUE(game.Harness().Exited());
    EXPECT_EQ(game.Harness().ExitCode(), 1);
    EXPECT_NE(game.Reports().find("-33"), std::string::npos);
}

TEST_F(MapScene, AMapThatLostItsCellsDrawsNoTiles) {
    start();
    game.RunFrames(1);
    // The loader refuses such a map; damaged state in memory must still draw.
    CurrentMap.Map.header.width = 0;
    CurrentMap.Map.header.height = 0;
    for (auto& layer : CurrentMap.Map.layers)
        layer.clear();
    game.RunFrames(2);
    ASSERT_FALSE(game.Harness().Exited());
    EXPECT_EQ(ScreenGame::Pixel(70, 10), kParallax);
}
