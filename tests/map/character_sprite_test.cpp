// Character sprites on the headless compositor: the frame of every sheet
// layout, the half-covered look, shadows, colour effects, and the order of
// the sprite rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/sprite_row_list.h"
#include "platform/graphics/gfx.h"
#include "shell/scene_object.h"
#include "state/game_runtime_state.h"
#include "support/database_writer.h"
#include "support/screen_game.h"

namespace {

// Tile and frame size in pixels; every frame in the sheets below is kT wide.
constexpr int32_t kT = 32;

// Gives frame index n its own colour so a pixel read from the screen shows which frame was drawn;
// red, green and blue each move with n at a different rate.
uint32_t frameColour(int32_t n) {
    return static_cast<uint32_t>(((n * 9 + 20) & 255) << 16 | ((250 - n * 7) & 255) << 8 | (n * 5 + 40));
}

// A sheet of columns x 4 frames of 32 x h pixels, frame n in frameColour(n).
std::vector<uint32_t> sheet(int32_t columns, int32_t rows = 4, int32_t h = kT) {
    // One colour per frame of the columns x rows grid, listed by frame index.
    std::vector<uint32_t> colours;
    for (int32_t n = 0; n < columns * rows; ++n)
        colours.push_back(frameColour(n));
    return BlockPixels(columns, rows, kT, h, colours);
}

// Rounded a * b / 255 for 8-bit channels: mul(255, 100) has t = 25628, t >> 8 = 100, and (25628 +
// 100) >> 8 = 100.
uint32_t mul(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Scales each channel by alpha / 255. This is what drawing at that opacity over the black cleared
// screen leaves.
uint32_t scaled(uint32_t colour, uint32_t alpha) {
    return mul(colour >> 16, alpha) << 16 | mul((colour >> 8) & 255, alpha) << 8 | mul(colour & 255, alpha);
}

// The player stands in cell (1, 1) of a 3 x 3 map: its 32 x 32 frame covers
// the pixels (32, 32) to (64, 64).
class Sprites : public ::testing::Test {
  protected:
    ScreenGame game;
    // Builds a 3 x 3 map with the sheets below and starts the game. shadows goes to
    // CharacterDrawSetting so one test can turn shadows on.
    void start(uint8_t shadows = 0) {
        game.options.mapWidth = 3;
        game.options.mapHeight = 3;
        game.options.startX = 1;
        game.options.startY = 1;
        game.AddImage("CharaChip/hero.png", 6 * kT, 4 * kT, sheet(6));
        game.AddImage("Chara/four.png", 3 * kT, 4 * kT, sheet(3));
        game.AddImage("Chara/wideT.png", 8 * kT, 4 * kT, sheet(8));
        game.AddImage("Chara/wideTX.png", 12 * kT, 4 * kT, sheet(12));
        game.AddImage("Chara/one$.png", kT, kT, sheet(1, 1));
        // over.png starts as a solid red sheet the size of hero.png. i / (6 * kT) is the pixel
        // row; rows with row % 32 of 8 or more are cleared, which leaves rows 0 to 7 of every
        // frame.
        std::vector<uint32_t> over = BlockPixels(1, 1, 6 * kT, 4 * kT, {kRed});
        for (size_t i = 0; i < over.size(); ++i)
            if ((i / (6 * kT)) % kT >= kT / 4) over[i] = 0;  // only the top quarter of each frame
        game.AddImage("Chara/over.png", 6 * kT, 4 * kT, over);
        game.AddImage("Chara/small.png", 3 * kT, 4 * kT, sheet(3));
        // A solid grey sheet in the frame layout, used as the shadow graphic.
        game.AddImage("Shadow/round.png", 6 * kT, 4 * kT, BlockPixels(1, 1, 6 * kT, 4 * kT, {0x404040}));
        game.options.editBasicData = [shadows](GameBasicData& data) { data.CharacterDrawSetting = shadows; };
        game.options.editDatabases = [](SmallGameDatabases& dbs) {
            dbs.system.types[9].entries[0].texts[0] = "Shadow/round.png";
        };
        // Sets flag 0x40 on the entry at 32 + 5. The map puts tile 5 under the player, and the
        // half-covering test relies on that tile.
        game.options.editTileSets = [](TileSetList& sets) { sets[0].tileFlags[32 + 5] = 0x40; };
        game.options.editMap = [](MapData& map, int32_t) {
            for (auto& layer : map.layers)
                for (auto& column : layer)
                    std::fill(column.begin(), column.end(), 100000);
            map.layers[0][0][0] = 0;
            map.layers[0][1][1] = 5;  // the half-covering tile under the player
        };
        // One frame runs so the scene and its player sprite exist before a test draws.
        ASSERT_TRUE(game.Start());
        ASSERT_EQ(game.RunFrames(1), 1);
    }
    // The player's sprite inside the running scene, looked up again on every call.
    CharacterSprite& sprite() { return game.Harness().Run().scene->playerSprite; }
    void draw() {
        // Clearing first means each checked pixel either comes from this one sprite or is black.
        ScreenGame::ClearScreen();
        sprite().Draw();
    }
};

}  // namespace

TEST_F(Sprites, TheFrameFollowsKindDirectionsDirectionAndPattern) {
    start();
    struct Case {
        const char* sheet;
        uint8_t eightDirections;
        int16_t direction;
        int16_t pattern;
        int32_t animating;
        int32_t position;
    };
    // framePosition is one-based, so the pixel checked is frameColour(position - 1). On hero.png
    // (six columns, eight directions), directions 2, 4, 6 and 8 pick rows 0 to 3 and the pattern
    // picks the column. Diagonals use columns 3 to 5: direction 3, pattern 1 is row 1, column 4,
    // index 10, position 11. four.png puts direction 3 on the down row. Standing animation moves
    // wideT from 9 to 11 and wideTX from 2 to 5.
    const Case cases[] = {
        {"CharaChip/hero.png", 1, 2, 0, 0, 1},
        {"CharaChip/hero.png", 1, 4, 1, 0, 8},
        {"CharaChip/hero.png", 1, 6, 2, 0, 15},
        {"CharaChip/hero.png", 1, 8, 1, 0, 20},
        {"CharaChip/hero.png", 1, 1, 0, 0, 4},
        {"CharaChip/hero.png", 1, 3, 1, 0, 11},
        {"CharaChip/hero.png", 1, 7, 2, 0, 18},
        {"CharaChip/hero.png", 1, 9, 0, 0, 22},
        {"Chara/four.png", 0, 2, 1, 0, 2},
        {"Chara/four.png", 0, 8, 2, 0, 12},
        {"Chara/four.png", 0, 3, 0, 0, 1},
        {"Chara/wideT.png", 1, 4, 1, 0, 9},
        {"Chara/wideT.png", 1, 4, 1, 1, 11},
        {"Chara/wideT.png", 1, 9, 0, 1, 24 + 4 + 2},
        {"Chara/wideTX.png", 1, 2, 1, 0, 2},
        {"Chara/wideTX.png", 1, 2, 1, 1, 5},
        {"Chara/wideTX.png", 1, 3, 2, 0, 12 + 6 + 2 + 1},
        {"Chara/one$.png", 1, 6, 2, 1, 1},
    };
    for (const Case& c : cases) {
        CurrentPlayer.SetGraphic(c.sheet);
        CurrentPlayer.eightDirSheet = c.eightDirections;
        CurrentPlayer.direction = c.direction;
        CurrentPlayer.pattern = c.pattern;
        CurrentPlayer.standAnimMode = c.animating;
        draw();
        // Cleared after each draw so every case starts with the flag at 0.
        Game_RuntimeState.CharacterImagesChanged = 0;
        EXPECT_EQ(sprite().framePosition, c.position) << c.sheet << " d" << c.direction << " p" << c.pattern;
        // (48, 40) lies inside the player's frame, which covers (32, 32) to (64, 64).
        EXPECT_EQ(ScreenGame::Pixel(48, 40), frameColour(c.position - 1)) << c.sheet << " d" << c.direction;
    }
    CurrentPlayer.SetGraphic("CharaChip/hero.png");
    CurrentPlayer.direction = 2;
    // frameOverride is one-based too: 23 shows frameColour(22).
    CurrentPlayer.frameOverride = 23;
    draw();
    EXPECT_EQ(ScreenGame::Pixel(48, 40), frameColour(22));
    // hero.png holds 6 x 4 = 24 frames.
    CurrentPlayer.frameOverride = 25;  // past the sheet: the animated frame stays
    draw();
    EXPECT_EQ(ScreenGame::Pixel(48, 40), frameColour(CurrentPlayer.pattern));
}

TEST_F(Sprites, OnAHalfCoveringTileTheFeetAreDrawnAtAThird) {
    start();
    CurrentPlayer.direction = 2;
    CurrentPlayer.pattern = 1;
    const uint32_t colour = frameColour(1);
    draw();
    EXPECT_EQ(ScreenGame::Pixel(48, 40), colour);
    // Row 56 lies in the covered lower part and is drawn at opacity 255 / 3 = 85.
    EXPECT_EQ(ScreenGame::Pixel(48, 56), scaled(colour, 255 / 3));
    // Jumping, the character is drawn whole (and higher).
    CurrentPlayer.jumpLeft = 5;
    CurrentPlayer.jumpHalf = 5;
    draw();
    // Row 46 still shows the colour at full strength while row 52 is already black. The covered
    // look is off, and the raised frame's bottom edge lies between those rows.
    EXPECT_EQ(ScreenGame::Pixel(48, 46), colour);
    EXPECT_EQ(ScreenGame::Pixel(48, 52), kBlack);
}

TEST_F(Sprites, ALiftedCharacterCastsASmallerFlatterShadow) {
    // start(1) turns shadows on; height 16 lifts the player above its ground.
    start(1);
    CurrentPlayer.height = 16;
    CurrentPlayer.direction = 2;
    draw();
    const uint32_t shadow = 0x404040;
    // Ground at y 64; the shadow's 16-pixel half width loses 3 on each side,
    // its 32-pixel height 2 at the top and 2 at the bottom.
    EXPECT_EQ(ScreenGame::Pixel(35, 55), shadow);
    // The shadow box spans x 32 to 64. Taking 3 off each side leaves 35 to 60, so 34 and 61 are
    // outside. Its last row is 64 - 2 - 1 = 61, so row 62 is black.
    EXPECT_EQ(ScreenGame::Pixel(34, 55), kBlack);
    EXPECT_EQ(ScreenGame::Pixel(60, 55), shadow);
    EXPECT_EQ(ScreenGame::Pixel(61, 55), kBlack);
    EXPECT_EQ(ScreenGame::Pixel(40, 61), shadow);
    EXPECT_EQ(ScreenGame::Pixel(40, 62), kBlack);
    EXPECT_EQ(ScreenGame::Pixel(48, 40), frameColour(CurrentPlayer.pattern));  // drawn 16 pixels higher
}

TEST_F(Sprites, OpacityBlendAndColourEffects) {
    start();
    CurrentPlayer.direction = 2;
    CurrentPlayer.pattern = 0;
    const uint32_t colour = frameColour(0);
    CurrentPlayer.opacity = 100;
    draw();
    // Opacity 100 over black gives scaled(colour, 100).
    EXPECT_EQ(ScreenGame::Pixel(48, 40), scaled(colour, 100));
    CurrentPlayer.fadeTarget = -100;  // the opacity offset reaches 0: nothing is drawn
    CurrentPlayer.fadeFrames = 1;
    draw();
    EXPECT_EQ(ScreenGame::Pixel(48, 40), kBlack);
    CurrentPlayer.fadeTarget = 0;
    CurrentPlayer.opacity = 255;
    // Red at 200 percent over its full time: the red channel is added once more.
    CurrentPlayer.effectColor = 200 << 16 | 100 << 8 | 100;
    CurrentPlayer.effectFrames = 10;
    CurrentPlayer.effectTimer = 10;
    draw();
    // Red doubles and is clamped at 255; green and blue, at 100 percent, keep their bytes.
    EXPECT_EQ(ScreenGame::Pixel(48, 40), std::min(255u, 2 * (colour >> 16)) << 16 | (colour & 0xFFFF));
    // Green at 0 percent darkens green away.
    CurrentPlayer.effectColor = 100 << 16 | 0 << 8 | 100;
    draw();
    // 2.55 has no exact double, so -100 * 2.55 comes out just above -255. The cast truncates it to
    // -254, which makes the green factor 1, not 0.
    const uint32_t green = 255 + static_cast<int32_t>(-100 * 2.55);  // the effect's own rounding
    EXPECT_EQ(ScreenGame::Pixel(48, 40), (colour & 0xFF00FF) | mul((colour >> 8) & 255, green) << 8);
    CurrentPlayer.effectTimer = 0;
    CurrentPlayer.drawnX = -40 * kT * 4;  // far off the screen: culled
    draw();
    EXPECT_EQ(ScreenGame::Pixel(0, 40), kBlack);
}

TEST_F(Sprites, ThroughCharactersComeBeforeNormalOnesInTheirRows) {
    game.options.eventsPerMap = 2;
    start();
    ASSERT_EQ(CurrentMap.Events.size(), 2u);
    CurrentMap.Events[0].through = 1;
    SpriteRowList rows;
    rows.rowUnit = SpriteRowUnit(kT, 4);
    // Builds the rows and reads codes with Next(0) until kEndDrawCode. Only codes above -20 are
    // kept. The 1000 cap stops the loop if the end code never comes.
    auto order = [&]() {
        rows.Build();
        std::vector<int32_t> codes;
        for (int32_t c = rows.Next(0); c != kEndDrawCode && codes.size() < 1000; c = rows.Next(0))
            if (c > -20) codes.push_back(c);
        return codes;
    };
    const std::vector<int32_t> normal = order();
    // The two events plus six other character codes; the first code out is 0.
    ASSERT_EQ(normal.size(), 2u + 6u);
    EXPECT_EQ(normal.front(), 0);
    CurrentPlayer.through = 1;
    const std::vector<int32_t> through = order();
    // Index of a code in the through order, or through.size() if it is missing.
    const auto at = [&](int32_t code) {
        return std::find(through.begin(), through.end(), code) - through.begin();
    };
    // With the player through as well, its code comes out before code 1.
    EXPECT_LT(at(kPlayerDrawCode), at(1));
    CurrentPlayer.through = 0;
    // drawnAbove moves the player's code to the very end of the order.
    CurrentPlayer.drawnAbove = 1;
    const std::vector<int32_t> above = order();
    EXPECT_EQ(above.back(), kPlayerDrawCode);
}

TEST_F(Sprites, OverlaysAreDrawnOverTheFrameAndMustMatchItsSheet) {
    start();
    CurrentPlayer.direction = 2;
    CurrentPlayer.pattern = 0;
    // over.png is hero.png's 192 x 128 size. Its red top quarter covers screen rows 32 to 39,
    // while row 44 keeps the base colour.
    CurrentPlayer.SetOverlayGraphic(1, "Chara/over.png");
    draw();
    EXPECT_EQ(ScreenGame::Pixel(48, 34), kRed);
    EXPECT_EQ(ScreenGame::Pixel(48, 44), frameColour(0));
    CurrentPlayer.SetOverlayGraphic(2, "Chara/small.png");  // half the base sheet's width
    draw();
    // The rejected overlay is not stored: slot 2, at index 1, is empty. The report names its
    // width, 96 = 3 x 32.
    ASSERT_EQ(CurrentPlayer.overlayFiles.size(), 2u);
    EXPECT_EQ(CurrentPlayer.overlayFiles[1], "");
    EXPECT_NE(game.Reports().find("96"), std::string::npos);  // the overlay's width in the report
    EXPECT_EQ(ScreenGame::Pixel(48, 34), kRed);

    CurrentPlayer.tileGraphic = 2;  // a tile carries no overlays
    CurrentPlayer.overlayChanged = 1;
    // With both change flags set, this draw picks up the tile graphic, and the overlay in slot 1
    // is emptied.
    Game_RuntimeState.CharacterImagesChanged = 1;
    draw();
    Game_RuntimeState.CharacterImagesChanged = 0;
    EXPECT_EQ(CurrentPlayer.overlayFiles[0], "");
}
