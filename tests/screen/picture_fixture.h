// Small games for the picture tests: picture commands (150) built field by
// field, a script in an auto-run common event, and direct access to the
// pictures the engine holds.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "screen/game_picture.h"
#include "screen/picture_list.h"
#include "support/screen_game.h"
#include "support/script_writer.h"
#include "variables/game_variables.h"

// One picture command, its fields as the editor sets them.
struct PictureLine {
    int32_t op = 0;  // 0 show, 1 move, 2 erase, 3 clear delayed commands
    int32_t source = 0;
    int32_t blend = 0;
    int32_t anchor = 0;
    bool relative = false;
    int32_t zoomMode = 0;
    bool range = false;
    bool scroll = false;
    bool fourCorner = false;
    bool tiling = false;
    int32_t number = 1;
    int32_t frames = 0;
    int32_t splitX = 1;
    int32_t splitY = 1;
    int32_t pattern = 1;
    int32_t opacity = 255;
    int32_t x = 0;
    int32_t y = 0;
    int32_t zoom = 100;
    int32_t angle = 0;
    int32_t stringVariable = 0;
    int32_t tone = 0x646464;
    int32_t delay = 0;
    int32_t end = 0;
    std::array<int32_t, 3> toneVariables{};
    int32_t zoomY = 100;
    std::array<int32_t, 6> corners{};  // top right, bottom left, bottom right as x, y
    std::string text;

    EventCommand Build() const;
};

// A show of an image file at (x, y), at once and at full opacity.
PictureLine ShowImage(int32_t number, const std::string& name, int32_t x, int32_t y);
// The effect command on pictures first..last.
EventCommand PictureEffect(int32_t code, int32_t first, int32_t last, int32_t a = 0, int32_t b = 0,
                           int32_t c = 0, int32_t frames = 0);

class PictureTest : public ::testing::Test {
  protected:
    static constexpr int32_t kDone = 19;
    std::unique_ptr<ScreenGame> game = std::make_unique<ScreenGame>();

    // Writes the game with the script and starts it; the script runs in the
    // first frame.
    void Start(std::vector<EventCommand> lines);
    // Starts a game whose script does nothing: the tests call the picture
    // operations themselves.
    void StartEmpty();
    void Restart() { game = std::make_unique<ScreenGame>(); }
    int RunFrames(int count) { return game->RunFrames(count); }
    int32_t Var(int32_t n) const;
    // The picture of that number; fails the test when there is none.
    Game_Picture& Picture(int32_t number);
    bool Exists(int32_t number) const;
    // What was reported since the game's first frame.
    std::string NewReports() const;
    // A 4 x 4 image of one colour under the name, and a 2 x 2 grid of colours
    // (red, green, blue, white) of 8 x 8 pixels, named "grid.tga".
    void AddSolid(const std::string& name, uint32_t colour, int size = 4);
    void AddGrid();

  private:
    std::string baseline_;
};
