// The built Game and the folders it is given: a game folder whose own path
// holds a backslash, a data folder the player names outside the game folder,
// the temporary files a killed run left behind, and what the engine looks at
// while it plays (nothing above the game folder).

// GCC 12 with the sanitizers takes the moves of std::function inside
// std::regex's own automaton for reads of uninitialized memory
// (-Wmaybe-uninitialized, reported in the standard library's headers): a
// false warning, silenced for those headers alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>
#pragma GCC diagnostic pop

#include "support/game_process_fixture.h"
#include "support/hang_guard.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A game whose one common event runs the lines, writes mark to ran.txt in
// the game folder and ends the game.
SmallGameOptions gameThatRuns(std::vector<EventCommand> lines, const std::string& mark = "ran") {
    lines.push_back(StringOp(StrVar(1), 0, mark));
    lines.push_back(StringOp(StrVar(1), 6, "ran.txt"));
    lines.push_back(EndGame());
    SmallGameOptions options;
    options.commonEvents = {AutoRunCommonEvent(std::move(lines))};
    return options;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class GameFolders : public GameProcessTest {
  protected:
    // Runs the Game in folder to its end; its exit code.
    int run(const std::string& folder, const std::vector<std::string>& arguments = {}) const {
        const pid_t pid = StartGame(folder, executable, arguments);
        const int exitCode = pid > 0 ? WaitForExit(pid, std::chrono::seconds(60)) : -3;
        if (exitCode != 0) std::cerr << readFile(folder + "stderr.txt");
        return exitCode;
    }

    TempFolder root_;
};

// The backslash is a character of the folder's name on this system: the game
// starts from its own folder, and a folder whose path reads the backslash as
// a separator is neither read nor written.
TEST_F(GameFolders, AGameFolderWhosePathHoldsABackslashStarts) {
    const std::string game = root_ / "back\\slash/game/";
    const std::string other = root_ / "back/slash/game/";
    WriteSmallGame(game, gameThatRuns({}));
    SmallGameOptions decoy = gameThatRuns({});
    decoy.title = "Another game";
    WriteSmallGame(other, decoy);
    const std::vector<std::string> otherBefore = NamesBeneath(other);
    EXPECT_EQ(run(game), 0);
    EXPECT_EQ(readFile(game + "ran.txt"), "ran");
    EXPECT_NE(readFile(game + "Game.ini").find("[DEFAULT]"), std::string::npos);
    EXPECT_EQ(NamesBeneath(other), otherBefore);
}

// "-f" with a folder beside the game folder: the player chose it, so the
// game's data are read beneath it, while everything the game writes (its
// settings, its files) stays in the game folder.
TEST_F(GameFolders, ADataFolderNamedOutsideTheGameFolderIsPlayed) {
    const std::string game = root_ / "game/";
    const std::string data = root_ / "shared-data/";
    fs::create_directories(game);
    WriteSmallGame(game, gameThatRuns({}), "../shared-data/");
    const std::vector<std::string> dataBefore = NamesBeneath(data);
    EXPECT_EQ(run(game, {"-f", "../shared-data"}), 0);
    EXPECT_EQ(readFile(game + "ran.txt"), "ran");
    EXPECT_NE(readFile(game + "Game.ini").find("[DEFAULT]"), std::string::npos);
    EXPECT_EQ(NamesBeneath(data), dataBefore) << "nothing is written in the data folder";
}

// "-f" naming data that lie beside the game folder as the archive of the
// data folder: the player chose them, so the archive is read, by its name in
// the folder that holds it (in any letter case), and nothing is written
// there. With the folder there too, the archive is read, as archives come
// before plain files. A link at the archive's name is followed only within
// that folder.
TEST_F(GameFolders, ADataArchiveNamedOutsideTheGameFolderIsPlayed) {
    struct Case {
        const char* name;
        const char* archiveName;  // beside the game folder; none without
        const char* linkTarget;   // the archive's name is a link to this, relative to that folder
        bool folder;              // the data folder is there too
        int exitCode;
        const char* ran;  // what the game wrote
    } cases[] = {
        {"the archive alone", "shared.zerk", nullptr, false, 0, "archive"},
        {"its name in another letter case", "Shared.ZERK", nullptr, false, 0, "archive"},
        {"the archive and the folder", "shared.zerk", nullptr, true, 0, "archive"},
        {"the folder alone", nullptr, nullptr, true, 0, "folder"},
        {"a link that stays in the archive's folder", "kept/shared-1.zerk", "kept/shared-1.zerk", false, 0,
         "archive"},
        {"a link that leads out of it", "../elsewhere/shared.zerk", "../elsewhere/shared.zerk", false, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const std::string beside = root / "p/";
        const std::string game = beside + "game/";
        fs::create_directories(game);
        if (c.archiveName)
            WriteSmallGameArchived(beside, gameThatRuns({}, "archive"), ArchiveLayout::WholeDataFolder,
                                   c.archiveName);
        if (c.linkTarget) fs::create_symlink(c.linkTarget, beside + "shared.zerk");
        if (c.folder) WriteSmallGame(game, gameThatRuns({}, "folder"), "../shared/");
        // The names beside the game folder and beneath them, links as links.
        const auto namesBeside = [&beside] {
            std::vector<std::string> names;
            for (const auto& entry : fs::recursive_directory_iterator(beside)) {
                const std::string name = entry.path().lexically_relative(beside).string();
                if (name.rfind("game", 0) != 0) names.push_back(name);
            }
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> besideBefore = namesBeside();
        EXPECT_EQ(run(game, {"-f", "../shared"}), c.exitCode);
        EXPECT_EQ(readFile(game + "ran.txt"), c.ran);
        EXPECT_EQ(namesBeside(), besideBefore) << "nothing is written beside the game folder";
    }
}

// A killed run leaves its temporary files; the next start removes them, but
// not the one another engine on the same folder is writing (it holds the
// file's lock), nor any file of another name pattern.
TEST_F(GameFolders, TemporaryFilesOfAKilledRunGoAtTheNextStart) {
    const std::string game = root_ / "game/";
    WriteSmallGame(game, gameThatRuns({}));
    const std::vector<std::string> stale = {
        "Save/.SaveData01.sav.0123456789abcdef.tmp",
        ".Game.ini.fedcba9876543210.tmp",
        "Data/Picture/.letter.txt.00000000deadbeef.tmp",
    };
    const std::vector<std::string> kept = {
        "Save/SaveData01.sav.tmp",
        ".notes.tmp",
        "Save/.SaveData01.sav.0123456789abcdef.tmp.bak",
        "Data/.x.0123456789abcdeg.tmp",
    };
    for (const std::string& name : stale)
        root_.Write("game/" + name, std::string(4096, 'x'));
    for (const std::string& name : kept)
        root_.Write("game/" + name, "the game's own");
    const std::string live = root_.Write("game/Save/.SaveData02.sav.1111111111111111.tmp", "being written");
    const int writer = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    EXPECT_EQ(run(game), 0);
    ::close(writer);
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(game + name)) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(readFile(game + name), "the game's own") << name;
    EXPECT_EQ(readFile(live), "being written");
}

// Engines started again and again on the folder of one that saves without
// pause never take its temporary files for stale: every save completes.
TEST_F(GameFolders, EnginesStartingBesideOneThatSavesLeaveItsSavesWhole) {
    const std::string game = root_ / "game/";
    SmallGameOptions options = gameThatRuns({CountedLoop(400), Line(220, {0, 1}), LoopEnd()});
    WriteSmallGame(game, options);
    const pid_t saver = StartGame(game, executable);
    ASSERT_GT(saver, 0);
    // The others run the same game, which saves as well: each start clears
    // the folder while the first one (and the others) write.
    std::vector<pid_t> starters;
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(game.c_str()) != 0) _exit(127);
            if (!freopen("/dev/null", "w", stderr)) _exit(127);
            execl((game + "Game").c_str(), "./Game", static_cast<char*>(nullptr));
            _exit(127);
        }
        starters.push_back(pid);
    }
    EXPECT_EQ(WaitForExit(saver, std::chrono::seconds(120)), 0);
    for (pid_t pid : starters)
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(120)), 0);
    EXPECT_FALSE(fs::exists(game + "Game_ErrorLog.txt")) << readFile(game + "Game_ErrorLog.txt");
    EXPECT_GT(fs::file_size(game + "Save/SaveData01.sav"), 100u);
    for (const std::string& name : NamesBeneath(game))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " was left behind";
}

// Every path the engine looks at, as the system's tracer records it.
struct Look {
    std::string call;
    std::string path;  // absolute, "." and ".." folded
    std::string line;  // as the tracer wrote it
};

std::string folded(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

// strace's quoted text: its escapes undone.
std::string unquoted(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
        } else if (text[i + 1] == 'x' && i + 3 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else if (text[i + 1] >= '0' && text[i + 1] <= '7') {
            size_t n = 1;
            while (n < 3 && i + 1 + n < text.size() && text[i + 1 + n] >= '0' && text[i + 1 + n] <= '7')
                ++n;
            out += static_cast<char>(std::stoi(text.substr(i + 1, n), nullptr, 8));
            i += n;
        } else {
            out += text[++i];
        }
    }
    return out;
}

std::vector<Look> looksIn(const std::string& trace, const std::string& startDirectory) {
    // pid, call, an optional folder descriptor with its path, the first quoted name.
    static const std::regex line(
        R"(^\d+\s+(\w+)\((?:(?:AT_FDCWD|-?\d+)(?:<([^>]*)>)?, )?\"((?:[^\"\\]|\\.)*)\")");
    std::vector<Look> looks;
    std::string cwd = startDirectory;
    std::istringstream in(trace);
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        const std::string name = unquoted(m[3]);
        const std::string base = m[2].matched ? unquoted(m[2]) : cwd;
        const std::string full = !name.empty() && name[0] == '/' ? name : base + "/" + name;
        looks.push_back({m[1], folded(full), text});
        if (m[1] == "chdir" && text.find(") = 0") != std::string::npos) cwd = looks.back().path;
    }
    return looks;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Above the game folder: anything in the scratch folder that holds it, and
// an archive named after any folder that holds it ("/home.ext"). (The
// system's libraries may look at the system's temporary folder itself.)
bool liesAbove(const std::string& path, const std::string& game, const std::string& scratch) {
    if (path == game || startsWith(path, game + "/")) return false;
    if (startsWith(path + "/", scratch)) return true;
    for (fs::path above = fs::path(game).parent_path(); above != above.root_path();
         above = above.parent_path())
        if (startsWith(path, above.string() + ".")) return true;
    return false;
}

std::string tracer() {
    for (const char* candidate : {"/usr/bin/strace", "/bin/strace"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return {};
}

// The engine looks at nothing above its folder: not at a file that a name
// with ".." reaches there (a sound named "../../x.wav" is refused as a name),
// not at archives named after the folders that hold it, not at those
// folders while it finds the letter case of a name.
TEST_F(GameFolders, NothingAboveTheGameFolderIsLookedAt) {
    const std::string strace = tracer();
    if (strace.empty()) GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
    const std::string game = root_ / "above/game/";
    root_.Write("above/x.wav", "RIFF");
    root_.Write("above/game.zerk", "not an archive");
    // A sound effect played by file name, from the data folder up past the game folder.
    WriteSmallGame(game, gameThatRuns({Line(140, {0 | 2 << 4 | 2 << 24, 0, 0, 0, 0, 0}, {"../../x.wav"})}));
    const std::string trace = root_ / "trace.txt";
    const pid_t pid = StartGame(game, executable, {}, 0,
                                {strace, "-f", "-y", "-qq", "-s", "4096", "-e", "trace=%file", "-o", trace});
    ASSERT_GT(pid, 0);
    // The refused sound is reported, and the report waits for the player:
    // the game is asked to close then.
    HangGuard guard(std::chrono::seconds(60));
    while (!fs::exists(game + "Game_ErrorLog.txt") && !fs::exists(game + "ran.txt") && ::kill(pid, 0) == 0 &&
           guard.Waiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t traced = 0;
    if (children >> traced && traced > 0) ::kill(traced, SIGTERM);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << readFile(game + "stderr.txt");

    const std::string gameFolder = folded(game.substr(0, game.size() - 1));
    const std::string scratch = root_.Path();
    const std::vector<Look> looks = looksIn(readFile(trace), gameFolder);
    ASSERT_GT(looks.size(), 50u) << "the trace holds too little to judge";
    EXPECT_TRUE(std::any_of(looks.begin(), looks.end(), [&](const Look& l) {
        return startsWith(l.path, gameFolder + "/Data/");
    })) << "the game's data were never looked at";
    int above = 0;
    for (const Look& look : looks) {
        if (!liesAbove(look.path, gameFolder, scratch)) continue;
        if (++above <= 20) ADD_FAILURE() << look.path << " lies above the game folder: " << look.line;
    }
    EXPECT_EQ(above, 0);
}

}  // namespace
