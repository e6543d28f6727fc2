// The built executable started as players start it from a terminal: its boxes
// on standard error, and a game reached through a link placed elsewhere.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/message_box_layout.h"
#include "support/archive_writer.h"
#include "support/common_event_writer.h"
#include "support/game_process_fixture.h"
#include "support/hang_guard.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"

namespace fs = std::filesystem;

namespace {

using GameStart = GameProcessTest;

// English messages whatever the machine's language.
const std::vector<std::string> kEnglish = {"LANG=C", "LC_ALL", "LC_MESSAGES"};

// A game that ends itself at once.
SmallGameOptions endingGame() {
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent({EndGame()})};
    return game;
}

// Starts the game of the folder as a player does, through its link Game to
// the engine, with the variables given; its standard error goes to
// "stderr.txt" there.
pid_t startLinkedGame(const TempFolder& game, const std::string& executable,
                      const std::vector<std::string>& variables) {
    fs::create_symlink(executable, game / "Game");
    GameCommand start;
    start.folder = game.Path();
    start.errors = game / "stderr.txt";
    start.variables = variables;
    return StartGameCommand(start);
}

// The names in a folder and in its folders, relative to it.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    // As written, links not followed: a link to the engine is a name like any other.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

// Waits until the file holds the text; true when it came in time. The
// process is ended afterwards unless it has ended by itself; stillRunning
// says whether it still ran when the text came.
bool waitForTextThenEnd(pid_t pid, const std::string& file, const std::string& text, bool* stillRunning) {
    HangGuard guard(std::chrono::seconds(30));
    int status = 0;
    bool ended = false;
    bool found = false;
    while (!found && guard.Waiting()) {
        std::error_code ec;
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
        if (fs::exists(file, ec)) {
            std::ifstream in(file);
            const std::string said{std::istreambuf_iterator<char>(in), {}};
            found = said.find(text) != std::string::npos;
        }
        if (!found && ended) break;
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *stillRunning = !ended;
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return found;
}

}  // namespace

// A box says why the game stops; the player who started from a terminal
// finds its words there, also while a real box still waits for its button.
// Without Xvfb only the case without a window system runs.
TEST_F(GameStart, EveryBoxIsPrintedOnStandardErrorAsItIsShown) {
    VirtualDisplay display;
    struct Case {
        const char* name;
        std::vector<std::string> variables;
        bool waitsForItsButton;
    } cases[] = {
        {"without a window system", kEnglish, false},
        {"in a window system", DisplayVariables(display.Name(), DisplayRenderer::Software), true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.waitsForItsButton && display.Name().empty()) {
            std::printf("Xvfb is not installed: the box in a window system is not tried\n");
            continue;
        }
        c.variables.insert(c.variables.end(), kEnglish.begin(), kEnglish.end());
        TempFolder game;
        WriteSmallGame(game.Path(), SmallGameOptions{});
        fs::remove(game / "Data/MapData/Map000.mps");
        const pid_t pid = startLinkedGame(game, executable, c.variables);
        ASSERT_GT(pid, 0);
        bool stillRunning = false;
        EXPECT_TRUE(waitForTextThenEnd(pid, game / "stderr.txt", "Map000.mps not present", &stillRunning));
        // A real box waits for its button: its words are there before it is answered.
        if (c.waitsForItsButton) {
            EXPECT_TRUE(stillRunning);
        }
        EXPECT_NE(game.Read("stderr.txt").find("[Read Error] Map file name"), std::string::npos);
    }
}

// A link to a game's Game placed elsewhere, or found on PATH, plays that
// game; a link in a game folder plays the folder it stands in. Where no
// folder on the way holds a game, the start stops and leaves no file behind.
TEST_F(GameStart, ALinkElsewhereLeadsToItsGame) {
    const auto oneGame = [](const std::string& root) { WriteSmallGame(root + "game/", endingGame()); };
    struct Case {
        const char* name;
        // Writes the games into a fresh folder (ending in "/"); "game/" gets
        // its link Game to the engine.
        std::function<void(const std::string& root)> write;
        const char* linkAt;   // the player's link, relative to the root
        const char* target;   // its target: "$game" game/Game, "$engine" the engine, or as written
        const char* from;     // the current folder, relative to the root
        const char* command;  // as typed
        const char* path;     // folders of the root that lead PATH, ':' between them; "" none
        const char* played;   // the game folder that writes Game.ini, or null
    } cases[] = {
        {"a desktop link to the link in a game folder", oneGame, "desk/Hero", "$game", "desk", "./Hero", "",
         "game"},
        {"a relative link that climbs with ..", oneGame, "desk/sub/Hero", "../../game/./Game", "desk",
         "sub/Hero", "", "game"},
        {"a link typed with ./, a doubled slash and ..", oneGame, "desk/sub/Hero", "$game", "desk",
         "./sub//../sub/Hero", "", "game"},
        {"a link found on PATH, started from another folder", oneGame, "bin/hero", "$game", "elsewhere",
         "hero", "bin", "game"},
        {"a link on PATH with a final slash, after a file of its name that cannot run",
         [](const std::string& root) {
             WriteSmallGame(root + "game/", endingGame());
             fs::create_directories(root + "other");
             std::ofstream(root + "other/hero") << "not a program";
         },
         "bin/hero", "$game", "elsewhere", "hero", "other:bin/", "game"},
        {"a link on PATH in the current folder, named by an empty entry", oneGame, "bin/hero", "$game", "bin",
         "hero", ":", "game"},
        {"a game whose data is one archive",
         [](const std::string& root) {
             WriteSmallGameArchived(root + "game/", endingGame(), ArchiveLayout::WholeDataFolder);
         },
         "desk/Hero", "$game", "desk", "./Hero", "", "game"},
        {"a data folder in another letter case",
         [](const std::string& root) { WriteSmallGame(root + "game/", endingGame(), "data/"); }, "desk/Hero",
         "$game", "desk", "./Hero", "", "game"},
        {"a link in a game folder to another game's Game",
         [](const std::string& root) {
             WriteSmallGame(root + "game/", endingGame());
             WriteSmallGame(root + "first/", endingGame());
         },
         "first/Game", "$game", "first", "./Game", "", "first"},
        {"a desktop that holds a data folder of its own",
         [](const std::string& root) {
             WriteSmallGame(root + "game/", endingGame());
             std::filesystem::create_directories(root + "desk/data/BasicData");
             std::ofstream(root + "desk/data/notes.txt") << "the player's own";
         },
         "desk/Hero", "$game", "desk", "./Hero", "", "game"},
        {"a game whose folders each have their archive",
         [](const std::string& root) {
             WriteSmallGameArchived(root + "game/", endingGame(), ArchiveLayout::PerFolder);
         },
         "desk/Hero", "$game", "desk", "./Hero", "", "game"},
        {"a desktop link to the engine alone", [](const std::string&) {}, "desk/Hero", "$engine", "desk",
         "./Hero", "", nullptr},
        {"a desktop link to the engine alone, the desktop holding a data folder",
         [](const std::string& root) { std::filesystem::create_directories(root + "desk/Data/BasicData"); },
         "desk/Hero", "$engine", "desk", "./Hero", "", nullptr},
        {"a link to the engine alone on PATH", [](const std::string&) {}, "bin/hero", "$engine", "elsewhere",
         "hero", "bin", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        c.write(root.Path());
        if (fs::exists(root / "game")) fs::create_symlink(executable, root / "game/Game");
        const std::string target = std::string(c.target) == "$game"     ? root / "game/Game"
                                   : std::string(c.target) == "$engine" ? executable
                                                                        : c.target;
        fs::create_directories(fs::path(root / c.linkAt).parent_path());
        fs::create_symlink(target, root / c.linkAt);
        fs::create_directories(root / c.from);
        std::map<std::string, std::set<std::string>> before;
        for (const fs::directory_entry& entry : fs::directory_iterator(root.Path()))
            before[entry.path().filename().string()] = namesIn(entry.path().string());
        GameCommand start;
        start.folder = root / c.from;
        start.command = c.command;
        start.arguments = {"Test_Of_Main"};
        start.errors = root / "stderr.txt";
        start.variables = kEnglish;
        if (*c.path) {
            // Each folder of the root as given (an empty entry stays empty), then the system's.
            std::string path;
            const std::string given = c.path;
            for (size_t at = 0; at <= given.size();) {
                size_t end = given.find(':', at);
                if (end == std::string::npos) end = given.size();
                if (end > at) path += root.Path() + given.substr(at, end - at);
                path += ":";
                at = end + 1;
            }
            start.variables.push_back("PATH=" + path + "/usr/bin:/bin");
        }
        // The engine's own folder holds no game either: a start that ends there writes nothing.
        const std::string engineFolder = fs::path(executable).parent_path().string() + "/";
        std::map<std::string, bool> engineFiles;
        for (const char* name : {"Game.ini", "Game_ErrorLog.txt", "Log.txt"})
            engineFiles[name] = fs::exists(engineFolder + name);
        const pid_t pid = StartGameCommand(start);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), c.played ? 0 : 1);
        for (const auto& [name, existed] : engineFiles)
            EXPECT_EQ(fs::exists(engineFolder + name), existed) << engineFolder << name;
        const std::string said = root.Read("stderr.txt");
        for (const auto& [folder, names] : before) {
            std::set<std::string> now = namesIn(root / folder);
            if (c.played && folder == c.played) {
                EXPECT_TRUE(now.count("Game.ini")) << folder;
                EXPECT_TRUE(now.count("Log.txt")) << folder;
            } else {
                // A folder that is not the game's keeps what it held.
                EXPECT_EQ(now, names) << folder;
            }
        }
        if (!c.played) {
            EXPECT_NE(said.find("No game was found"), std::string::npos) << said;
            EXPECT_NE(said.find("A game is started by the Game placed in the game's folder"),
                      std::string::npos);
            // The box names every folder looked at: the link's as it was
            // started, and the engine's own.
            const std::string linkFolder = fs::path(c.linkAt).parent_path().string();
            EXPECT_NE(said.find(" " + root / linkFolder + "/\n"), std::string::npos) << said;
            EXPECT_NE(said.find(" " + engineFolder + "\n"), std::string::npos) << said;
        }
    }
}

// A data folder that holds archives of the game's archive extension is a
// game to start, whatever folders they stand for: the start-up reads them,
// and says what it finds wrong with them by their names.
TEST_F(GameStart, ADataFolderOfArchivesIsAPlaceToStartFrom) {
    const auto archive = [](uint16_t variant, uint16_t version = 8) {
        ArchiveWriterOptions options;
        options.variant = variant;
        options.version = version;
        return WriteArchive(ArchiveEntries({{"a.txt", "a"}}), options);
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        std::vector<std::string> said;
    } cases[] = {
        {"two archives of two kinds",
         {{"Data/A.zerk", archive(300)}, {"Data/B.zerk", archive(314)}},
         {"The following two types of encrypted data are different", "A.zerk", "B.zerk"}},
        {"an archive of a format too old", {{"Data/Old.zerk", archive(0, 6)}}, {"Old.zerk"}},
        {"an archive of an unknown kind", {{"Data/New.zerk", archive(400)}}, {"New.zerk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        for (const auto& [name, bytes] : c.files)
            game.Write(name, bytes);
        const pid_t pid = startLinkedGame(game, executable, kEnglish);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 1);
        const std::string said = game.Read("stderr.txt");
        EXPECT_EQ(said.find("No game was found"), std::string::npos) << said;
        for (const std::string& text : c.said)
            EXPECT_NE(said.find(text), std::string::npos) << text << " in " << said;
    }
}

namespace {

// The lines of standard error that hold the text.
size_t linesWith(const std::string& said, const std::string& text) {
    size_t count = 0;
    for (size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + text.size()))
        ++count;
    return count;
}

// Presses Return on the game's box until the game ends, and its exit code
// (-1 past the limit, the game then killed). A box is viewable a moment before
// it takes the keyboard, and a key pressed in that moment goes nowhere; on a
// loaded machine the moment grows, so the key is pressed again each second.
int answerWithReturn(DisplayClient& client, pid_t pid, std::chrono::seconds limit) {
    HangGuard guard(limit);
    while (guard.Waiting()) {
        client.PressKey("Return");
        for (int i = 0; i < 50; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return WaitForExit(pid, std::chrono::seconds(0));
}

// A folder in the place of "Game.ini": not even root can write it.
void blockGameIni(const TempFolder& game) {
    fs::create_directories(game / "Game.ini");
}

}  // namespace

// "Game.ini" is written before the window opens, after it and at the end:
// a game folder where it cannot be written says so once, also where the
// language of the messages changes on the way (the game's own at the start,
// the system's from the title on).
TEST_F(GameStart, ABoxOfOneCauseComesOncePerRun) {
    struct Case {
        const char* name;
        uint8_t gameLanguage;  // 0 Japanese, 1 English
        std::vector<std::string> locale;
    } cases[] = {
        {"an English game on an English system", 1, kEnglish},
        {"a Japanese game on an English system", 0, kEnglish},
        {"a Japanese game on a Japanese system", 0, {"LANG=ja_JP.UTF-8", "LC_ALL", "LC_MESSAGES"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        SmallGameOptions options = endingGame();
        options.language = c.gameLanguage;
        WriteSmallGame(game.Path(), options);
        blockGameIni(game);
        const pid_t pid = startLinkedGame(game, executable, c.locale);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0);
        const std::string said = game.Read("stderr.txt");
        EXPECT_EQ(linesWith(said, "[Writing Error] Cannot write to Game.ini") +
                      linesWith(said, "[書き込みエラー] Game.iniに書き込めませんでした。"),
                  1u)
            << said;
    }
}

// Without any display the game cannot be seen: one line says so, and the
// start stops with an error. SDL_VIDEODRIVER=dummy plays without one.
TEST_F(GameStart, WithoutADisplayItSaysSoAndStops) {
    struct Case {
        const char* name;
        std::vector<std::string> variables;
        const char* said;
        int exitCode;
    } cases[] = {
        {"no display named",
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         "No display was found (neither DISPLAY nor WAYLAND_DISPLAY is set). To play without one, set "
         "SDL_VIDEODRIVER=dummy.\n",
         1},
        {"a display that nobody serves",
         {"DISPLAY=:7391", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         "No display could be opened (DISPLAY=:7391). To play without one, set SDL_VIDEODRIVER=dummy.\n",
         1},
        {"headless play asked for", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy"}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        WriteSmallGame(game.Path(), endingGame());
        std::vector<std::string> variables = c.variables;
        variables.insert(variables.end(), kEnglish.begin(), kEnglish.end());
        const pid_t pid = startLinkedGame(game, executable, variables);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), c.exitCode);
        EXPECT_EQ(game.Read("stderr.txt"), c.said);
        // A game that played leaves the start flag of "Game.ini" down; one that could not start
        // leaves no "Game.ini" at all.
        if (c.exitCode == 0) {
            EXPECT_NE(game.Read("Game.ini").find("Start=0"), std::string::npos);
        } else {
            EXPECT_FALSE(fs::exists(game / "Game.ini"));
        }
    }
}

// The line speaks to the terminal, so it is in the system's language
// whatever language the game chose; and a start that could not show the
// game leaves its folder as it found it: no "Game.ini", no test-play log,
// and a "Game.ini" already there byte for byte.
TEST_F(GameStart, WithoutADisplayItSpeaksTheSystemsLanguageAndWritesNothing) {
    const std::vector<std::string> japanese = {"LANG=ja_JP.UTF-8", "LC_ALL", "LC_MESSAGES"};
    const std::string english =
        "No display was found (neither DISPLAY nor WAYLAND_DISPLAY is set). To play without one, set "
        "SDL_VIDEODRIVER=dummy.\n";
    const std::string inJapanese =
        "画面が見つかりませんでした（DISPLAY も WAYLAND_DISPLAY もありません）。画面なしで動かすには "
        "SDL_VIDEODRIVER=dummy を指定してください。\n";
    const std::string iniText = "[DEFAULT]\r\nStart=0\r\nWindowModeFlag=1\r\n";
    struct Case {
        const char* name;
        uint8_t gameLanguage;  // 0 Japanese, 1 English
        std::vector<std::string> locale;
        std::vector<std::string> arguments;
        bool iniThere;
        const std::string& said;
    } cases[] = {
        {"a Japanese game on an English system", 0, kEnglish, {}, false, english},
        {"an English game on a Japanese system", 1, japanese, {}, false, inJapanese},
        {"a Japanese game on a Japanese system", 0, japanese, {}, false, inJapanese},
        {"a Japanese game in test play on an English system", 0, kEnglish, {"Test_Of_Main"}, false, english},
        {"a game whose Game.ini is there", 0, kEnglish, {}, true, english},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        SmallGameOptions options = endingGame();
        options.language = c.gameLanguage;
        WriteSmallGame(game.Path(), options);
        if (c.iniThere) game.Write("Game.ini", iniText);
        fs::create_symlink(executable, game / "Game");
        std::set<std::string> before = namesIn(game.Path());
        GameCommand start;
        start.folder = game.Path();
        start.arguments = c.arguments;
        start.errors = game / "stderr.txt";
        start.variables = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        start.variables.insert(start.variables.end(), c.locale.begin(), c.locale.end());
        const pid_t pid = StartGameCommand(start);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 1);
        EXPECT_EQ(game.Read("stderr.txt"), c.said);
        before.insert("stderr.txt");
        EXPECT_EQ(namesIn(game.Path()), before);
        if (c.iniThere) {
            EXPECT_EQ(game.Read("Game.ini"), iniText);
        }
    }
}

// Under a window system the box is the engine's own window, its Japanese
// text drawn with the fonts the game is drawn with: Enter answers it, and
// SIGTERM or SIGINT (Ctrl+C in the terminal) ends the game within about a
// second while it waits, before the game's window opens and over it, and
// where the system's box stands in for it (no font is installed).
TEST_F(GameStart, TheBoxWaitsForItsKeyAndASignalEndsIt) {
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    DisplayClient client(display.Name());
    ASSERT_TRUE(client.Connected());
    TempFolder fontless;
    fontless.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fontless.Path() +
                                     "none</dir><cachedir>" + fontless.Path() +
                                     "cache</cachedir></fontconfig>\n");
    enum class Cause { GameIni, MissingMap };
    struct Case {
        const char* name;
        Cause cause;
        bool systemBox;
        int signal;  // 0: Enter
        bool japanese = false;
    } cases[] = {
        {"Enter answers the box of Game.ini, which comes once", Cause::GameIni, false, 0},
        {"Enter answers the Japanese box of Game.ini, drawn by the engine", Cause::GameIni, false, 0, true},
        {"SIGTERM while the box waits before the window", Cause::GameIni, false, SIGTERM},
        {"SIGINT while the box waits before the window", Cause::GameIni, false, SIGINT},
        {"SIGTERM while the box waits over the window", Cause::MissingMap, false, SIGTERM},
        {"SIGTERM while the system's box waits", Cause::GameIni, true, SIGTERM},
        {"SIGINT while the system's box waits", Cause::GameIni, true, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        SmallGameOptions options = endingGame();
        if (c.japanese) options.language = 0;
        WriteSmallGame(game.Path(), options);
        if (c.cause == Cause::GameIni) blockGameIni(game);
        if (c.cause == Cause::MissingMap) fs::remove(game / "Data/MapData/Map000.mps");
        std::vector<std::string> variables = DisplayVariables(display.Name(), DisplayRenderer::Software);
        if (c.japanese)
            variables.insert(variables.end(), {"LANG=ja_JP.UTF-8", "LC_ALL", "LC_MESSAGES"});
        else
            variables.insert(variables.end(), kEnglish.begin(), kEnglish.end());
        if (c.systemBox) variables.push_back("FONTCONFIG_FILE=" + fontless / "fonts.conf");
        const pid_t pid = startLinkedGame(game, executable, variables);
        ASSERT_GT(pid, 0);
        const std::string caption = c.japanese                  ? "書き込みエラー"
                                    : c.cause == Cause::GameIni ? "Writing Error"
                                                                : "Read Error";
        std::optional<DisplayWindow> box;
        for (HangGuard guard(std::chrono::seconds(30)); !(box && box->viewable) && guard.Waiting();) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            box = client.FindWindow(caption);
        }
        if (!(box && box->viewable)) {
            ADD_FAILURE() << "no box came: " << game.Read("stderr.txt");
            WaitForExit(pid, std::chrono::seconds(0));
            continue;
        }
        // It waits for its answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != 0) {
            ADD_FAILURE() << "the box did not wait: " << game.Read("stderr.txt");
            continue;
        }
        if (c.japanese) {
            // The window shows the engine's own image of the text, drawn
            // with its fonts (the server's core fonts left it blank or drew
            // the bytes as Latin letters).
            MessageBoxLayout layout;
            EXPECT_TRUE(
                LayOutMessageBox("Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。",
                                 MessageBoxButtons::Ok, 4096, 4096, true, &layout));
            std::vector<uint32_t> expected;
            if (layout.width > 0) PaintMessageBox(layout, 0, -1, &expected);
            EXPECT_EQ(box->width, layout.width);
            EXPECT_EQ(box->height, layout.height);
            EXPECT_TRUE(client.Capture(*box) == expected) << "the window does not show the engine's image";
        }
        const auto asked = std::chrono::steady_clock::now();
        if (c.signal) kill(pid, c.signal);
        // Ended by itself, in a bound far above the second it takes: where the
        // signal goes unheard, it never ends.
        const int exitCode = c.signal ? WaitForExit(pid, std::chrono::seconds(20))
                                      : answerWithReturn(client, pid, std::chrono::seconds(20));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        // As a start that stops, or as the failed map ends the game.
        EXPECT_EQ(exitCode, c.cause == Cause::GameIni ? 0 : 1) << game.Read("stderr.txt");
        if (c.signal) std::printf("%s: ended %.2f s after the signal\n", c.name, seconds);
        // The box went with the game.
        EXPECT_FALSE(client.FindWindow(caption).has_value());
        if (c.cause == Cause::GameIni) {
            const char* words = c.japanese ? "Game.iniに書き込めませんでした" : "Cannot write to Game.ini";
            EXPECT_EQ(linesWith(game.Read("stderr.txt"), words), 1u) << game.Read("stderr.txt");
        }
    }
}

// On a Japanese system whose desktop has no Japanese face, a box of the
// engine's shows its English words, caption and text, and says them on
// standard error as it shows them; a desktop whose Japanese face is another
// family than IPA's (VL Gothic) keeps the box Japanese.
TEST_F(GameStart, WithoutAJapaneseFaceTheBoxSpeaksEnglish) {
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    DisplayClient client(display.Name());
    ASSERT_TRUE(client.Connected());
    struct Case {
        const char* name;
        std::vector<std::string> fonts;
        const char* caption;
        const char* said;
    } cases[] = {
        {"DejaVu alone",
         {"/usr/share/fonts/truetype/dejavu"},
         "Writing Error",
         "[Writing Error] Cannot write to Game.ini \nCheck Access Permission settings."},
        {"VL Gothic beside DejaVu",
         {"/usr/share/fonts/truetype/vlgothic", "/usr/share/fonts/truetype/dejavu"},
         "書き込みエラー",
         "[書き込みエラー] Game.iniに書き込めませんでした。\nアクセス権限などをご確認下さい。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        std::string config = "<?xml version=\"1.0\"?>\n<fontconfig>";
        for (const std::string& folder : c.fonts) {
            ASSERT_TRUE(fs::is_directory(folder))
                << folder << " is not installed (scripts/setup installs it)";
            config += "<dir>" + folder + "</dir>";
        }
        const std::string fonts = game.Write("fonts/fonts.conf", config + "<cachedir>" + game.Path() +
                                                                     "fonts/cache</cachedir></fontconfig>\n");
        SmallGameOptions options = endingGame();
        options.language = 0;
        WriteSmallGame(game.Path(), options);
        blockGameIni(game);
        std::vector<std::string> variables = DisplayVariables(display.Name(), DisplayRenderer::Software);
        variables.insert(variables.end(), {"LANG=ja_JP.UTF-8", "LC_ALL", "LC_MESSAGES", "FONTCONFIG_FILE=" + fonts});
        const pid_t pid = startLinkedGame(game, executable, variables);
        ASSERT_GT(pid, 0);
        std::optional<DisplayWindow> box;
        for (HangGuard guard(std::chrono::seconds(30)); !(box && box->viewable) && guard.Waiting();) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            box = client.FindWindow(c.caption);
        }
        EXPECT_TRUE(box && box->viewable) << game.Read("stderr.txt");
        EXPECT_EQ(box ? answerWithReturn(client, pid, std::chrono::seconds(20))
                      : WaitForExit(pid, std::chrono::seconds(20)),
                  0);
        EXPECT_EQ(linesWith(game.Read("stderr.txt"), c.said), 1u) << game.Read("stderr.txt");
    }
}

// The engine's key file opens every archive and every protected data file:
// where it cannot be read (missing, larger than any key file, a pipe, a
// folder), a start names that file and why, in the system's language, and
// stops as a start stops on game data it cannot use. The game's data are
// not blamed: no box about Game.dat, a database or a damaged file, and no
// file renamed.
TEST_F(GameStart, AKeyFileThatCannotBeReadIsNamedWithWhy) {
    TempFolder keys;
    const std::string large = keys.Write("large.ini", std::string((1 << 20) + 1, ';'));
    ASSERT_EQ(mkfifo((keys / "pipe.ini").c_str(), 0600), 0);
    fs::create_directories(keys / "folder.ini");
    const std::string english =
        "The engine's key file could not be read.\r\n\r\n %s\r\n\r\n%s\r\n--------------------\r\n";
    const std::string japanese =
        "エンジンの鍵ファイルを読み込めませんでした。\r\n\r\n %s\r\n\r\n%s\r\n--------------------\r\n";
    const std::vector<std::string> inJapanese = {"LANG=ja_JP.UTF-8", "LC_ALL", "LC_MESSAGES"};
    enum class Game { WholeArchive, FolderArchives, ProtectedPlainFile };
    struct Case {
        const char* name;
        Game game;
        std::string keyFile;
        std::vector<std::string> locale;
        const std::string& report;
        std::string why;
    } cases[] = {
        {"missing", Game::WholeArchive, keys / "missing.ini", kEnglish, english, "The file does not exist."},
        {"larger than 1 MiB", Game::FolderArchives, large, kEnglish, english,
         "The file is too large to be read (at most 1048576 bytes)."},
        {"a pipe", Game::WholeArchive, keys / "pipe.ini", kEnglish, english,
         "It is not a regular file (a folder, a pipe, a device, ...)."},
        {"a folder", Game::FolderArchives, keys / "folder.ini", inJapanese, japanese,
         "通常のファイルではありません（フォルダ、パイプ、デバイスなど）。"},
        {"missing, a protected file of a plain game", Game::ProtectedPlainFile, keys / "missing.ini",
         kEnglish, english, "The file does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        SmallGameOptions options = endingGame();
        switch (c.game) {
            case Game::WholeArchive:
                WriteSmallGameArchived(game.Path(), options, ArchiveLayout::WholeDataFolder);
                break;
            case Game::FolderArchives:
                WriteSmallGameArchived(game.Path(), options, ArchiveLayout::PerFolder);
                break;
            case Game::ProtectedPlainFile: {
                WriteSmallGame(game.Path(), options);
                // The common events scrambled with the engine's key material.
                std::vector<CommonEvent> events(1);
                events.insert(events.end(), options.commonEvents.begin(), options.commonEvents.end());
                for (size_t i = 0; i < events.size(); ++i)
                    events[i].id = static_cast<int32_t>(i);
                CommonEventFileOptions file;
                file.file.keys[0] = 7;
                file.file.keys[1] = 11;
                file.file.keys[2] = 13;
                file.file.scramble = true;
                game.Write("Data/BasicData/CommonEvent.dat", MakeCommonEventFile(events, file));
                break;
            }
        }
        fs::create_symlink(executable, game / "Game");
        const std::set<std::string> shipped = namesIn(game.Path());
        const auto run = [&](const std::vector<std::string>& keyFile) {
            for (const char* made : {"Game.ini", "stderr.txt", "Game_ErrorLog.txt"})
                fs::remove(game / made);
            GameCommand start;
            start.folder = game.Path();
            start.errors = game / "stderr.txt";
            start.variables = c.locale;
            start.variables.insert(start.variables.end(), keyFile.begin(), keyFile.end());
            const pid_t pid = StartGameCommand(start);
            return pid > 0 ? WaitForExit(pid, std::chrono::seconds(60)) : -3;
        };
        // The game as written plays with the engine's own key file.
        ASSERT_EQ(run({}), 0) << game.Read("stderr.txt");
        EXPECT_EQ(run({"ENGINE_KEY_FILE=" + c.keyFile}), 1);
        char expected[4096];
        std::snprintf(expected, sizeof expected, c.report.c_str(), c.keyFile.c_str(), c.why.c_str());
        EXPECT_EQ(game.Read("Game_ErrorLog.txt"), expected);
        const std::string said = game.Read("stderr.txt");
        for (const char* blamed : {"Game.dat", "database", "corrupted", "基本情報", "データベース", "破損"})
            EXPECT_EQ(said.find(blamed), std::string::npos) << blamed << " in " << said;
        std::set<std::string> left = namesIn(game.Path());
        for (const char* made : {"Game.ini", "stderr.txt", "Game_ErrorLog.txt"})
            left.erase(made);
        EXPECT_EQ(left, shipped);
    }
}

// A start that stops before it has read the player's settings (its key file
// missing, a -basic folder refused) writes them back as the player left
// them, with Start=0, where it once wrote every setting's default over them.
// A game that plays to its end keeps them too.
TEST_F(GameStart, AStartThatStopsBeforeItReadsTheSettingsLeavesThemAsTheyWere) {
    const std::string settings =
        "[DEFAULT]\r\nStart=0\r\nSoftModeFlag=1\r\nWindowModeFlag=0\r\nSEandBGM=1\r\nFrameSkip=1\r\n"
        "ScreenShotFlag=0\r\nF12_Reset=0\r\nClipBoard_Use=0\r\n";
    const struct {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> variables;
        int exitCode;
    } cases[] = {
        {"its key file missing", {}, {"ENGINE_KEY_FILE=/nonexistent/engine_keys.ini"}, 1},
        {"a -basic folder refused", {"-basic", "../elsewhere"}, {}, 1},
        {"played to its end", {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        WriteSmallGameArchived(game.Path(), endingGame(), ArchiveLayout::WholeDataFolder);
        game.Write("Game.ini", settings);
        fs::create_symlink(executable, game / "Game");
        GameCommand start;
        start.folder = game.Path();
        start.errors = game / "stderr.txt";
        start.arguments = c.words;
        start.variables = kEnglish;
        start.variables.insert(start.variables.end(), c.variables.begin(), c.variables.end());
        const pid_t pid = StartGameCommand(start);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), c.exitCode) << game.Read("stderr.txt");
        const std::string after = game.Read("Game.ini");
        for (const char* kept : {"Start=0\r\n", "SoftModeFlag=1\r\n", "WindowModeFlag=0\r\n", "SEandBGM=1 ", "FrameSkip=1\r\n",
                                 "ScreenShotFlag=0\r\n", "F12_Reset=0\r\n", "ClipBoard_Use=0\r\n"})
            EXPECT_NE(after.find(kept), std::string::npos) << kept << " in " << after;
    }
}

// A plain game whose data need no key material still saves through the
// engine's key material. Where the key file cannot be read, the play must not
// end at its first save or load of a save with the key file's report, all the
// play since the start lost: either the start stops with that report, before
// anything is played, or the play goes on past the save.
TEST_F(GameStart, AKeyFileThatCannotBeReadNeverEndsAPlayAtItsSave) {
    TempFolder keys;
    // Slot 1 saved (0) or loaded (1) between two text files.
    const auto writeGame = [](const TempFolder& game, int32_t saveOrLoad) {
        SmallGameOptions options;
        options.commonEvents = {AutoRunCommonEvent({
            StringOp(StrVar(2), 0, "played"),
            StringOp(StrVar(2), 6, "before.txt"),
            Line(220, {saveOrLoad, 1}),
            StringOp(StrVar(2), 6, "after.txt"),
            EndGame(),
        })};
        WriteSmallGame(game.Path(), options);
    };
    for (const bool load : {false, true}) {
        SCOPED_TRACE(load ? "a load" : "a save");
        TempFolder game;
        writeGame(game, 0);
        if (load) {
            // A save the engine wrote with its key file, loaded by the next run.
            fs::create_symlink(executable, game / "Game");
            GameCommand start;
            start.folder = game.Path();
            start.errors = game / "stderr.txt";
            start.variables = kEnglish;
            ASSERT_EQ(WaitForExit(StartGameCommand(start), std::chrono::seconds(60)), 0);
            ASSERT_TRUE(game.Exists("Save/SaveData01.sav"));
            for (const char* made : {"Game", "before.txt", "after.txt"})
                fs::remove(game / made);
            writeGame(game, 1);
        }
        std::vector<std::string> variables = kEnglish;
        variables.push_back("ENGINE_KEY_FILE=" + (keys / "missing.ini"));
        const pid_t pid = startLinkedGame(game, executable, variables);
        ASSERT_GT(pid, 0);
        const int code = WaitForExit(pid, std::chrono::seconds(60));
        const bool stoppedAtStart = code == 1 && !game.Exists("before.txt");
        const bool playedOn = code == 0 && game.Exists("after.txt");
        EXPECT_TRUE(stoppedAtStart || playedOn)
            << "exit " << code << ", before.txt " << game.Exists("before.txt") << ", after.txt "
            << game.Exists("after.txt") << "\n"
            << game.Read("stderr.txt");
    }
}

// A key file that reads but holds no key material (empty, as a full disk
// leaves a copy) opens no archive either: the start names it, and does not
// blame the game's Game.dat and databases.
TEST_F(GameStart, AnEmptyKeyFileIsNamedAndTheGameNotBlamed) {
    TempFolder keys;
    const std::string empty = keys.Write("empty.ini", "");
    TempFolder game;
    WriteSmallGameArchived(game.Path(), endingGame(), ArchiveLayout::WholeDataFolder);
    std::vector<std::string> variables = kEnglish;
    variables.push_back("ENGINE_KEY_FILE=" + empty);
    const pid_t pid = startLinkedGame(game, executable, variables);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 1);
    const std::string said = game.Read("stderr.txt");
    EXPECT_NE(said.find(empty), std::string::npos) << said;
    for (const char* blamed : {"Game.dat", "database"})
        EXPECT_EQ(said.find(blamed), std::string::npos) << blamed << " in " << said;
}
