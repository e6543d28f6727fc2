/*
 * Sets up and tears down the global engine state for message tests. SetUp resets the globals,
 * starts the headless platform, moves the current directory into the temp folder, makes error
 * reports dismiss themselves, sends window input to FrameInput, and loads the default game.
 * TearDown checks the error log, then undoes each step. InkOfColour reads back the screen so tests
 * can check where a colour was drawn.
 */
#include "support/message_fixture.h"

#include <filesystem>

#include "base/paths.h"
#include "data/game_basic_data.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/window/win.h"
#include "screen/font_table.h"
#include "screen/screen_shell_links.h"
#include "screen/text_icons.h"
#include "shell/engine_globals.h"
#include "shell/error_panel.h"
#include "shell/input_state.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/image_writer.h"
#include "variables/database.h"
#include "variables/database_startup.h"

namespace {

// Marks decide as newly pressed, so a report is dismissed without waiting for real input.
void acknowledgeAtOnce() {
    InputState.decideNew = true;
}

}  // namespace

// A function-local static shared by every test; SetUp resets it to a default record.
WindowInputRecord& FrameInput() {
    static WindowInputRecord input;
    return input;
}

void MessageTest::SetUp() {
    RestoreGlobalsBeforeStartup();
    Win_SetScreenMode(640, 480, 32, 60);
    platform = std::make_unique<HeadlessPlatform>();
    ASSERT_TRUE(platform->Started());
    savedDirectory = std::filesystem::current_path().string();
    // Changes the process-wide directory; TearDown restores savedDirectory.
    std::filesystem::current_path(folder.Path());
    GameFolder = folder.Path();
    DataPath = GameFolder + DataFolderName;
    ReportErrorPollInput = &acknowledgeAtOnce;
    FrameInput() = WindowInputRecord{};
    // Returns a copy on each call, so a test may change FrameInput between frames.
    ScreenShellLinks.readWindowInput = [] { return FrameInput(); };
    LoadGame(MessageGameOptions());
}

void MessageTest::TearDown() {
    // EXPECT rather than ASSERT, so the rest of TearDown still runs when a report was made.
    if (!reportsExpected) {
        EXPECT_EQ(Reports(), "");
    }
    // The globals are restored only after the log check, and the directory last, after the
    // platform is gone.
    ReportErrorPollInput = &PollInput;
    platform.reset();
    RestoreGlobalsBeforeStartup();
    std::filesystem::current_path(savedDirectory);
}

std::string MessageTest::Reports() const {
    // Empty when no report wrote the log file.
    return folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : std::string();
}

void MessageTest::LoadGame(const MessageGameOptions& options) {
    SmallGameDatabases dbs = MakeSmallGameDatabases();
    // Type 12 gets the colours and type 10 is replaced by the window images, one entry per row
    // holding its frames number and file name.
    dbs.system.types[12] = MakeTextColourType(options.colours);
    DbTypeSpec windows;
    windows.name = "Windows";
    windows.fields = {{"File", 2, 0}, {"Frames", 1, 1}};
    for (const WindowImageRow& row : options.windowImages)
        windows.entries.push_back({{row.frames}, {row.file}});
    dbs.system.types[10] = windows;
    WriteSmallGameDatabases(folder, dbs);
    LoadDatabases(false);

    // Basic data, system state and runtime state are reset before the options' fields go in, so
    // nothing from an earlier LoadGame remains.
    LoadedBasicData = GameBasicData();
    LoadedBasicData.DataVersion = static_cast<int16_t>(options.dataVersion);
    LoadedBasicData.FontModeSetting = static_cast<uint8_t>(options.fontMode);
    LoadedBasicData.FontFaces[0] = options.face;
    SystemState = SystemStateRecord();
    Game_RuntimeState = RuntimeStateRecord{};
    Game_RuntimeState.SceneIndex = 1;
    SelectDefaultFonts();
    LoadTextIcons();
    ClearScreen();
}

void MessageTest::WriteImage(const std::string& name, int width, int height,
                             const std::vector<uint32_t>& argb) {
    folder.Write("Data/" + name, MakeTga(width, height, argb, true));
}

MessageText MessageTest::MakeText(const std::string& source, double speed, float x, float y) {
    MessageText text;
    text.SourceText = source;
    text.RevealSpeed = text.BaseSpeed = speed;
    text.OriginX = x;
    text.OriginY = y;
    return text;
}

int32_t MessageTest::GlyphWidth(const std::string& glyph, int32_t size) {
    // A size of 0 or less uses the default; the result is scaled by PixelScale, so size 12 at
    // PixelScale 2 asks for 24 pixels.
    const int32_t pixels = (size > 0 ? size : SystemState.DefaultFontSize) * PixelScale;
    GetFontHandle(0, pixels, SystemState.FontThickness, 0, FontTable.ConfiguredKind);
    return Fnt_GetStringWidthHandle(glyph, FontHandleAt(0, 0, FontTable.ConfiguredKind, pixels));
}

void MessageTest::ClearScreen() {
    Gfx_SetDrawTarget(kGfxScreen);
    Gfx_SetBlendMode(0, 255);
    Gfx_ClearDrawScreen();
}

// Only the low 24 bits are compared, so alpha is ignored: 0xFF00FF00 and 0x0000FF00 both match
// green. With no match, count stays 0 and the box keeps its start values.
InkBox InkOfColour(uint32_t rgb) {
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = Gfx_ReadScreenPixels(&w, &h);
    InkBox box;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels are row-major, w per row.
            if ((pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != (rgb & 0xFFFFFF)) continue;
            ++box.count;
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
        }
    return box;
}
