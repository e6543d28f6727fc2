// A fresh engine state for the message text, the fonts and the windows: the
// headless platform with a 640 x 480 screen, a game folder (the current
// directory, as while the engine runs) with the system
// database (message colours, window images) and a fixed-width face in face
// slot 0, drawn without anti-aliasing so that colours are exact.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "screen/message_text.h"
#include "screen/window_input.h"
#include "support/database_writer.h"
#include "support/headless_platform.h"
#include "support/message_token_writer.h"
#include "support/temp_folder.h"

using Rgb = std::array<int32_t, 3>;

// The files of the window images, system database type 10: data 0 the
// key-wait cursor, 1 the window skin, 2 the choice cursor (file, frames).
struct WindowImageRow {
    std::string file;
    int32_t frames = 1;
};

struct MessageGameOptions {
    std::vector<Rgb> colours = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    std::vector<WindowImageRow> windowImages = {{"", 1}, {"", 1}, {"", 1}};
    int32_t fontMode = 1;  // 0 anti-aliased, 1 plain, 2 plain at half size scaled up
    int32_t dataVersion = 340;
    std::string face = "DejaVu Sans Mono";
};

class MessageTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the databases and the basic data of the options, loads them and
    // chooses the fonts as the reset pass does. SetUp runs it with the defaults.
    void LoadGame(const MessageGameOptions& options);
    // Writes an image into the data folder (TGA bytes, whatever the name says).
    void WriteImage(const std::string& name, int width, int height, const std::vector<uint32_t>& argb);

    // A text ready for its first walk, at the given origin.
    static MessageText MakeText(const std::string& source, double speed = 30.0, float x = 0.0f,
                                float y = 0.0f);
    // Width in pixels of a glyph in face slot 0 at a font size (0: the default size).
    static int32_t GlyphWidth(const std::string& glyph = "A", int32_t size = 0);
    static void ClearScreen();
    // Everything reported so far: reports are acknowledged at once and go to
    // the game folder's error log.
    std::string Reports() const;

    TempFolder folder;
    std::unique_ptr<HeadlessPlatform> platform;
    std::string savedDirectory;
    bool reportsExpected = false;  // otherwise a test ends with no report made
};

// A message token as the escape-code expander writes it.
inline std::string Tok(int32_t kind, int32_t value = 0) {
    return MessageTokenBytes(kind, value);
}

// The input the windows read in these tests, in place of the frame's poll.
WindowInputRecord& FrameInput();

// The bounding box of the screen pixels of one colour.
struct InkBox {
    int count = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};
InkBox InkOfColour(uint32_t rgb);
