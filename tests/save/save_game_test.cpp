#include "save/save_game.h"

#include <gtest/gtest.h>
#include <lz4.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/save_buffer.h"
#include "data/data_file_guard.h"
#include "map/game_map.h"
#include "map/map_save_block.h"
#include "platform/headless/headless.h"
#include "platform/system/sys.h"
#include "platform/system/system_services.h"
#include "platform/window/win.h"
#include "save/pending_saves.h"
#include "save/save_slot_cache.h"
#include "save/save_slot_file.h"
#include "save/slot_values.h"
#include "screen/font_table.h"
#include "screen/pictures/picture_effects.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_move.h"
#include "screen/pictures/picture_save_block.h"
#include "screen/pictures/picture_show.h"
#include "state/game_runtime_state.h"
#include "state/screen_effects.h"
#include "state/system_state.h"
#include "support/database_writer.h"
#include "support/game_harness.h"
#include "support/image_writer.h"
#include "support/old_save_writer.h"
#include "support/picture_command_writer.h"
#include "support/sample_bytes.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/game_variables.h"
#include "variables/save_test_helpers.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kVariable = 2000005;
constexpr int32_t kMessageSpeedVariable = 9000009;
constexpr char kSlot1[] = "Save/SaveData01.sav";

struct Game {
    TempFolder folder;
    GameHarness harness;
    explicit Game(const SmallGameOptions& options = {}) : harness(folder.Path()) {
        WriteSmallGame(folder.Path(), options);
    }
    bool Start(const std::vector<std::string>& arguments = {}) {
        return harness.Start(arguments) && harness.RunFrames(2) == 2;
    }
    std::string Log() const {
        return folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : "";
    }
    std::vector<uint8_t> Bytes(const std::string& relative) const {
        std::ifstream in(folder / relative, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void Put(const std::string& relative, const std::vector<uint8_t>& bytes) const {
        std::ofstream(folder / relative, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// Sections written as the save writes them, the cursor let go afterwards.
std::vector<uint8_t> sections(const std::function<void()>& write) {
    std::vector<uint8_t> bytes = WriteSaveSection(write);
    SaveBuffer.Data = nullptr;
    return bytes;
}

// The live play state as the save sections write it: equal bytes, equal state.
std::vector<uint8_t> liveState() {
    return sections([] {
        WriteMapSave(CurrentMap);
        SystemState.Save();
        Variables.Save();
        WritePlayerSave(CurrentPlayer);
        WritePicturesSave(Game_PictureList);
        VariableDb.SaveData();
    });
}

std::vector<uint8_t> pictureSection() {
    return sections([] { WritePicturesSave(Game_PictureList); });
}

// Where the picture section starts in the body of a save of the live state:
// the start marker, the title, the version, then the sections before it.
size_t pictureSectionOffset() {
    SaveBuffer.BeginWrite(nullptr);
    WriteMapSave(CurrentMap);
    SystemState.Save();
    Variables.Save();
    WritePlayerSave(CurrentPlayer);
    const size_t sections = static_cast<size_t>(SaveBuffer.Position);
    return 1 + 2 + std::string("Small Game").size() + 1 + 2 + sections;
}

// A red and a two-colour (green, blue) image for pictures.
SmallGameOptions gameWithImages() {
    SmallGameOptions options;
    std::vector<uint32_t> grid(16 * 8);
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = (i % 16) < 8 ? 0xFF00FF00 : 0xFF0000FF;
    options.extraFiles = {{"red.tga", MakeTga(8, 8, SolidPixels(8, 8, 0xFFFF0000), true)},
                          {"grid.tga", MakeTga(16, 8, grid, true)}};
    return options;
}

// A damaged body, packed as the engine packs it.
std::vector<uint8_t> repacked(const std::vector<uint8_t>& file,
                              const std::function<void(std::vector<uint8_t>& body)>& change) {
    UnpackedSaveFile unpacked;
    EXPECT_EQ(UnpackSaveFile(file, &unpacked), SaveFileOpen::Ok);
    std::vector<uint8_t> body(unpacked.data.begin() + 28, unpacked.data.end());
    change(body);
    std::vector<uint8_t> buffer(28);
    buffer.insert(buffer.end(), body.begin(), body.end());
    return PackSaveFile(buffer, static_cast<int32_t>(body.size()));
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

void changeLiveState(int32_t value) {
    Variables.SetVariable(kVariable, value);
    SystemState.MessageSpeed = value;
    SystemState.ParallaxFileName = "sky" + std::to_string(value);
    CurrentMap.ScrollX = value * 4;
    CurrentPlayer.x = value % 20;
}

TEST(SaveGame, EngineSaveParsedByHand) {
    Game g;
    ASSERT_TRUE(g.Start());
    SaveGame(kDefaultSavePrefix, 1);
    std::vector<uint8_t> file = g.Bytes(kSlot1);
    ASSERT_GT(file.size(), 28u);
    EXPECT_EQ(file[8], 2);
    const uint8_t keys[3] = {file[0], file[1], file[5]};
    DataFileGuard(file.data(), 20, static_cast<int32_t>(file.size()), 3, keys, 0, nullptr, 2, "");
    int32_t raw, packed;
    std::memcpy(&raw, file.data() + 20, 4);
    std::memcpy(&packed, file.data() + 24, 4);
    ASSERT_EQ(static_cast<size_t>(packed) + 28, file.size());
    std::vector<uint8_t> body(static_cast<size_t>(raw));
    ASSERT_EQ(LZ4_decompress_safe(reinterpret_cast<const char*>(file.data() + 28),
                                  reinterpret_cast<char*>(body.data()), packed, raw),
              raw);
    const std::string title = "Small Game";
    ASSERT_GT(body.size(), title.size() + 8);
    EXPECT_EQ(body[0], 25);
    EXPECT_EQ(body[1] | body[2] << 8, static_cast<int>(title.size() + 1));
    EXPECT_EQ(std::string(body.begin() + 3, body.begin() + 3 + static_cast<std::ptrdiff_t>(title.size())),
              title);
    EXPECT_EQ(body[3 + title.size()], 0);
    EXPECT_EQ(body[4 + title.size()] | body[5 + title.size()] << 8, 146);
    EXPECT_EQ(body[body.size() - 2], 0);  // no replay record
    EXPECT_EQ(body.back(), 25);
    EXPECT_FALSE(g.folder.Exists(std::string(kSlot1) + ".tmp"));
}

TEST(SaveGame, RoundTripIntoTheLiveGameAndIntoAFreshEngine) {
    std::string saved;
    TempFolder other;
    std::vector<uint32_t> frameBefore;
    {
        Game g;
        ASSERT_TRUE(g.Start());
        changeLiveState(77);
        // The player was put on its cell directly: let its drawn position
        // reach the cell, as a load places it there at once.
        g.harness.RunFrames(60);
        int w = 0, h = 0;
        frameBefore = platform::Headless_PresentedFrame(&w, &h);
        const std::vector<uint8_t> before = liveState();
        SaveGame(kDefaultSavePrefix, 1);
        EXPECT_EQ(SystemState.LastSlot, 1);
        changeLiveState(5);
        ASSERT_TRUE(LoadGame(kDefaultSavePrefix, 1, true, false));
        EXPECT_EQ(liveState(), before);
        EXPECT_EQ(Variables.GetVariable(kVariable), 77);
        EXPECT_EQ(Game_RuntimeState.RebuildSceneFlag, 1);
        EXPECT_TRUE(SaveCache.Snapshots.empty());
        const std::vector<uint8_t> file = g.Bytes(kSlot1);
        saved.assign(file.begin(), file.end());
        WriteSmallGame(other.Path(), {});
        other.Write(kSlot1, saved);
    }
    GameHarness fresh(other.Path());
    ASSERT_TRUE(fresh.Start());
    fresh.RunFrames(1);
    ASSERT_TRUE(LoadGame(kDefaultSavePrefix, 1, true, false));
    EXPECT_EQ(Variables.GetVariable(kVariable), 77);
    EXPECT_EQ(SystemState.ParallaxFileName, "sky77");
    EXPECT_EQ(fresh.RunFrames(2), 2);
    int w = 0, h = 0;
    EXPECT_EQ(platform::Headless_PresentedFrame(&w, &h), frameBefore);
}

// Pictures of every kind come back in a fresh engine, drawn from their files
// again; a move in progress resumes and ends where it would have.
TEST(SaveGame, PicturesComeBackWithTheirMovesEffectsAndFilters) {
    const SmallGameOptions options = gameWithImages();
    std::vector<uint8_t> pictures;
    std::vector<uint32_t> frameBefore;
    std::string saved;
    TempFolder other;
    {
        Game g(options);
        ASSERT_TRUE(g.Start());
        PictureShowArgs split = PictureAt(20, 20);
        split.splitX = 2;
        split.pattern = 2;
        split.zoomX = split.zoomY = 200;
        ShowPictureRange(1, 1, "grid.tga", split, false);
        ShowPictureRange(2, 2, "red.tga", PictureAt(0, 100), false);
        PictureMoveArgs move;
        move.x = 200;
        move.y = 60;
        move.frames = 40;
        move.opacity = 128;
        MovePicture(*FindPicture(2), move);
        ShowPictureRange(3, 3, "red.tga", PictureAt(300, 20), false);
        ApplyPictureEffect(*FindPicture(3), 1, 100, -100, 0, 20);
        ApplyPictureEffect(*FindPicture(3), 2, 16, 8, 0, 20);
        ShowPictureRange(4, 4, "grid.tga", PictureAt(40, 200), false);
        ApplyPictureEffect(*FindPicture(4), 24, 0, 0, 0, 0);
        PictureShowArgs corners = PictureAt(0, 0);
        corners.corners = {400, 300, 460, 310, 390, 360, 470, 380};
        ShowPictureRangeFourCorner(5, 5, "red.tga", corners);
        ShowTextPictureRange(6, 6, "Saved text", PictureAt(100, 400));
        PictureShowArgs box = PictureAt(500, 100);
        box.splitX = 30;
        box.splitY = 20;
        ShowPictureRange(7, 7, "<SQUARE>", box, true);
        PictureShowArgs window = PictureAt(500, 200);
        window.splitX = 60;
        window.splitY = 40;
        ShowPictureRange(10, 10, "grid.tga", window, true);
        // Far off the screen: endless effects that must keep their counters.
        PictureShowArgs far = PictureAt(5000, 5000);
        far.splitX = 2;
        ShowPictureRange(8, 8, "grid.tga", far, false);
        ApplyPictureEffect(*FindPicture(8), 5, 50, 0, 0, 30);
        ApplyPictureEffect(*FindPicture(8), 7, 3, 3, 2, 20);
        ApplyPictureEffect(*FindPicture(8), 9, 1, 2, 0, 6);
        ShowPictureRange(-5, -5, "red.tga", PictureAt(10, 300), false);
        ApplyPictureEffect(*FindPicture(-5), 28, 2, 0, 0, 0);
        g.harness.RunFrames(10);
        ASSERT_GT(FindPicture(2)->moveCounter, 0);
        pictures = pictureSection();
        SaveGame(kDefaultSavePrefix, 1);
        g.harness.RunFrames(60);
        int w = 0, h = 0;
        frameBefore = platform::Headless_PresentedFrame(&w, &h);
        const std::vector<uint8_t> file = g.Bytes(kSlot1);
        saved.assign(file.begin(), file.end());
    }
    WriteSmallGame(other.Path(), options);
    other.Write(kSlot1, saved);
    GameHarness fresh(other.Path());
    ASSERT_TRUE(fresh.Start());
    fresh.RunFrames(1);
    ASSERT_TRUE(LoadGame(kDefaultSavePrefix, 1, true, false));
    EXPECT_EQ(pictureSection(), pictures);
    ASSERT_EQ(Game_PictureList.pictures.size(), 10u);
    for (const Game_Picture& p : Game_PictureList.pictures) {
        SCOPED_TRACE(p.number);
        EXPECT_EQ(p.notYetShown, 0);
        if (!p.textFlag && !p.primitiveFlag) {
            EXPECT_GT(p.sourceImage, 0);
        }
    }
    EXPECT_EQ(FindPicture(1)->pieceWidthTarget, 8);
    EXPECT_NE(FindPicture(4)->bakedImage, -1);
    EXPECT_EQ(FindPicture(6)->text.SourceText, "Saved text");
    EXPECT_GT(FindPicture(6)->pieceWidthTarget, 0);
    EXPECT_EQ(FindPicture(7)->shapeKind, 0);
    // A window skin is cut 3 x 3 and keeps the window's size as its split.
    EXPECT_EQ(FindPicture(10)->pieces.size(), 9u);
    EXPECT_EQ(FindPicture(10)->splitX, 60);
    EXPECT_EQ(FindPicture(10)->splitY, 40);
    EXPECT_EQ(PictureSortEnabled, 1);
    EXPECT_EQ(fresh.RunFrames(60), 60);
    int w = 0, h = 0;
    EXPECT_EQ(platform::Headless_PresentedFrame(&w, &h), frameBefore);
}

TEST(SaveGame, AnAppliedLoadMakesTheFilterImageAndSetsTheRequestedFaces) {
    Game g;
    ASSERT_TRUE(g.Start());
    SystemState.ScreenFilterOn = 1;
    EnsureScreenFilterImage();
    SetFontFace(1, "No Such Face");
    SaveGame(kDefaultSavePrefix, 1);
    ASSERT_TRUE(LoadGame(kDefaultSavePrefix, 1, true, false));
    EXPECT_GT(SystemState.ScreenFilterImage, 0);
    EXPECT_EQ(SystemState.RequestedFaces[1], "No Such Face");
    // The face status is not saved: only the face set again after the load gives it.
    EXPECT_EQ(SystemState.FaceStatus[1], -1);
    EXPECT_EQ(g.harness.RunFrames(2), 2);
}

// The frame-skip mode is the player's, not the save's: after a load the
// frames are drawn at the rate the mode gives.
TEST(SaveGame, AnAppliedLoadKeepsTheDrawRateOfTheFrameSkipMode) {
    struct Case {
        int32_t mode;
        float ratio;
        int drawn;
    };
    for (const Case c : {Case{0, 1.0f, 40}, Case{1, 0.5f, 20}, Case{2, 0.25f, 10}}) {
        SCOPED_TRACE(c.mode);
        Game g;
        g.folder.Write("Game.ini", "[DEFAULT]\r\nFrameSkip=" + std::to_string(c.mode) + "\r\n");
        ASSERT_TRUE(g.Start());
        SaveGame(kDefaultSavePrefix, 1);
        ASSERT_TRUE(LoadGame(kDefaultSavePrefix, 1, true, false));
        EXPECT_EQ(SystemState.FrameSkipSetting, c.mode);
        EXPECT_FLOAT_EQ(SystemState.DrawRatio, c.ratio);
        g.harness.RunFrames(20);
        g.harness.ClearSteps();
        g.harness.RunFrames(40);
        const std::vector<std::string>& steps = g.harness.Steps();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "Draw"), c.drawn);
    }
}

// The map's set-up writes its parallax into the live state before the saved
// block is read over it: a save older than a field leaves the set-up's value.
TEST(SaveGame, OldSavesKeepTheParallaxThatTheMapSetUpWrote) {
    SmallGameOptions options;
    // Parallax images cover the screen.
    options.extraFiles = {{"far.tga", MakeTga(640, 480, SolidPixels(640, 480, 0xFF204060), true)},
                          {"saved.tga", MakeTga(640, 480, SolidPixels(640, 480, 0xFF604020), true)}};
    options.editDatabases = [](SmallGameDatabases& dbs) {
        DbEntrySpec& first = dbs.system.types[0].entries[0];
        first.numbers = {-2, -2, 0, -3};
        first.texts[3] = "far.tga\r\n2\r\n1\r\n4\r\n";
    };
    Game g(options);
    ASSERT_TRUE(g.Start());
    ASSERT_EQ(SystemState.ParallaxFileName, "far.tga");
    SaveGame(kDefaultSavePrefix, 1);
    const std::vector<uint8_t> current = g.Bytes(kSlot1);
    OldSystemState saved;
    saved.parallaxNumber = -2;
    saved.fogNumber = -1;
    saved.parallaxFollow = 9;
    saved.parallaxFileName = "saved.tga";
    struct Case {
        uint16_t version;
        const char* fileName;
        int32_t follow;
    };
    for (const Case c : {Case{99, "far.tga", 4}, Case{108, "far.tga", 9}, Case{124, "saved.tga", 9}}) {
        SCOPED_TRACE(c.version);
        g.Put(kSlot1, repacked(current, [&](std::vector<uint8_t>& b) {
                  b = OldSaveBody(c.version, "Small Game", saved);
              }));
        SystemState.ParallaxFileName = "before.tga";
        SystemState.ParallaxFollow = 7;
        ASSERT_TRUE(LoadGame(kDefaultSavePrefix, 1, true, false));
        EXPECT_EQ(SystemState.ParallaxFileName, c.fileName);
        EXPECT_EQ(SystemState.ParallaxFollow, c.follow);
        EXPECT_EQ(SystemState.ScrollLock, 0);
        EXPECT_EQ(g.harness.RunFrames(2), 2);
        EXPECT_EQ(SystemState.ParallaxFileName, c.fileName);
    }
}

// Outside test play an applied load has the window title written again in
// its game-title form; test play keeps its frame-rate form.
TEST(SaveGame, AnAppliedLoadOutsideTestPlayWritesTheGameTitleAgain) {
    for (const bool testPlay : {false, true}) {
        SCOPED_TRACE(testPlay);
        Game g;
        ASSERT_TRUE(
            g.Start(testPlay ? std::vector<std::string>{"Test_Of_Main"} : std::vector<std::string>{}));
        Game_RuntimeState.TitleInfoMode = 1;  // the frame-rate form (F8)
        g.harness.RunFrames(1);
        ASSERT_EQ(Win_GetTitle().rfind("Small Game", 0), std::string::npos) << Win_GetTitle();
        SaveGame(kDefaultSavePrefix, 1);
        ASSERT_TRUE(LoadGame(kDefaultSavePrefix, 1, true, false));
        EXPECT_EQ(Game_RuntimeState.TitleInfoMode, testPlay ? 1 : -10);
        g.harness.RunFrames(2);
        EXPECT_EQ(Win_GetTitle().rfind("Small Game", 0) == 0, !testPlay) << Win_GetTitle();
    }
}

TEST(SaveGame, DiskSpaceMustHoldTheFileLessTwoHundredBytes) {
    Game g;
    ASSERT_TRUE(g.Start());
    struct FreeSpace {
        ~FreeSpace() { platform::Headless_SetDiskFreeBytes(-1); }
    } restore;
    SaveGame(kDefaultSavePrefix, 1);
    const int64_t size = static_cast<int64_t>(g.Bytes(kSlot1).size());
    ASSERT_GT(size, 200);
    const std::string name = g.folder / kSlot1;
    // Reports are written while a scene runs.
    Game_RuntimeState.SceneIndex = 1;
    for (const int64_t free : {size - 200, size - 201}) {
        SCOPED_TRACE(free);
        fs::remove(name);
        platform::Headless_SetDiskFreeBytes(free);
        SaveCache.Snapshot(SlotKey(name)).FillFromLive();
        const bool written = WriteSaveFile(name, 1);
        EXPECT_EQ(written, free == size - 200);
        EXPECT_EQ(g.folder.Exists(kSlot1), written);
        const std::string reports =
            g.folder.Exists("Game_ErrorLog.txt") ? g.folder.Read("Game_ErrorLog.txt") : "";
        EXPECT_EQ(reports.find("Not enough space") != std::string::npos, !written);
    }
    // A name of no file is looked at for free space first, as any name.
    fs::remove(g.folder / "Game_ErrorLog.txt");
    for (const char* folderName : {"Save/Folder/", "Save/Folder/."}) {
        SCOPED_TRACE(folderName);
        const std::string folderSave = g.folder / folderName;
        SaveCache.Snapshot(SlotKey(folderSave)).FillFromLive();
        EXPECT_FALSE(WriteSaveFile(folderSave, 1));
        EXPECT_TRUE(fs::is_directory(g.folder / "Save/Folder"));
        const std::string reports = g.folder.Read("Game_ErrorLog.txt");
        EXPECT_NE(reports.find("Not enough space"), std::string::npos) << reports;
        EXPECT_EQ(reports.find("could not be saved"), std::string::npos) << reports;
        fs::remove(g.folder / "Game_ErrorLog.txt");
    }
}

namespace {

// Slot 1 saved, then the live state changed and a text of random letters of
// the length given set: the old file's bytes.
// SIGTERM came and the frame's two seconds of grace have run out.
void pastTheGraceOfASignal() {
    std::raise(SIGTERM);
    platform::Headless_AdvanceClock(3'000'000);
}

std::vector<uint8_t> savedThenChanged(Game& g, size_t textBytes) {
    Game_RuntimeState.SceneIndex = 1;
    changeLiveState(3);
    SaveGame(kDefaultSavePrefix, 1);
    changeLiveState(4);
    Variables.SetVariableString(3000001, nullptr, RandomLetters(textBytes, 1));
    return g.Bytes(kSlot1);
}

}  // namespace

// A save whose file cannot be written whole, though the disk has room for
// it (here a file-size limit, as "ulimit -f" sets), keeps the slot's old
// file and says it could not be saved; the slot is not taken for written.
TEST(SaveGame, ASaveThatFailsWhileItWritesKeepsTheOldFileAndSaysSo) {
    Game g;
    ASSERT_TRUE(g.Start());
    // A string that packs to more than the limit makes the new file larger.
    const std::vector<uint8_t> old = savedThenChanged(g, 64 * 1024);
    ASSERT_GT(old.size(), 200u);
    const std::string key = SlotKey(g.folder / kSlot1);
    SaveCache.ValidSlots[key] = 0;
    {
        struct rlimit before;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        struct rlimit limit = before;
        limit.rlim_cur = old.size() + 1000;
        const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        SaveGame(kDefaultSavePrefix, 1);
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, handler);
    }
    EXPECT_TRUE(g.Bytes(kSlot1) == old);
    EXPECT_EQ(SaveCache.ValidSlots[key], 0);
    EXPECT_EQ(countOf(g.Log(), "ERROR: Saved data could not be saved, please check file access permissions."),
              1)
        << g.Log();
    EXPECT_EQ(countOf(g.Log(), "Not enough space"), 0) << g.Log();
    EXPECT_EQ(NamesBeneath(g.folder / "Save"), std::vector<std::string>{"SaveData01.sav"});
}

// SIGTERM came and the frame's two seconds of grace have run out: a save of
// a long text (8 MB, a second or more on a busy machine) stops between its
// passes and keeps the slot's old file, unreported, with no temporary file
// left; the game ends. Such a save once ran to its end.
TEST(SaveGame, ASaveOnceTheGameIsToEndStopsAndKeepsTheOldFile) {
    Game g;
    ASSERT_TRUE(g.Start());
    const std::vector<uint8_t> old = savedThenChanged(g, 8 << 20);
    ASSERT_GT(old.size(), 200u);
    pastTheGraceOfASignal();
    SaveGame(kDefaultSavePrefix, 1);
    EXPECT_TRUE(g.Bytes(kSlot1) == old);
    EXPECT_EQ(g.Log(), "");
    EXPECT_EQ(NamesBeneath(g.folder / "Save"), std::vector<std::string>{"SaveData01.sav"});
}

namespace {

// Slot 1 saved with a long text (8 MB: its file is read and written in
// parts) and the value 3, the live game changed to 4 afterwards; the file.
std::vector<uint8_t> longSlotSaved(Game& g) {
    Game_RuntimeState.SceneIndex = 1;
    Variables.SetVariableString(3000001, nullptr, RandomLetters(8 << 20, 1));
    changeLiveState(3);
    SaveGame(kDefaultSavePrefix, 1);
    changeLiveState(4);
    return g.Bytes(kSlot1);
}

}  // namespace

// A load once the game is to end stops before anything of it is kept, the
// read of a long save between its parts: the running game, the slot's file
// and its cache stay as they were, unreported. A value written to the slot
// then is not written, rather than into the default state, which the end
// would write over the save. A load with apply once put the save into play,
// a value read held the end up for the whole read, and a value write whose
// load stopped replaced the save with the default state.
TEST(SaveGame, ALoadOnceTheGameIsToEndStopsAndLeavesEverythingAsItWas) {
    const struct {
        const char* name;
        std::function<void()> load;
    } cases[] = {
        {"applied", [] { EXPECT_FALSE(LoadGame(kDefaultSavePrefix, 1, true, false)); }},
        {"a value read", [] { EXPECT_EQ(ReadSlotVariable(kDefaultSavePrefix, 1, kVariable), 0); }},
        {"a value write", [] { WriteSlotVariable(kDefaultSavePrefix, 1, kVariable, 9); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        ASSERT_TRUE(g.Start());
        const std::vector<uint8_t> old = longSlotSaved(g);
        ASSERT_GT(old.size(), size_t{4} << 20);
        SaveCache.Clear();
        pastTheGraceOfASignal();
        c.load();
        EXPECT_EQ(Variables.GetVariable(kVariable), 4);
        EXPECT_EQ(SaveCache.ValidSlots[SlotKey(g.folder / kSlot1)], 0);
        EXPECT_TRUE(std::none_of(SaveCache.PendingWrites.begin(), SaveCache.PendingWrites.end(),
                                 [](const auto& entry) { return entry.second == 1; }));
        // As the end flushes what is pending.
        Sys_SetTerminationDeadline(INT64_MAX);
        FlushPendingSaveWrites();
        EXPECT_TRUE(g.Bytes(kSlot1) == old);
        EXPECT_EQ(g.Log(), "");
        EXPECT_EQ(NamesBeneath(g.folder / "Save"), std::vector<std::string>{"SaveData01.sav"});
    }
}

// A value written to a slot before the game is to end waits for the flush,
// which then runs once the grace is over (the frame's end, a report's, the
// end's): the slot's long file is written whole with the value, as scripts
// left it. The flush once stopped as a save that a command makes stops, and
// dropped the pending write: the slot kept its old value.
TEST(SlotValues, AValueWrittenBeforeTheEndIsFlushedWholeOnceTheGameIsToEnd) {
    Game g;
    ASSERT_TRUE(g.Start());
    const std::vector<uint8_t> old = longSlotSaved(g);
    ASSERT_GT(old.size(), size_t{4} << 20);
    WriteSlotVariable(kDefaultSavePrefix, 1, kVariable, 77);
    pastTheGraceOfASignal();
    FlushPendingSaveWrites();
    EXPECT_TRUE(g.Bytes(kSlot1) != old);
    EXPECT_EQ(NamesBeneath(g.folder / "Save"), std::vector<std::string>{"SaveData01.sav"});
    Sys_SetTerminationDeadline(INT64_MAX);
    SaveCache.Clear();
    EXPECT_EQ(ReadSlotVariable(kDefaultSavePrefix, 1, kVariable), 77);
    EXPECT_EQ(g.Log(), "");
}

// The same save as an older engine wrote it: format 1, the body unpacked at
// offset 20, then junk that the check value does not cover.
std::vector<uint8_t> unpackedFile(const std::vector<uint8_t>& file, size_t junk) {
    UnpackedSaveFile unpacked;
    EXPECT_EQ(UnpackSaveFile(file, &unpacked), SaveFileOpen::Ok);
    std::vector<uint8_t> out(unpacked.data.begin(), unpacked.data.begin() + 20);
    out.insert(out.end(), unpacked.data.begin() + 28, unpacked.data.end());
    out[8] = 1;
    const uint16_t check = SaveCheckValue(out.data(), 20, static_cast<int32_t>(out.size()), out[9]);
    out[4] = static_cast<uint8_t>(check >> 8);
    out[7] = static_cast<uint8_t>(check);
    const int32_t end = static_cast<int32_t>(out.size());
    out.insert(out.end(), junk, 7);
    const uint8_t keys[3] = {out[0], out[1], out[5]};
    out[3] = DataFileSum(out.data(), 20, end);
    DataFileGuard(out.data(), 20, static_cast<int32_t>(out.size()), 3, keys, 0, nullptr, 2, "");
    return out;
}

enum class Outcome { Loads, Refused, Broken, Foreign, TooNew };

// The stored language and mouse cursor reach the running game only with a
// save that is applied and accepted.
TEST(SaveGame, OnlyAnAppliedLoadSwitchesTheMessageLanguageAndTheCursor) {
    Game g;  // an English game
    ASSERT_TRUE(g.Start());
    ASSERT_EQ(LanguageIndex, 1);
    struct Case {
        int32_t stored;
        int32_t before;
        int32_t after;
        uint8_t cursor;
    };
    for (const Case c : {Case{0, 1, 0, 0}, Case{5, 0, 1, 1}, Case{-1, 1, 1, 0}, Case{-1, 0, 0, 1}}) {
        SCOPED_TRACE(c.stored);
        fs::remove_all(g.folder / "Save");
        SystemState.Language = c.stored;
        SystemState.CursorShown = c.cursor;
        SaveGame(kDefaultSavePrefix, 1);
        const std::vector<uint8_t> good = g.Bytes(kSlot1);
        LanguageIndex = c.before;
        Win_ShowCursor(!c.cursor);

        // Read into the slot's snapshot only.
        SaveCache.Clear();
        EXPECT_EQ(ReadSlotVariable(kDefaultSavePrefix, 1, kVariable), 0);
        EXPECT_EQ(LanguageIndex, c.before);
        EXPECT_EQ(Win_IsCursorShown(), !c.cursor);
        // Damaged past the system state: set aside.
        Game_RuntimeState.SceneIndex = 1;
        g.Put(kSlot1, repacked(good, [](auto& b) { b.back() = 26; }));
        EXPECT_FALSE(LoadGame(kDefaultSavePrefix, 1, true, false));
        EXPECT_TRUE(g.folder.Exists(std::string(kSlot1) + ".broken"));
        EXPECT_EQ(LanguageIndex, c.before);
        // Applied (the report's input polls have shown or hidden the cursor by
        // where the mouse is).
        g.Put(kSlot1, good);
        Win_ShowCursor(!c.cursor);
        ASSERT_TRUE(LoadGame(kDefaultSavePrefix, 1, true, false));
        EXPECT_EQ(LanguageIndex, c.after);
        EXPECT_EQ(Win_IsCursorShown(), c.cursor);
        EXPECT_EQ(g.harness.RunFrames(1), 1);
    }
    LanguageIndex = 1;
}

TEST(SaveGame, DamagedFilesLeaveTheLiveGameAsItWas) {
    Game g(gameWithImages());
    ASSERT_TRUE(g.Start());
    changeLiveState(31);
    ShowPictureRange(3, 3, "red.tga", PictureAt(10, 10), false);
    ApplyPictureEffect(*FindPicture(3), 24, 0, 0, 0, 0);
    SaveGame(kDefaultSavePrefix, 1);
    const std::vector<uint8_t> good = g.Bytes(kSlot1);
    const size_t pictureCount = pictureSectionOffset();
    // The one picture's filter count: before its one entry (length and five
    // values) and the last 36 bytes of its record.
    const size_t filterCount = pictureCount + pictureSection().size() - 36 - 24 - 4;
    auto putI32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
    changeLiveState(9);
    const std::vector<uint8_t> live = liveState();

    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
        Outcome outcome;
    };
    auto titled = [&](const std::string& title) {
        return repacked(good, [&](std::vector<uint8_t>& b) {
            const size_t old = b[1] | b[2] << 8;
            b.erase(b.begin() + 1, b.begin() + 3 + static_cast<std::ptrdiff_t>(old));
            std::vector<uint8_t> s = {static_cast<uint8_t>(title.size() + 1), 0};
            s.insert(s.end(), title.begin(), title.end());
            s.push_back(0);
            b.insert(b.begin() + 1, s.begin(), s.end());
        });
    };
    const std::vector<Case> cases = {
        {"good", [&] { return good; }, Outcome::Loads},
        {"start marker", [&] { return repacked(good, [](auto& b) { b.front() = 24; }); }, Outcome::Broken},
        {"end marker", [&] { return repacked(good, [](auto& b) { b.back() = 26; }); }, Outcome::Broken},
        {"junk 199", [&] { return unpackedFile(good, 199); }, Outcome::Loads},
        {"junk 200", [&] { return unpackedFile(good, 200); }, Outcome::Broken},
        {"cut body", [&] { return repacked(good, [](auto& b) { b.resize(b.size() / 2); }); },
         Outcome::Broken},
        {"check value",
         [&] {
             auto f = good;
             f[4] ^= 0x40;
             return f;
         },
         Outcome::Broken},
        {"raw size",
         [&] {
             auto f = good;
             f[23] ^= 0x70;
             return f;
         },
         Outcome::Refused},
        {"format 3",
         [&] {
             auto f = good;
             f[8] = 3;
             return f;
         },
         Outcome::TooNew},
        {"foreign title", [&] { return titled("Other Game"); }, Outcome::Foreign},
        {"version 147", [&] { return repacked(good, [](auto& b) { b[1 + 2 + 11] = 147; }); },
         Outcome::Foreign},
        {"picture count",
         [&] {
             return repacked(good, [&](auto& b) {
                 ASSERT_EQ(b[pictureCount] | b[pictureCount + 1] << 8, 1);
                 b[pictureCount] = 0xFF;
                 b[pictureCount + 1] = 0x7F;
             });
         },
         Outcome::Broken},
        {"filter count",
         [&] {
             return repacked(good, [&](auto& b) {
                 ASSERT_EQ(b[filterCount], 1);
                 putI32(b, filterCount, 0x7FFFFFFF);
             });
         },
         Outcome::Broken},
        {"filter length",
         [&] { return repacked(good, [&](auto& b) { putI32(b, filterCount + 4, 1 << 24); }); },
         Outcome::Broken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(g.folder / "Save");
        fs::create_directories(g.folder / "Save");
        g.Put(kSlot1, c.make());
        Game_RuntimeState.SceneIndex = 1;
        const bool loaded = LoadGame(kDefaultSavePrefix, 1, true, false);
        EXPECT_EQ(loaded, c.outcome == Outcome::Loads);
        if (c.outcome == Outcome::Loads) {
            changeLiveState(9);
            continue;
        }
        EXPECT_EQ(liveState(), live);
        EXPECT_EQ(g.folder.Exists(kSlot1), c.outcome == Outcome::Refused || c.outcome == Outcome::TooNew);
        EXPECT_EQ(g.folder.Exists(std::string(kSlot1) + ".broken"), c.outcome == Outcome::Broken);
        EXPECT_EQ(g.folder.Exists(std::string(kSlot1) + ".anotherGame"), c.outcome == Outcome::Foreign);
        EXPECT_EQ(Game_RuntimeState.SceneIndex, c.outcome == Outcome::TooNew ? -1 : 1);
    }
    Game_RuntimeState.SceneIndex = 1;
}

TEST(SaveGame, EveryTruncationIsRefusedAndEveryFlipCaught) {
    Game g(gameWithImages());
    ASSERT_TRUE(g.Start());
    changeLiveState(12);
    ShowPictureRange(1, 1, "red.tga", PictureAt(10, 10), false);
    ApplyPictureEffect(*FindPicture(1), 24, 0, 0, 0, 0);
    ShowTextPictureRange(2, 2, "text", PictureAt(10, 50));
    SaveGame(kDefaultSavePrefix, 1);
    const std::vector<uint8_t> good = g.Bytes(kSlot1);
    const std::vector<uint8_t> live = liveState();
    for (size_t cut = 0; cut < good.size(); cut += (cut < 64 ? 1 : 7)) {
        g.Put(kSlot1, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(LoadGame(kDefaultSavePrefix, 1, true, false)) << cut;
        ASSERT_TRUE(g.folder.Exists(kSlot1)) << cut;
    }
    for (size_t at = 20; at < good.size(); at += 5) {
        std::vector<uint8_t> flipped = good;
        flipped[at] ^= 0x24;
        g.Put(kSlot1, flipped);
        // A flip that leaves the body as it was (a larger raw size, a match
        // offset onto equal bytes) is no damage: the state it loads is the saved one.
        if (LoadGame(kDefaultSavePrefix, 1, true, false)) {
            EXPECT_EQ(liveState(), live) << at;
        }
        fs::remove(g.folder / (std::string(kSlot1) + ".broken"));
    }
    EXPECT_EQ(liveState(), live);
}

TEST(SaveGame, PathGuardCoversEverySlotOperation) {
    Game g;
    ASSERT_TRUE(g.Start());
    const std::string outside = g.folder / "../outside_save_target";
    fs::remove_all(outside);
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, g.folder / "Link");
    for (const std::string& prefix :
         {std::string("../outside_save_target/Save"), outside + "/Save", std::string("C:\\Save"),
          std::string("Save/../../x"), std::string("Link/Save")}) {
        SCOPED_TRACE(prefix);
        for (int32_t slot : {0, 1}) {
            SaveGame(prefix, slot);
            EXPECT_FALSE(LoadGame(prefix, slot, true, false));
            WriteSlotVariable(prefix, slot, kVariable, 4);
            WriteSlotString(prefix, slot, 3000001, "x");
            EXPECT_EQ(ReadSlotVariable(prefix, slot, kVariable), 0);
            EXPECT_EQ(ReadSlotString(prefix, slot, 3000001), "");
        }
    }
    FlushPendingSaveWrites();
    EXPECT_TRUE(fs::is_empty(outside));
    fs::remove_all(outside);
}

TEST(SlotValues, WritesWaitForTheFrameEndAndReadsUseTheSnapshot) {
    Game g;
    ASSERT_TRUE(g.Start());
    const std::string slot7 = "Save/SaveData07.sav";
    WriteSlotVariable(kDefaultSavePrefix, 7, kVariable, 41);
    ASSERT_TRUE(g.folder.Exists(slot7));  // made at once from the default state
    const std::vector<uint8_t> first = g.Bytes(slot7);
    WriteSlotVariable(kDefaultSavePrefix, 7, kVariable, 42);
    WriteSlotVariable(kDefaultSavePrefix, 7, kVariable, 43);
    EXPECT_EQ(g.Bytes(slot7), first);
    EXPECT_EQ(SaveCache.PendingWrites.size(), 1u);
    EXPECT_EQ(ReadSlotVariable(kDefaultSavePrefix, 7, kVariable), 43);
    EXPECT_EQ(Variables.GetVariable(kVariable), 0);
    g.harness.RunFrames(1);
    EXPECT_TRUE(SaveCache.PendingWrites.empty());
    EXPECT_NE(g.Bytes(slot7), first);
    SaveCache.Clear();
    EXPECT_EQ(ReadSlotVariable(kDefaultSavePrefix, 7, kVariable), 43);
    EXPECT_EQ(ReadSlotVariable(kDefaultSavePrefix, 7, 1100003), 0);
    WriteSlotVariable(kDefaultSavePrefix, 7, 1100003, 5);
    EXPECT_TRUE(SaveCache.PendingWrites.empty());
    EXPECT_EQ(ReadSlotString(kDefaultSavePrefix, -1, 3000001), "ERROR: Reading data below index -1");
}

// A slot that only value writes made holds no variable database. Applied in
// a game whose own variable database has types, the load goes on with those
// (and the default state's map, which no map file stands for, then ends the
// game as an unreadable map does). Only when neither the game nor the save
// gives the variable database types does the load end the game with its
// report, before the file is looked at for damage, the game's own state untouched.
TEST(SlotValues, ApplyingASlotMadeOnlyByValueWritesEndsOnlyAGameWithoutVariableDbTypes) {
    const std::string slot5 = "Save/SaveData05.sav";
    struct Case {
        const char* name;
        bool gameHasTypes;
        bool damaged;
    };
    for (const Case c : {Case{"the game's types", true, false}, Case{"no types", false, false},
                         Case{"no types, damaged", false, true}}) {
        SCOPED_TRACE(c.name);
        SmallGameOptions options;
        if (!c.gameHasTypes)
            options.editDatabases = [](SmallGameDatabases& dbs) { dbs.variable.types.clear(); };
        Game g(options);
        ASSERT_TRUE(g.Start());
        EXPECT_EQ(VariableDb.types.empty(), !c.gameHasTypes);
        WriteSlotVariable(kDefaultSavePrefix, 5, kVariable, 7);
        g.harness.RunFrames(1);
        ASSERT_TRUE(g.folder.Exists(slot5));
        if (c.damaged) g.Put(slot5, repacked(g.Bytes(slot5), [](auto& b) { b.back() = 26; }));
        Variables.SetVariable(kVariable, 3);
        bool ended = false;
        bool loaded = false;
        try {
            loaded = LoadGame(kDefaultSavePrefix, 5, true, false);
        } catch (const EngineExited& exit) {
            ended = true;
            EXPECT_EQ(exit.code, 0);
        }
        const bool fatal = !c.gameHasTypes;
        EXPECT_EQ(ended, fatal);
        EXPECT_EQ(
            countOf(g.Log(), "Loaded save data with no map or Variant DB saved, game will be terminated."),
            fatal ? 1 : 0)
            << g.Log();
        EXPECT_FALSE(g.folder.Exists(slot5 + ".broken"));
        if (fatal) {
            EXPECT_EQ(Variables.GetVariable(kVariable), 3);
            continue;
        }
        EXPECT_TRUE(loaded);
        EXPECT_FALSE(VariableDb.types.empty());
        EXPECT_EQ(Variables.GetVariable(kVariable), 7);
        EXPECT_EQ(Game_RuntimeState.SceneIndex, -1);
        EXPECT_EQ(g.harness.RunFrames(1), 0);
    }
}

// A check value that does not match sets the file aside after the slot was
// marked valid, and the mark stays: the slot reads as the default state.
// Damage found before that test leaves the mark as it was.
TEST(SlotValues, ACheckValueMismatchLeavesTheSlotMarkedValid) {
    Game g;
    ASSERT_TRUE(g.Start());
    const std::string slot2 = "Save/SaveData02.sav";
    SystemState.MessageSpeed = 77;
    SaveGame(kDefaultSavePrefix, 2);
    const std::vector<uint8_t> good = g.Bytes(slot2);
    std::vector<uint8_t> checkValue = good;
    checkValue[4] ^= 0x5A;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint8_t valid;
        int32_t speed;
    };
    const Case cases[] = {
        {"check value", checkValue, 1, 120},
        {"end marker", repacked(good, [](auto& b) { b.back() = 26; }), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(g.folder / (slot2 + ".broken"));
        g.Put(slot2, c.bytes);
        SaveCache.Clear();
        EXPECT_EQ(ReadSlotVariable(kDefaultSavePrefix, 2, kMessageSpeedVariable), 0);
        EXPECT_TRUE(g.folder.Exists(slot2 + ".broken"));
        EXPECT_EQ(SaveCache.ValidSlots[SlotKey(g.folder / slot2)], c.valid);
        Game_RuntimeState.PlaySecondStart += 1000;
        EXPECT_EQ(ReadSlotVariable(kDefaultSavePrefix, 2, kMessageSpeedVariable), c.speed);
    }
}

// The first value write into a slot tests that its file can be written: a
// slot that cannot be is reported by that test and then by the write.
TEST(SlotValues, AnUnwritableSlotIsReportedByItsTestAndByItsWrite) {
    Game g;
    ASSERT_TRUE(g.Start());
    const std::string access = "ERROR: Saved data could not be saved, please check file access permissions.";
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked);
        fs::remove_all(g.folder / "Save");
        fs::remove(g.folder / "Game_ErrorLog.txt");
        if (blocked) fs::create_directories(g.folder / "Save/SaveData05.sav");
        SaveCache.Clear();
        WriteSlotVariable(kDefaultSavePrefix, 5, kVariable, 7);
        EXPECT_EQ(countOf(g.Log(), access), blocked ? 2 : 0) << g.Log();
        EXPECT_EQ(countOf(g.Log(), "SaveData05.sav"), blocked ? 2 : 0) << g.Log();
        EXPECT_EQ(
            g.folder.Exists("Save/SaveData05.sav") && !fs::is_directory(g.folder / "Save/SaveData05.sav"),
            !blocked);
        if (!blocked) {
            EXPECT_EQ(ReadSlotVariable(kDefaultSavePrefix, 5, kVariable), 7);
        }
    }
    fs::remove_all(g.folder / "Save");
}

TEST(SlotValues, CacheIsReusedWithinAPlaySecondAndFollowsTheFile) {
    Game g;
    ASSERT_TRUE(g.Start());
    Variables.SetVariable(kVariable, 8);
    SaveGame(kDefaultSavePrefix, 3);
    Variables.SetVariable(kVariable, 0);
    EXPECT_EQ(ReadSlotVariable("save/savedata", 3, kVariable), 8);  // the same entry whatever the case
    EXPECT_EQ(SaveCache.Snapshots.size(), 1u);
    // A file changed behind the cache is read again once its time changed.
    SaveCache.Snapshot(SlotKey(g.folder / "Save/SaveData03.sav")).variables.SetVariable(kVariable, 99);
    EXPECT_EQ(ReadSlotVariable(kDefaultSavePrefix, 3, kVariable), 99);
    Game_RuntimeState.PlaySecondStart += 1000;
    fs::last_write_time(g.folder / "Save/SaveData03.sav",
                        fs::file_time_type::clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(ReadSlotVariable(kDefaultSavePrefix, 3, kVariable), 8);
}

TEST(SlotValues, DamagedSlotIsSetAsideAndWrittenAfresh) {
    Game g;
    ASSERT_TRUE(g.Start());
    g.folder.Write("Save/SaveData02.sav", std::string(40, 'x'));
    WriteSlotVariable(kDefaultSavePrefix, 2, kVariable, 6);
    g.harness.RunFrames(1);
    SaveCache.Clear();
    EXPECT_EQ(ReadSlotVariable(kDefaultSavePrefix, 2, kVariable), 6);
}

}  // namespace
