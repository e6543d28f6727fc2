// Small games for the picture tests: picture commands (150) built field by
// field, a script in an auto-run common event, and direct access to the
// pictures the engine holds.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "screen/pictures/game_picture.h"
#include "screen/pictures/picture_list.h"
#include "support/picture_command_writer.h"
#include "support/screen_game.h"
#include "support/script_writer.h"
#include "variables/game_variables.h"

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
