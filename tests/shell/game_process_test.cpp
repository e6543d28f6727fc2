// The built executable as a player starts it: from a link in the game folder,
// ended by a termination signal or stopped by missing or damaged data.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/byte_writer.h"
#include "support/common_event_writer.h"
#include "support/font_writer.h"
#include "support/game_process_fixture.h"
#include "support/hang_guard.h"
#include "support/picture_command_writer.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"
#include "support/theora_writer.h"
#include "support/virtual_display.h"

namespace fs = std::filesystem;

using GameProcess = GameProcessTest;

// SIGTERM, SIGINT as Ctrl+C in a terminal sends it, and SIGHUP as the
// terminal sends it when it closes.
TEST_F(GameProcess, ATerminationSignalEndsThePlayThroughTheShutdown) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        WriteSmallGame(folder.Path(), SmallGameOptions{});
        const pid_t pid = StartGame(folder, executable);
        ASSERT_GT(pid, 0);
        // "Game.ini" holds Start=0 once the platform runs; the frames follow.
        HangGuard guard(std::chrono::seconds(20));
        while (folder.Read("Game.ini").find("Start=0") == std::string::npos && guard.Waiting())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        fs::remove(folder.Path() + "Game.ini");
        kill(pid, signal);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 0);
        EXPECT_NE(folder.Read("Game.ini").find("Start=0"), std::string::npos);
    }
}

// SIGTERM ends the game within about a second whatever it does meanwhile:
// it ends a start that registers a collection of 64 faces whose name tables
// name one text of 64 KiB ten thousand times, or a face (12 MB) whose
// character map names one subtable of a million groups 65,535 times, and a
// script that runs slow commands in an endless loop (synced text writes;
// copies of a text of 16 MiB, one step each). The script's frame ended only
// when its budget of 5,000,000 steps was spent, which takes hours of such
// commands; each face of many names took seconds, the face of that map a
// minute.
TEST_F(GameProcess, ATerminationSignalEndsTheGameWhateverTheStartOrTheScriptDoes) {
    const std::vector<EventCommand> sixteenMiB = {StringOp(StrVar(1), 0, "a"), CountedLoop(24),
                                                  At(1, Line(122, {StrVar(1), 1 | (1 << 8), StrVar(1)})),
                                                  LoopEnd()};
    struct Case {
        const char* what;
        std::vector<EventCommand> before;  // what the script does before it writes "running.txt"
        std::vector<EventCommand> loop;    // the endless loop's lines
        std::vector<uint8_t> font;         // "font.ttc" in the game folder, when not empty
        bool fonts = false;
    };
    TestFaceDesign oneMap;
    oneMap.family = "Game Font A";
    oneMap.characters = U"AB";
    oneMap.mapRecords = 65535;
    oneMap.paddingGroups = 1000000;
    const Case cases[] = {
        {"a start that registers many faces",
         {},
         {At(1, Wait(1))},
         AsCollection(WithManyLongNames(DejaVuSansNamed("DejaVu Sans"), "Game Font A", 10922, 0x7FFF, 13),
                      64),
         true},
        {"a start that registers a face of one subtable named 65,535 times",
         {},
         {At(1, Wait(1))},
         TestFace(oneMap),
         true},
        {"an endless loop of text writes",
         {StringOp(StrVar(1), 0, "line")},
         {StringOp(StrVar(1), 6, "out.txt", 1)},
         {}},
        {"an endless loop of copies of a long text",
         sixteenMiB,
         {At(1, Line(122, {StrVar(2), 1, StrVar(1)}))},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        SmallGameOptions game;
        std::vector<EventCommand> lines = c.before;
        lines.push_back(StringOp(StrVar(3), 0, "on"));
        lines.push_back(StringOp(StrVar(3), 6, "running.txt"));
        lines.push_back(Loop());
        lines.insert(lines.end(), c.loop.begin(), c.loop.end());
        lines.push_back(LoopEnd());
        game.commonEvents = {AutoRunCommonEvent(lines)};
        WriteSmallGame(folder.Path(), game);
        if (c.fonts) {
            ASSERT_FALSE(c.font.empty()) << "DejaVu Sans (fonts-dejavu-core, scripts/setup) is installed";
            folder.Write("font.ttc", c.font);
        }
        // The player's frame skip, which the end writes back.
        folder.Write("Game.ini", "[DEFAULT]\r\nFrameSkip=2\r\n");
        const pid_t pid = StartGame(folder, executable);
        ASSERT_GT(pid, 0);
        // The start registers the fonts once "Game.ini" holds Start=0.
        HangGuard guard(std::chrono::seconds(60));
        while ((c.fonts ? folder.Read("Game.ini").find("Start=0") == std::string::npos
                        : !folder.Exists("running.txt")) &&
               guard.Waiting())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fs::remove(folder.Path() + "Game.ini");
        kill(pid, SIGTERM);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 0) << folder.Read("stderr.txt");
        EXPECT_NE(folder.Read("Game.ini").find("Start=0"), std::string::npos);
        EXPECT_NE(folder.Read("Game.ini").find("FrameSkip=2"), std::string::npos) << folder.Read("Game.ini");
    }
}

// A game makes copies of a long effect, decoded as it plays, in one frame,
// each under a new id: each copy opens the effect's MP3 file (24 MB) again
// and scans it. A termination signal that comes meanwhile ends the game
// through its shutdown within seconds: once the game is to end no copy is
// made and no sound loaded. The frame once went on making its copies, half
// a minute here, and the end waited for it.
TEST_F(GameProcess, ATerminationSignalEndsAGameThatMakesCopiesOfAnEffect) {
    TempFolder folder;
    SmallGameOptions game;
    game.sounds[2] = {{"SE/long.mp3"}};
    const int32_t playEffectUnderId = 2 << 4;
    game.commonEvents = {AutoRunCommonEvent(
        {SetVar(Var(1), 1), StringOp(StrVar(1), 0, "copying"), StringOp(StrVar(1), 6, "copying.txt"),
         CountedLoop(3000), At(1, Line(140, {playEffectUnderId, 0, 0, 0, 0, 0, Var(1)})),
         At(1, SetVar(Var(1), 1, 0, 1)), LoopEnd(), Loop(), At(1, Wait(1)), LoopEnd()})};
    WriteSmallGame(folder.Path(), game);
    folder.Write("Data/SE/long.mp3", MakeSilentMp3(60000));  // 26 minutes
    const pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    HangGuard guard(std::chrono::seconds(60));
    while (!folder.Exists("copying.txt") && guard.Waiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(folder.Exists("copying.txt"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    fs::remove(folder.Path() + "Game.ini");
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(10)), 0) << folder.Read("stderr.txt");
    EXPECT_NE(folder.Read("Game.ini").find("Start=0"), std::string::npos);
}

// The header of an IMA ADPCM WAV at 384 kHz in stereo (blocks of 2,048 bytes,
// 2,041 frames each) whose data chunk holds dataBytes: zero bytes are silent
// blocks, so the rest of the file may be a hole.
std::vector<uint8_t> imaWavHead(uint32_t dataBytes) {
    constexpr int kRate = 384000, kChannels = 2, kBlock = 2048, kFramesPerBlock = 2041;
    ByteWriter w;
    w.Bytes(std::string("RIFF"))
        .Int32(static_cast<int32_t>(4 + 8 + 20 + 8 + dataBytes))
        .Bytes(std::string("WAVE"));
    w.Bytes(std::string("fmt ")).Int32(20).Int16(0x11).Int16(kChannels).Int32(kRate);
    w.Int32(kRate / kFramesPerBlock * kBlock).Int16(kBlock).Int16(4).Int16(2).Int16(kFramesPerBlock);
    w.Bytes(std::string("data")).Int32(static_cast<int32_t>(dataBytes));
    return w.Data();
}

// Under a window system, with a sound device, a game plays one effect 6,000
// times under new ids: three minutes of 384 kHz stereo each, decoded and
// converted as it plays. As many copies play as the ceilings of copies and of
// sounds held let live (some 900), more than the mixer can mix in real time.
// The termination signal still ends the game through its shutdown, in about
// a second. Every copy once played, and the mixer kept the lock that every
// change of a sound takes for whole slices, so the frames and the shutdown
// waited for it once per sound: the game lived on for 45 s after the signal.
// (Without Xvfb the test does not run: a run without a display mixes only
// when asked.)
TEST_F(GameProcess, ATerminationSignalEndsAGameThatMixesMoreThanItCanWithinSeconds) {
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    TempFolder folder;
    SmallGameOptions game;
    game.sounds[2] = {{"SE/long.wav"}};
    const int32_t playEffectUnderId = 2 << 4;
    game.commonEvents = {AutoRunCommonEvent(
        {SetVar(Var(1), 1), CountedLoop(6000), At(1, Line(140, {playEffectUnderId, 0, 0, 0, 0, 0, Var(1)})),
         At(1, SetVar(Var(1), 1, 0, 1)), LoopEnd(), StringOp(StrVar(1), 0, "queued"),
         StringOp(StrVar(1), 6, "queued.txt"), Loop(), At(1, Wait(1)), LoopEnd()})};
    WriteSmallGame(folder.Path(), game);
    constexpr uint32_t kDataBytes = 36000 * 2048;  // 190 s
    folder.WriteSparse("Data/SE/long.wav", imaWavHead(kDataBytes), 44 + 8 + kDataBytes);
    fs::create_symlink(executable, folder / "Game");
    GameCommand start;
    start.folder = folder.Path();
    start.errors = folder / "stderr.txt";
    start.variables = DisplayVariables(display.Name(), DisplayRenderer::Software);
    const pid_t pid = StartGameCommand(start);
    ASSERT_GT(pid, 0);
    HangGuard guard(std::chrono::seconds(120));
    while (!folder.Exists("queued.txt") && guard.Waiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(folder.Exists("queued.txt"));
    // The copies play, and the mixer is behind.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    fs::remove(folder.Path() + "Game.ini");
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(15)), 0) << folder.Read("stderr.txt");
    // Through the shutdown, which writes the settings.
    EXPECT_NE(folder.Read("Game.ini").find("Start=0"), std::string::npos);
}

// An effect of 4 KB whose Vorbis header asks for a codebook of 2^22 entries,
// which its sound never uses: refused before libvorbis reads it, as a file
// that cannot be decoded is, and the game goes on. libvorbis sorted the
// book's codewords on the stack as the effect was decoded, and the process
// died there.
TEST_F(GameProcess, AnEffectWhoseHeaderAsksForAHugeCodebookIsRefusedAndTheGameGoesOn) {
    TempFolder folder;
    SmallGameOptions game;
    game.sounds[2] = {{"SE/book.ogg"}};
    game.commonEvents = {
        AutoRunCommonEvent({Line(140, {2 << 4, 0, 0, 0, 0, 0, 0}), Wait(2), StringOp(StrVar(1), 0, "on"),
                            StringOp(StrVar(1), 6, "went-on.txt"), EndGame()})};
    WriteSmallGame(folder.Path(), game);
    folder.Write("Data/SE/book.ogg",
                 WithExtraVorbisCodebooks(MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 1), 44100, 1), 1,
                                          int64_t{1} << 22));
    const pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");
    EXPECT_EQ(folder.Read("went-on.txt"), "on");
}

namespace {

// A second of a plain 32 x 24 picture, with the sound given.
std::vector<uint8_t> movieWithSound(const std::vector<uint8_t>& oggVorbis) {
    MovieSoundTrack sound;
    sound.oggVorbis = oggVorbis;
    MovieLayout movie;
    movie.width = 32;
    movie.height = 24;
    movie.frames = 30;
    movie.paint = [](int, std::vector<uint32_t>& pixels) {
        std::fill(pixels.begin(), pixels.end(), 0x3060A0);
    };
    movie.sound = &sound;
    return MakeMovie(movie);
}

}  // namespace

// A movie of 9 KB whose Vorbis sound asks for a codebook of 2^22 entries,
// shown as a picture: the sound's headers never reach libvorbis, the movie
// shows without its sound and the game goes on. libvorbis sorted the book's
// codewords on the stack as the movie opened, and the process died there.
TEST_F(GameProcess, AMovieWhoseSoundAsksForAHugeCodebookShowsWithoutItsSound) {
    TempFolder folder;
    SmallGameOptions game;
    game.extraFiles.push_back(
        {"Picture/m.ogv",
         movieWithSound(WithExtraVorbisCodebooks(MakeOggVorbis(SineWave(44100, 44100, 440, 0.3, 1), 44100, 1),
                                                 1, int64_t{1} << 22))});
    game.commonEvents = {
        AutoRunCommonEvent({ShowImage(1, "Picture/m.ogv", 0, 0).Build(), Wait(5),
                            StringOp(StrVar(1), 0, "on"), StringOp(StrVar(1), 6, "went-on.txt"), EndGame()})};
    WriteSmallGame(folder.Path(), game);
    const pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");
    EXPECT_EQ(folder.Read("went-on.txt"), "on");
}

// Music of 4 KB and a chain of 8 links of it, whose Vorbis set-up headers
// hold a codebook of lengths that over-fill their tree of codewords, each
// played and played again from a position, and a movie of 9 KB whose sound
// holds such a book, shown as a picture for half a second, headless and
// under a window system with a sound device (SDL's "dummy"): their headers
// are refused before libvorbis reads them (the music does not load, the
// movie shows without its sound), and the game goes on. libvorbis failed as
// it built the book, the sound was sought or read again (under the window
// system, by the mixer as it played), and the process died (SIGFPE).
TEST_F(GameProcess, SoundsWhoseCodebooksOverfillTheirTreeAreRefusedAndTheGameGoesOn) {
    const std::vector<uint8_t> overfilled =
        WithOverfilledVorbisCodebook(MakeOggVorbis(SineWave(4410, 44100, 440, 0.5, 1), 44100, 1));
    ASSERT_LT(overfilled.size(), 5000u);
    const auto playMusic = [](int number, int start) {
        return Line(140, {number << 8, 0, 0, start, 0, 0, 0});
    };
    const std::vector<uint8_t> movie = movieWithSound(
        WithOverfilledVorbisCodebook(MakeOggVorbis(SineWave(44100, 44100, 440, 0.3, 1), 44100, 1)));
    struct Case {
        const char* name;
        std::vector<EventCommand> lines;
    };
    const Case cases[] = {
        {"music",
         {playMusic(0, 0), Wait(10), playMusic(0, 500), Wait(10), playMusic(1, 0), Wait(10),
          playMusic(1, 500), Wait(10)}},
        {"a movie", {ShowImage(1, "Picture/m.ogv", 0, 0).Build(), Wait(30)}},
    };
    VirtualDisplay display;
    for (const Case& c : cases) {
        for (const bool windowed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (windowed ? ", windowed" : ", headless"));
            // Said once the headless runs are done.
            if (windowed && display.Name().empty()) continue;
            TempFolder folder;
            SmallGameOptions game;
            game.sounds[0] = {{"BGM/a.ogg"}, {"BGM/chain.ogg"}};
            game.extraFiles = {{"BGM/a.ogg", overfilled},
                               {"BGM/chain.ogg", JoinAsOggChain(overfilled, 8)},
                               {"Picture/m.ogv", movie}};
            std::vector<EventCommand> lines = c.lines;
            for (const EventCommand& line :
                 {StringOp(StrVar(1), 0, "on"), StringOp(StrVar(1), 6, "went-on.txt"), EndGame()})
                lines.push_back(line);
            game.commonEvents = {AutoRunCommonEvent(lines)};
            WriteSmallGame(folder.Path(), game);
            fs::create_symlink(executable, folder / "Game");
            GameCommand start;
            start.folder = folder.Path();
            start.errors = folder / "stderr.txt";
            if (windowed) {
                start.variables = DisplayVariables(display.Name(), DisplayRenderer::Software);
                start.variables.push_back("SDL_AUDIODRIVER=dummy");
            }
            const pid_t pid = StartGameCommand(start);
            ASSERT_GT(pid, 0);
            EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");
            EXPECT_EQ(folder.Read("went-on.txt"), "on");
        }
    }
    if (display.Name().empty())
        GTEST_SKIP() << "Xvfb is not installed: the runs under a window system were not tried";
}

// Before the window opens, and without a display to show the box on, the
// stop is printed on standard error.
TEST_F(GameProcess, AFolderWithoutDataExitsWithOne) {
    TempFolder folder;
    const pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 1);
    EXPECT_NE(folder.Read("stderr.txt").find("[Error!]"), std::string::npos);
}

// A start-up failure that ends the process says why: in the error log and on
// screen (headless: standard error), before the exit with code 1. Without a
// display nobody could close a report that waits for the player once the
// window is up: it is printed and taken as acknowledged, so the run ends too.
TEST_F(GameProcess, AFailedStartSaysWhyInTheErrorLogAndOnScreen) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* said;  // in the error log and on standard error
        bool renamed;      // the file is renamed ".broken"
    } cases[] = {
        // A key byte switches the sum test on; the stored sum is then wrong.
        {"database with a wrong sum", "Data/BasicData/DataBase.dat",
         [](std::vector<uint8_t>& bytes) {
             bytes[0] = 1;
             bytes[2] ^= 0xFF;
         },
         "may be corrupted", true},
        {"common events with a bad version byte", "Data/BasicData/CommonEvent.dat",
         [](std::vector<uint8_t>& bytes) { bytes[10] = 0; }, "Data version may be different", false},
        // Read when the first scene runs: its report is the panel that waits for a key.
        {"tile sets with a wrong sum", "Data/BasicData/TileSetData.dat",
         [](std::vector<uint8_t>& bytes) {
             bytes[0] = 1;
             bytes[2] ^= 0xFF;
         },
         "may be corrupted", true},
        // The start map is read by the first frame; its loader's box says why.
        {"a truncated start map", "Data/MapData/Map000.mps",
         [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() / 2); }, "Failed to load map data",
         false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        WriteSmallGame(folder.Path(), SmallGameOptions{});
        const std::string text = folder.Read(c.file);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        c.damage(bytes);
        WriteFileBytes(folder.Path() + c.file, bytes);
        const pid_t pid = StartGame(folder, executable);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(30)), 1) << c.name;
        EXPECT_NE(folder.Read("Game_ErrorLog.txt").find(c.said), std::string::npos) << c.name;
        EXPECT_NE(folder.Read("stderr.txt").find(c.said), std::string::npos) << c.name;
        EXPECT_EQ(folder.Exists(std::string(c.file) + ".broken"), c.renamed) << c.name;
        EXPECT_EQ(folder.Exists(c.file), !c.renamed) << c.name;
    }
}

// Without a display a report passes at once. A script that reports in a loop
// (here a range of writes past the normal variables, each its own report, and
// one write repeated) leaves a bounded error log and standard error, each
// saying from where on reports were left out, and the game plays on to its end.
TEST_F(GameProcess, ReportsInALoopKeepToTheRunsBudget) {
    constexpr int32_t kRangeFlag = 1 << 16;
    struct Case {
        const char* name;
        std::vector<EventCommand> lines;
        size_t reports;     // reports written
        const char* notes;  // the note that says from where on reports were left out
    } cases[] = {
        {"a range of reports", {Line(121, {Var(500000), 1, 0, kRangeFlag, 200000})}, 1000, "at most 1000"},
        {"one report repeated", {CountedLoop(100000), SetVar(Var(500000), 1), LoopEnd()}, 1, "repeats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        SmallGameOptions game;
        std::vector<EventCommand> lines = c.lines;
        lines.push_back(EndGame());
        game.commonEvents = {AutoRunCommonEvent(lines)};
        WriteSmallGame(folder.Path(), game);
        const pid_t pid = StartGame(folder, executable);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0);
        for (const char* file : {"Game_ErrorLog.txt", "stderr.txt"}) {
            const std::string text = folder.Read(file);
            size_t reports = 0;
            for (size_t at = text.find("no storage"); at != std::string::npos;
                 at = text.find("no storage", at + 1))
                ++reports;
            EXPECT_EQ(reports, c.reports) << file;
            EXPECT_NE(text.find(c.notes), std::string::npos) << file;
            EXPECT_LT(text.size(), size_t{1} << 20) << file;
        }
    }
}
