// A small written game started headless for the screen tests, with helpers
// for tiny colour-coded images and for reading the frame. Its text colours are
// white, red, green and blue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/game_harness.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

// Opaque colours as the screen reads them (0xRRGGBB).
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000;

// A 32-bit TGA image with straight 0xAARRGGBB pixels.
std::vector<uint8_t> TgaImage(int width, int height, const std::vector<uint32_t>& argb);
// Blocks of one colour each: the image is columns x rows blocks of w x h
// pixels, block (c, r) opaque in colours[r * columns + c].
std::vector<uint32_t> BlockPixels(int columns, int rows, int w, int h, const std::vector<uint32_t>& colours);

class ScreenGame {
  public:
    SmallGameOptions options;

    ScreenGame();
    ~ScreenGame();

    // Adds a file to the data folder before the start (or writes it at once after).
    void AddFile(const std::string& name, const std::vector<uint8_t>& bytes);
    void AddImage(const std::string& name, int width, int height, const std::vector<uint32_t>& argb);
    // Writes the game and runs start-up; false when it did not start.
    bool Start();
    // Runs frames; the first one enters the start map.
    int RunFrames(int count);
    GameHarness& Harness() { return *harness_; }
    const TempFolder& Folder() const { return folder_; }

    // The frame's pixel as 0xRRGGBB.
    static uint32_t Pixel(int x, int y);
    // The screen cleared to black as the draw target, with plain drawing state.
    static void ClearScreen();
    // Everything reported so far (the error log).
    std::string Reports() const;

  private:
    TempFolder folder_;
    std::unique_ptr<GameHarness> harness_;
    bool written_ = false;
};
