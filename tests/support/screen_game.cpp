/*
 * Runs ScreenGame: options collect files and settings until Start writes the game into the
 * temporary folder and starts a GameHarness on it. After that, added files go straight into the
 * folder's Data directory. The pixel helpers read the headless screen through the Gfx calls.
 */
#include "support/screen_game.h"

#include "platform/graphics/gfx.h"
#include "support/database_writer.h"
#include "support/image_writer.h"

std::vector<uint8_t> TgaImage(int width, int height, const std::vector<uint32_t>& argb) {
    return MakeTga(width, height, argb, true);
}

std::vector<uint32_t> BlockPixels(int columns, int rows, int w, int h, const std::vector<uint32_t>& colours) {
    // The image is columns × w pixels wide and rows × h high, and colours must hold at least
    // columns × rows entries. Example: the 2 × 2 grid of 8 × 8 blocks is 16 × 16, and pixel (9, 3)
    // falls in block (1, 0), which is colours[1].
    std::vector<uint32_t> px(static_cast<size_t>(columns * w) * static_cast<size_t>(rows * h));
    for (int y = 0; y < rows * h; ++y)
        for (int x = 0; x < columns * w; ++x)
            px[static_cast<size_t>(y) * static_cast<size_t>(columns * w) + static_cast<size_t>(x)] =
                0xFF000000u | colours[static_cast<size_t>((y / h) * columns + x / w)];
    return px;
}

ScreenGame::ScreenGame() {
    // Test games have no map events unless the test sets eventsPerMap itself.
    options.eventsPerMap = 0;
}

ScreenGame::~ScreenGame() = default;

void ScreenGame::AddFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Before Start, the file goes into the options so that WriteSmallGame writes it. After Start,
    // it is written under Data/ at once.
    if (written_)
        folder_.Write("Data/" + name, bytes);
    else
        options.extraFiles.push_back({name, bytes});
}

void ScreenGame::AddImage(const std::string& name, int width, int height, const std::vector<uint32_t>& argb) {
    AddFile(name, TgaImage(width, height, argb));
}

bool ScreenGame::Start() {
    // Texts start in white, as in a made game: the small game's own type 12
    // would draw them black.
    SmallGameOptions game = options;
    // The test's own editDatabases is copied into the lambda and runs after type 12 is set, so a
    // test can still override the colours.
    game.editDatabases = [edit = options.editDatabases](SmallGameDatabases& dbs) {
        dbs.system.types[12] = MakeTextColourType({{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
        if (edit) edit(dbs);
    };
    WriteSmallGame(folder_.Path(), game);
    written_ = true;
    harness_ = std::make_unique<GameHarness>(folder_.Path());
    return harness_->Start();
}

int ScreenGame::RunFrames(int count) {
    return harness_->RunFrames(count);
}

uint32_t ScreenGame::Pixel(int x, int y) {
    // Dropping the alpha byte lets the result compare directly with kRed and the other colour
    // constants.
    return Gfx_GetScreenPixel(x, y) & 0xFFFFFF;
}

void ScreenGame::ClearScreen() {
    Gfx_SetDrawTarget(kGfxScreen);
    Gfx_SetBlendMode(0, 255);
    Gfx_SetBrightness(255, 255, 255);
    Gfx_UseMask(0);
    Gfx_ClearDrawScreen();
}

std::string ScreenGame::Reports() const {
    return folder_.Exists("Game_ErrorLog.txt") ? folder_.Read("Game_ErrorLog.txt") : std::string();
}
