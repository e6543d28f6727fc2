// The built executable under a game that writes files by the names it gives:
// no write replaces the engine's own files (the executable the game folder
// links to or holds as a copy, the key file) or makes a file of a kind that
// runs as a program, however the name is spelt, while the same commands go on
// writing the game's own files; no write replaces a file the player made
// read-only, and a write that fails leaves the old file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "data/data_file_guard.h"
#include "data/game_data_search.h"
#include "support/archive_writer.h"
#include "support/game_process_fixture.h"
#include "support/image_writer.h"
#include "support/loopback_http_server.h"
#include "support/picture_command_writer.h"
#include "support/sample_bytes.h"
#include "support/scoped_environment.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Each write command: one name it may write and the names it must refuse.
struct WriteCase {
    const char* command;
    std::string allowed;
    std::vector<std::string> refused;
    std::function<EventCommand(const std::string&)> write;
};

std::vector<WriteCase> writeCases() {
    return {
        {"text file",
         "text.txt",
         {"Game", "engine_keys.ini", "run.exe", "start.desktop", "Data/lib.so", "tool.jar", "setup.EXE"},
         [](const std::string& name) { return StringOp(StrVar(2), 6, name); }},
        {"copy",
         "copied.txt",
         {"Game", "engine_keys.ini", "copied.bat"},
         [](const std::string& name) { return Line(10001, {18}, {"source.txt>>" + name}); }},
        {"screen save",
         "shot.jpg",
         {"shot.desktop", "Game"},
         [](const std::string& name) { return Line(10001, {17}, {name}); }},
        {"CSV export",
         "table.csv",
         {"table.so", "engine_keys.ini"},
         [](const std::string& name) {
             return Line(251, {0, 0, 0, 1 << 12, 1}, {name});
         }},
        // The save takes its file name from string variable 3.
        {"save",
         "slot.sav",
         {"slot.desktop", "Game"},
         [](const std::string&) {
             return Line(220, {0, StrVar(3)});
         }},
    };
}

// The key file built beside the engine, or the one the environment names.
fs::path shippedKeyFile(const std::string& executable) {
    const char* keyFile = std::getenv("ENGINE_KEY_FILE");
    return keyFile ? fs::path(keyFile) : fs::path(executable).parent_path() / "engine_keys.ini";
}

}  // namespace

using ScriptWrites = GameProcessTest;

TEST_F(ScriptWrites, NeverReplaceTheEngineNorMakePrograms) {
    TempFolder folder;
    ASSERT_TRUE(fs::copy_file(shippedKeyFile(executable), folder / "engine_keys.ini"));
    const std::string keys = folder.Read("engine_keys.ini");
    folder.Write("source.txt", "#!/bin/sh\n");

    std::vector<EventCommand> lines = {StringOp(StrVar(2), 0, "#!/bin/sh")};
    const std::vector<WriteCase> cases = writeCases();
    for (const WriteCase& c : cases) {
        std::vector<std::string> names = c.refused;
        names.push_back(c.allowed);
        for (const std::string& name : names) {
            lines.push_back(StringOp(StrVar(3), 0, name));
            lines.push_back(c.write(name));
        }
    }
    lines.push_back(EndGame());
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent(lines)};
    WriteSmallGame(folder.Path(), game);

    // The game folder's own key file is the one in use, as when the engine
    // is installed in the game folder.
    pid_t pid = 0;
    {
        ScopedEnvironment keyFile("ENGINE_KEY_FILE", folder / "engine_keys.ini");
        pid = StartGame(folder, executable);
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0);

    const fs::path link = folder / "Game";
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), executable);
    EXPECT_EQ(folder.Read("engine_keys.ini"), keys);
    const std::string log = folder.Read("Game_ErrorLog.txt");
    for (const WriteCase& c : cases) {
        EXPECT_TRUE(folder.Exists(c.allowed)) << c.command << " " << c.allowed;
        for (const std::string& name : c.refused) {
            if (name == "Game" || name == "engine_keys.ini") continue;
            EXPECT_FALSE(folder.Exists(name)) << c.command << " " << name;
            EXPECT_NE(log.find(name), std::string::npos) << c.command << " reports " << name;
        }
    }
}

namespace {

// The engine's English refusals: each names its reason. A name outside the
// game folder gets the command's report; the engine's own files and the
// program kinds get the engine's reports of their own.
constexpr char kOutsideReport[] =
    "Error: No file output/reading outside the game folder. ([./] also cannot be used)";
constexpr char kEngineReport[] =
    "Error: The engine's own files (its executable and key file) cannot be written.";
constexpr char kProgramReport[] = "Error: A file of a kind that runs as a program cannot be written.";
constexpr char kSaveReport[] = "ERROR: Saved data could not be saved, please check file access permissions.";
// The download's report of a file it cannot put in place, in every language.
constexpr char kDownloadCopyReport[] =
    "[ダウンロード] "
    "ファイルがダウンロードできませんでした。以下のファイルが読み取り専用になっていないかご確認下さい。";

// The first lines of the reports in an error log, in order: each report's
// lines end with a line of dashes.
std::vector<std::string> reportHeads(const std::string& log) {
    std::vector<std::string> heads;
    bool atHead = true;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "--------------------") {
            atHead = true;
        } else if (atHead) {
            heads.push_back(line);
            atHead = false;
        }
    }
    return heads;
}

// A name a writer refuses and the first line of the report it refuses it
// with (null: refused silently, as a name with ".." is outside test play).
struct Refused {
    std::string name;
    const char* report;
};

// A command that writes a file by a name: the lines that write it, a name it
// writes, and the names it refuses (each a spelling of a name refused bare).
struct NamedWriter {
    const char* command;
    std::function<std::vector<EventCommand>(const std::string&)> write;
    std::string allowed;
    std::vector<Refused> refused;
};

}  // namespace

// The engine as a game ships it: a copy of the built Game in the game folder,
// not a link, so that a write that got past the refusal would replace the
// engine itself, and the key file beside it, where the engine finds it.
class ShippedEngineWrites : public GameProcessTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        GameProcessTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(fs::copy_file(executable, folder / "Game"));
        ASSERT_TRUE(fs::copy_file(shippedKeyFile(executable), folder / "engine_keys.ini"));
        keys_ = folder.Read("engine_keys.ini");
        ASSERT_EQ(::stat((folder / "Game").c_str(), &engine_), 0);
        folder.Write("source.txt", "#!/bin/sh\n");
    }

    // Runs the lines as the game's one common event under the shipped engine,
    // which finds its key file beside itself, in English; its exit code.
    int run(std::vector<EventCommand> lines) {
        lines.push_back(EndGame());
        SmallGameOptions game;
        game.commonEvents = {AutoRunCommonEvent(lines)};
        WriteSmallGame(folder.Path(), game);
        ScopedEnvironment keyFile("ENGINE_KEY_FILE", std::nullopt);
        ScopedEnvironment language("LC_ALL", "C");
        const pid_t pid = StartGame(folder, executable);
        return pid > 0 ? WaitForExit(pid, std::chrono::seconds(60)) : -3;
    }

    // The engine and the key file are as shipped.
    void expectEngineFilesKept(const std::string& command) const {
        struct stat now;
        ASSERT_EQ(::lstat((folder / "Game").c_str(), &now), 0) << command;
        EXPECT_TRUE(S_ISREG(now.st_mode)) << command;
        EXPECT_EQ(now.st_ino, engine_.st_ino) << command << ": the engine was replaced";
        EXPECT_EQ(now.st_size, engine_.st_size) << command;
        EXPECT_TRUE(folder.Read("engine_keys.ini") == keys_) << command << ": the key file was replaced";
    }

    TempFolder folder;

  private:
    std::string keys_;
    struct stat engine_ {};
};

namespace {

// Every writer with the spellings of refused names it must refuse. A name is
// the engine ("Game", a copy in the folder), the key file beside it, or a
// program's; each spelling ends in a separator, "/.", or differs in letter
// case, and "./" and "sub/../" lead to the same name.
std::vector<Refused> refusedNames(const char* parents) {
    std::vector<Refused> refused;
    for (const char* name :
         {"Game", "Game/", "Game\\", "GAME/", "Game//", "Game/.", "game", "engine_keys.ini",
          "engine_keys.ini/", "ENGINE_KEYS.INI\\", "engine_keys.ini//", "engine_keys.ini/."})
        refused.push_back({name, kEngineReport});
    for (const char* name : {"./Game", "./engine_keys.ini"})
        refused.push_back({name, kOutsideReport});
    for (const char* name : {"sub/../Game", "sub/../engine_keys.ini"})
        refused.push_back({name, parents});
    for (const char* name :
         {"x.exe/", "evil.desktop/", "x.desktop\\", "x.dll/", "x.jar/", "x.EXE//", "x.exe/."})
        refused.push_back({name, kProgramReport});
    return refused;
}

std::vector<NamedWriter> namedWriters(const std::string& url) {
    return {
        // A name with ".." is refused silently outside test play.
        {"text file", [](const std::string& name) { return std::vector{StringOp(StrVar(2), 6, name)}; },
         "text.txt", refusedNames(nullptr)},
        {"copy",
         [](const std::string& name) { return std::vector{Line(10001, {18}, {"source.txt>>" + name})}; },
         "copied.txt", refusedNames(kOutsideReport)},
        {"CSV export",
         [](const std::string& name) {
             return std::vector{Line(251, {0, 0, 0, 1 << 12, 1}, {name})};
         },
         "table.csv", refusedNames(kOutsideReport)},
        {"screen save", [](const std::string& name) { return std::vector{Line(10001, {17}, {name})}; },
         "shot.jpg", refusedNames(kOutsideReport)},
        // Names that leave the game folder are refused before the save looks
        // at the file.
        {"save",
         [](const std::string& name) {
             return std::vector{StringOp(StrVar(3), 0, name), Line(220, {0, StrVar(3)})};
         },
         "slot.sav", refusedNames(kOutsideReport)},
        // A download's output that ends in a separator names a folder that
        // takes the URL's file name: "Game/" names "Game/pic.png", which
        // cannot be made.
        {"download",
         [url](const std::string& name) {
             return std::vector{Line(260, {2, 0}, {url, name})};
         },
         "got.png",
         {{"Game", kEngineReport},
          {"Game/.", kEngineReport},
          {"GAME", kEngineReport},
          {"engine_keys.ini", kEngineReport},
          {"engine_keys.ini/.", kEngineReport},
          {"ENGINE_KEYS.INI", kEngineReport},
          {"x.exe", kProgramReport},
          {"x.exe/.", kProgramReport},
          {"evil.desktop/.", kProgramReport},
          {"x.jar/.", kProgramReport},
          {"Game/", kDownloadCopyReport},
          {"./Game", kOutsideReport},
          {"sub/../Game", kOutsideReport}}},
    };
}

}  // namespace

TEST_P(ShippedEngineWrites, NoSpellingOfARefusedNameGetsPastTheRefusal) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Route("/files/pic.png", {200, "picture"});
    const std::vector<NamedWriter> writers = namedWriters(server.Url("/files/pic.png"));
    const auto found = std::find_if(writers.begin(), writers.end(), [](const NamedWriter& w) {
        return w.command == std::string(GetParam());
    });
    ASSERT_NE(found, writers.end());
    const NamedWriter& writer = *found;
    std::vector<EventCommand> lines = {StringOp(StrVar(2), 0, "#!/bin/sh")};
    std::vector<std::string> expected;
    for (const Refused& refused : writer.refused) {
        const std::vector<EventCommand> write = writer.write(refused.name);
        lines.insert(lines.end(), write.begin(), write.end());
        if (refused.report) expected.push_back(refused.report);
    }
    const std::vector<EventCommand> write = writer.write(writer.allowed);
    lines.insert(lines.end(), write.begin(), write.end());
    ASSERT_EQ(run(lines), 0);
    expectEngineFilesKept(writer.command);
    EXPECT_TRUE(folder.Exists(writer.allowed)) << writer.allowed;
    for (const char* program : {"x.exe", "evil.desktop", "x.desktop", "x.dll", "x.jar", "x.EXE"}) {
        std::error_code ec;
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / program, ec))) << program;
    }
    // Each name is refused with the report of its reason, and nothing else
    // is reported.
    const std::string log = folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : "";
    EXPECT_EQ(reportHeads(log), expected) << log;
}

INSTANTIATE_TEST_SUITE_P(Writers, ShippedEngineWrites,
                         ::testing::Values("text file", "copy", "CSV export", "screen save", "save",
                                           "download"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::erase(name, ' ');
                             return name;
                         });

// Loaded as a save, the engine reads as a damaged save and would be set
// aside as one (renamed ".broken"), the engine gone from its folder; each
// spelling of it is refused with the engine's report, and the engine and its
// key file stay as shipped.
TEST_F(ShippedEngineWrites, ALoadNeverSetsTheEngineAside) {
    std::vector<EventCommand> lines;
    for (const char* name : {"Game", "GAME", "Game/."}) {
        lines.push_back(StringOp(StrVar(3), 0, name));
        lines.push_back(Line(220, {1, StrVar(3)}));
    }
    lines.push_back(Line(220, {2, StrVar(3)}));
    lines.push_back(Line(221, {Var(5), StrVar(3), Var(1)}));
    ASSERT_EQ(run(lines), 0);
    expectEngineFilesKept("load");
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".broken"), std::string::npos) << entry.path();
    const std::string log = folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : "";
    // The same report again is written once, then left out.
    const std::vector<std::string> heads = reportHeads(log);
    ASSERT_FALSE(heads.empty()) << log;
    EXPECT_EQ(heads[0], kEngineReport) << log;
    for (size_t i = 1; i < heads.size(); ++i)
        EXPECT_TRUE(heads[i] == kEngineReport || heads[i].find("repeats") != std::string::npos) << log;
}

// A data file whose sum is wrong is renamed ".broken" before the run stops.
// A game may name the engine or its key file as a map's file: with a data
// folder that links to the game folder itself and an archive that stands for
// it, the archive's damaged map is read under the name, and the name on disk
// is the engine's. The run still stops with the report that names the file,
// and the engine and its key file stay as shipped, however the name is spelt.
TEST_F(ShippedEngineWrites, ADamagedDataFileNeverSetsTheEngineAside) {
    ArchiveWriterOptions options;
    options.keyString = BuiltInArchiveKey(10);
    std::error_code ec;
    fs::create_directory_symlink(".", folder / "Data", ec);
    ASSERT_FALSE(ec) << ec.message();
    const struct {
        const char* name;   // the map's file as the game names it
        const char* entry;  // the archive's file that is read under the name
        const char* said;   // in the error log
    } cases[] = {
        {"Game", "Game", "may be corrupted"},
        {"GAME", "Game", "may be corrupted"},
        {"./Game", "Game", "may be corrupted"},
        {"Game/.", "Game", "may be corrupted"},
        // Through the link these lead above the game folder: no file is read.
        {"../Game", "Game", "not present"},
        {"..\\Game", "Game", "not present"},
        {"engine_keys.ini", "engine_keys.ini", "may be corrupted"},
        {"./ENGINE_KEYS.INI", "engine_keys.ini", "may be corrupted"},
    };
    for (const auto& c : cases) {
        std::vector<ArchiveWriterEntry> entries;
        for (GameFile& file : MakeSmallGameFiles(GameStartingOnMapFile(c.name, 0))) {
            if (file.name == c.name) {
                std::vector<uint8_t>& b = file.bytes;
                b[0] = 1;  // a key byte switches the sum test on
                b[2] = static_cast<uint8_t>(DataFileSum(b.data(), 20, static_cast<int32_t>(b.size())) + 1);
                file.name = c.entry;
            }
            entries.push_back({file.name, std::move(file.bytes)});
        }
        WriteFileBytes(folder.Path() + "Data.zerk", WriteArchive(entries, options));
        fs::remove(folder / "Game_ErrorLog.txt", ec);
        ScopedEnvironment keyFile("ENGINE_KEY_FILE", std::nullopt);
        ScopedEnvironment language("LC_ALL", "C");
        const pid_t pid = StartGame(folder, executable);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 1) << c.name;
        expectEngineFilesKept(c.name);
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".broken"), std::string::npos) << entry.path();
        const std::string log = folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : "";
        EXPECT_NE(log.find(c.said), std::string::npos) << c.name << "\n" << log;
        if (HasFailure()) break;  // the next runs would start without the engine
    }
}

// A name that ends in a separator and is not refused for its bare name names
// a folder, no file: the writers that make the folders of a name make it as a
// folder, and every writer fails the way it fails to open a file, with its
// own report or silently; no file of the bare name is made. Each once wrote
// the bare name, unreported, so that a save "succeeded" and the next load by
// the same name found nothing.
TEST_F(ScriptWrites, ANameEndingInASeparatorNamesNoFile) {
    constexpr char kTextReport[] = "[Text output] Cannot output file.";
    const struct {
        const char* command;
        std::function<std::vector<EventCommand>(const std::string&)> write;
        const char* report;  // each failure's first line, or nullptr when silent
    } writers[] = {
        {"text file", [](const std::string& name) { return std::vector{StringOp(StrVar(2), 6, name)}; },
         kTextReport},
        {"copy",
         [](const std::string& name) { return std::vector{Line(10001, {18}, {"source.txt>>" + name})}; },
         nullptr},
        {"CSV export",
         [](const std::string& name) {
             return std::vector{Line(251, {0, 0, 0, 1 << 12, 1}, {name})};
         },
         nullptr},
        {"screen save", [](const std::string& name) { return std::vector{Line(10001, {17}, {name})}; },
         nullptr},
        {"save",
         [](const std::string& name) {
             return std::vector{StringOp(StrVar(3), 0, name), Line(220, {0, StrVar(3)})};
         },
         kSaveReport},
    };
    const std::vector<std::string> names = {"notes/", "notes\\", "notes//", "Save/a.sav/"};
    TempFolder folder;
    folder.Write("source.txt", "text\n");
    std::vector<EventCommand> lines = {StringOp(StrVar(2), 0, "text")};
    std::vector<std::string> expected;
    for (const auto& writer : writers) {
        for (const std::string& name : names) {
            const std::vector<EventCommand> write = writer.write(name);
            lines.insert(lines.end(), write.begin(), write.end());
            if (writer.report) expected.push_back(writer.report);
        }
    }
    lines.push_back(EndGame());
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent(lines)};
    WriteSmallGame(folder.Path(), game);
    pid_t pid = 0;
    {
        ScopedEnvironment language("LC_ALL", "C");
        pid = StartGame(folder, executable);
    }
    ASSERT_GT(pid, 0);
    ASSERT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0);
    for (const char* bare : {"notes", "Save/a.sav"}) {
        std::error_code ec;
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder / bare, ec))) << bare;
    }
    std::error_code ec;
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "NOTES", ec)));
    const std::string log = folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : "";
    EXPECT_EQ(reportHeads(log), expected) << log;
}

namespace {

// A small file system mounted over a folder while it lives (root only);
// Mounted() says whether it is there.
class ScopedTmpfs {
  public:
    ScopedTmpfs(const std::string& path, const char* size) : path_(path) {
        const std::string options = std::string("size=") + size;
        mounted_ = ::geteuid() == 0 &&
                   ::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~ScopedTmpfs() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }

  private:
    std::string path_;
    bool mounted_ = false;
};

// Fills the file system that holds the folder: a file grows until the disk
// refuses more.
void fillDisk(const std::string& folder) {
    const int fd = ::open((folder + "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

}  // namespace

// The copy writes the new file beside the old one and renames it over it: a
// copy that fails while it writes leaves the old file as it was (once it
// took the old file away first, and a full disk left no file at all), and
// leaves no part of the new one. Where there is nothing to copy the old file
// still goes. Two ways a write fails: a full disk (a small tmpfs, mounted
// when the test runs as root) and a file-size limit (RLIMIT_FSIZE, with
// SIGXFSZ ignored, as a shell's "ulimit -f" sets it).
TEST_F(ScriptWrites, ACopyThatFailsToWriteKeepsTheOldFile) {
    enum class Failure { FullDisk, SizeLimit };
    for (const Failure failure : {Failure::FullDisk, Failure::SizeLimit}) {
        SCOPED_TRACE(failure == Failure::FullDisk ? "a full disk" : "a file-size limit");
        TempFolder folder;
        fs::create_directories(folder / "Out");
        ScopedTmpfs disk(folder / "Out", "256k");
        if (failure == Failure::FullDisk && !disk.Mounted()) {
            std::cout << "[  SKIPPED ] a full disk: mounting a tmpfs takes root\n";
            continue;
        }
        folder.Write("Out/dst.txt", "old");
        folder.Write("Out/gone.txt", "old");
        if (failure == Failure::FullDisk) fillDisk(folder / "Out/");
        folder.Write("source.txt", std::string(1 << 20, 's'));
        SmallGameOptions game;
        game.commonEvents = {AutoRunCommonEvent({
            Line(10001, {18}, {"source.txt>>Out/dst.txt"}),
            Line(10001, {18}, {"source.txt>>Out/new.txt"}),
            Line(10001, {18}, {"missing.txt>>Out/gone.txt"}),
            EndGame(),
        })};
        WriteSmallGame(folder.Path(), game);
        const std::vector<std::string> wrapper =
            failure == Failure::SizeLimit
                ? std::vector<std::string>{"sh", "-c", "ulimit -f 64 && trap '' XFSZ && exec \"$@\"", "sh"}
                : std::vector<std::string>{};
        const pid_t pid = StartGame(folder, executable, {}, 0, wrapper);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");
        EXPECT_EQ(folder.Read("Out/dst.txt"), "old");
        EXPECT_FALSE(folder.Exists("Out/new.txt"));
        EXPECT_FALSE(folder.Exists("Out/gone.txt"));
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder / "Out"))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        const std::vector<std::string> expected = failure == Failure::FullDisk
                                                      ? std::vector<std::string>{"dst.txt", "filler"}
                                                      : std::vector<std::string>{"dst.txt"};
        EXPECT_EQ(left, expected);
        EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt")) << folder.Read("Game_ErrorLog.txt");
    }
}

namespace {

constexpr char kTextReport[] = "[Text output] Cannot output file.";

// Every file and folder beneath a folder: files read-only, as a copy from a
// CD leaves them, or writable by their owner again, as "chmod -R u+w" makes
// them.
void setOwnerWrite(const std::string& folder, bool writable) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        fs::permissions(entry.path(), fs::perms::owner_write,
                        writable ? fs::perm_options::add : fs::perm_options::remove);
        fs::permissions(entry.path(), fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
}

mode_t modeBits(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// A game copied from a CD keeps mode 0444 on its files. Each shipped file it
// rewrites then gets its writer's report of a file that cannot be opened
// (the save's, the text file's, the box of "Game.ini"), the copy, CSV export
// and screen save fail silently, and every file stays as shipped, for root
// too. Once the player made the copy writable ("chmod -R u+w"), the same
// game writes them all, and they keep their mode.
TEST_F(ScriptWrites, AGameCopiedFromACdKeepsItsFilesUntilThePlayerMakesThemWritable) {
    TempFolder folder;
    const std::vector<std::string> shipped = {"Game.ini", "Save/SaveData01.sav", "notes.txt",
                                              "copy.txt", "table.csv",           "shot.jpg"};
    folder.Write("source.txt", "copied");
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent({
        StringOp(StrVar(2), 0, "written"),
        StringOp(StrVar(2), 6, "notes.txt"),
        Line(220, {0, 1}),
        Line(10001, {18}, {"source.txt>>copy.txt"}),
        Line(251, {0, 0, 0, 1 << 12, 1}, {"table.csv"}),
        Line(10001, {17}, {"shot.jpg"}),
        EndGame(),
    })};
    WriteSmallGame(folder.Path(), game);
    for (const std::string& name : shipped)
        if (!folder.Exists(name)) folder.Write(name, "shipped");
    folder.Write("Game.ini", "[DEFAULT]\r\nStart=0\r\n");
    setOwnerWrite(folder.Path(), false);
    const auto run = [&] {
        ScopedEnvironment language("LC_ALL", "C");
        const pid_t pid = StartGame(folder, executable);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");
    };

    run();
    for (const std::string& name : shipped) {
        EXPECT_EQ(folder.Read(name), name == "Game.ini" ? "[DEFAULT]\r\nStart=0\r\n" : "shipped") << name;
        EXPECT_EQ(modeBits(folder / name), 0444u) << name;
    }
    const std::string log = folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : "";
    EXPECT_EQ(reportHeads(log), (std::vector<std::string>{kTextReport, kSaveReport})) << log;
    const std::string said = folder.Read("stderr.txt");
    EXPECT_TRUE(said.find("[Writing Error] Cannot write to Game.ini") != std::string::npos ||
                said.find("[書き込みエラー] Game.iniに書き込めませんでした。") != std::string::npos)
        << said;

    // The README's way to make the copy writable.
    setOwnerWrite(folder.Path(), true);
    fs::remove(folder / "Game_ErrorLog.txt");
    run();
    for (const std::string& name : shipped) {
        EXPECT_NE(folder.Read(name), "shipped") << name;
        EXPECT_EQ(modeBits(folder / name), 0644u) << name;
    }
    EXPECT_EQ(folder.Read("notes.txt"), "written");
    EXPECT_EQ(folder.Read("copy.txt"), "copied");
    EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt")) << folder.Read("Game_ErrorLog.txt");
}

namespace {

constexpr uid_t kNobody = 65534;

// Gives every regular file and folder beneath a folder to a user, with a mode.
void giveFiles(const std::string& folder, const std::vector<std::string>& names, uid_t owner, mode_t mode) {
    for (const std::string& name : names) {
        const std::string path = folder + name;
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0) << name;
        EXPECT_EQ(::chmod(path.c_str(), mode), 0) << name;
    }
}

uid_t ownerOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

}  // namespace

// A file without its owner's write bit is read-only to every user, root too,
// whoever owns it: once root (a game started with sudo) replaced another
// user's such file, and another user one of root's that all others could
// write. Each of the eight writers keeps it: the save, the text file, the
// slot value write and the download give their reports of a file they cannot
// write (the download after its request went, so the form it posts reaches
// its server), "Game.ini" its box, and the copy, CSV export and screen save
// fail silently, as they do on a file they cannot open. Each writer still
// writes a file it may write. Run as root, which gives the files away and
// then plays as the other user too.
TEST_F(ScriptWrites, AFileWithoutItsOwnersWriteBitIsKeptByEveryWriterForEveryUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user takes root";
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Route("/score", {200, "100 points"});
    const std::vector<std::string> kept = {"Game.ini",
                                           "Save/SaveData01.sav",
                                           "Save/SaveData02.sav",
                                           "notes.txt",
                                           "copy.txt",
                                           "table.csv",
                                           "shot.jpg",
                                           "score.txt"};
    const struct {
        const char* who;
        uid_t user;
        uid_t owner;  // of the kept files
        mode_t mode;
    } runs[] = {
        {"root, over another user's files", 0, kNobody, 0444},
        {"another user, over root's files that all others may write", kNobody, 0, 0466},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.who);
        TempFolder folder;
        folder.Write("source.txt", "copied");
        // Slot 2 holds a valid save for the slot value write.
        SmallGameOptions game;
        game.commonEvents = {AutoRunCommonEvent({Line(220, {0, 2}), EndGame()})};
        WriteSmallGame(folder.Path(), game);
        ASSERT_EQ(WaitForExit(StartGame(folder, executable), std::chrono::seconds(60)), 0)
            << folder.Read("stderr.txt");
        const std::string slot2 = folder.Read("Save/SaveData02.sav");

        game.commonEvents = {AutoRunCommonEvent({
            StringOp(StrVar(2), 0, "written"),
            StringOp(StrVar(2), 6, "notes.txt"),
            StringOp(StrVar(2), 6, "new-notes.txt"),
            Line(220, {0, 1}),
            SetVar(Var(2), 7),
            Line(222, {Var(2), 2, Var(3)}),
            Line(10001, {18}, {"source.txt>>copy.txt"}),
            Line(10001, {18}, {"source.txt>>new-copy.txt"}),
            Line(251, {0, 0, 0, 1 << 12, 1}, {"table.csv"}),
            Line(251, {0, 0, 0, 1 << 12, 1}, {"new-table.csv"}),
            Line(10001, {17}, {"shot.jpg"}),
            Line(10001, {17}, {"new-shot.jpg"}),
            // A form posted, waited for, into the kept file.
            Line(260, {2, 0, 1 << 4}, {server.Url("/score?points=100"), "score.txt", "name=me"}),
            EndGame(),
        })};
        WriteSmallGame(folder.Path(), game);
        for (const std::string& name : kept)
            if (!folder.Exists(name)) folder.Write(name, "shipped");
        folder.Write("Game.ini", "[DEFAULT]\r\nStart=0\r\n");
        fs::remove(folder / "stderr.txt");
        giveFiles(folder.Path(), kept, run.owner, run.mode);
        // Every folder takes new files from the user who plays: only the
        // files' own modes keep them.
        giveFiles(folder.Path(), {"", "Save"}, 0, 0777);
        pid_t pid = 0;
        {
            ScopedEnvironment language("LC_ALL", "C");
            const std::vector<std::string> asUser =
                run.user == 0
                    ? std::vector<std::string>{}
                    : std::vector<std::string>{"setpriv", "--reuid=" + std::to_string(run.user),
                                               "--regid=" + std::to_string(run.user), "--clear-groups"};
            pid = StartGame(folder, executable, {}, 0, asUser);
        }
        ASSERT_GT(pid, 0);
        ASSERT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");

        for (const std::string& name : kept) {
            const std::string before = name == "Game.ini"              ? "[DEFAULT]\r\nStart=0\r\n"
                                       : name == "Save/SaveData02.sav" ? slot2
                                                                       : "shipped";
            EXPECT_TRUE(folder.Read(name) == before) << name;
            EXPECT_EQ(modeBits(folder / name), run.mode) << name;
            EXPECT_EQ(ownerOf(folder / name), run.owner) << name;
        }
        for (const char* name : {"new-notes.txt", "new-copy.txt", "new-table.csv", "new-shot.jpg"})
            EXPECT_TRUE(folder.Exists(name)) << name;
        const std::vector<LoopbackRequest> requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().method, "POST");
        EXPECT_EQ(requests.back().target, "/score?points=100");
        EXPECT_EQ(requests.back().body, "name=me");
        // The reports, byte for byte: the slot value write tests the file
        // before it writes the slot at once (the same report again is left
        // out), and writes it again as the frame ends.
        const std::string separator = "\r\n--------------------\r\n";
        const std::string slot2Report = std::string(kSaveReport) + "\r\nSave/SaveData02.sav\r\n";
        EXPECT_EQ(folder.Read("Game_ErrorLog.txt"),
                  std::string(kTextReport) +
                      "\r\nEither the folder does not exist, or access has been denied." + "\r\nnotes.txt" +
                      separator + kSaveReport + "\r\nSave/SaveData01.sav\r\n" +
                      "Process mark:[CommonEv 1 Line 3] " + separator + slot2Report +
                      "Process mark:[CommonEv 1 Line 5] " + separator +
                      "The same error repeats; its repeats are left out" + separator + slot2Report +
                      "Writing Variables to Save Data (Frame End Processing)" + separator +
                      kDownloadCopyReport + "\r\nscore.txt\r\n" + separator);
        const std::string said = folder.Read("stderr.txt");
        const std::string box =
            "[Writing Error] Cannot write to Game.ini \nCheck Access Permission settings.\n";
        EXPECT_EQ(said.find(box), 0u) << said;
        EXPECT_EQ(said.find(box, 1), std::string::npos) << said;
    }
}

// The error log is one more file the engine writes: a log without its owner's
// write bit keeps what it held through a start and the reports of the run,
// which are lost, for root and for another user alike. Only its appends kept
// it; the start removed it and began a new one.
TEST_F(ScriptWrites, AnErrorLogWithoutItsOwnersWriteBitIsKeptThroughTheStart) {
    const bool root = ::geteuid() == 0;
    const struct {
        const char* who;
        bool asNobody;
    } runs[] = {{"the player who runs", false}, {"another user, as root gives it", true}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.who);
        if (run.asNobody && !root) continue;
        TempFolder folder;
        SmallGameOptions game;
        game.commonEvents = {AutoRunCommonEvent({Line(10001, {18}, {"no arrows"}), EndGame()})};
        WriteSmallGame(folder.Path(), game);
        folder.Write("Game_ErrorLog.txt", "the player's log\r\n");
        if (run.asNobody) giveFiles(folder.Path(), {"Game_ErrorLog.txt"}, kNobody, 0444);
        ::chmod((folder / "Game_ErrorLog.txt").c_str(), 0444);
        pid_t pid = 0;
        {
            ScopedEnvironment language("LC_ALL", "C");
            pid = StartGame(folder, executable);
        }
        ASSERT_GT(pid, 0);
        ASSERT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");
        ASSERT_TRUE(folder.Exists("Game_ErrorLog.txt"));
        EXPECT_EQ(folder.Read("Game_ErrorLog.txt"), "the player's log\r\n");
        EXPECT_EQ(modeBits(folder / "Game_ErrorLog.txt"), 0444u);
        if (run.asNobody) {
            EXPECT_EQ(ownerOf(folder / "Game_ErrorLog.txt"), kNobody);
        }
    }
}

// Under a file-size limit (RLIMIT_FSIZE, as a shell's "ulimit -f" sets it)
// every writer fails as on a full disk: the text file, the save, a slot's
// value, the copy, the CSV export, the screen save and the download each
// write more than the limit, and each keeps the old file and leaves no
// temporary file; the text file, the save and the download say so. At a limit
// of nothing, "Game.ini" and the error log fail as well, and the game still
// runs to its end. The engine once ended at the first such write (SIGXFSZ)
// and left its temporary file.
TEST_F(ScriptWrites, AWritePastTheFileSizeLimitFailsAsOnAFullDisk) {
    TempFolder folder;
    const std::string noise = RandomLetters(64 * 1024, 1);
    folder.Write("noise.txt", noise);
    const std::vector<uint8_t> grainBytes = RandomBytes(256 * 256 * 3, 2);
    const std::vector<uint16_t> grain(grainBytes.begin(), grainBytes.end());
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Route("/letter.txt", {200, noise});
    const auto run = [&](std::vector<EventCommand> lines, int blocks) {
        lines.push_back(EndGame());
        SmallGameOptions game;
        game.commonEvents = {AutoRunCommonEvent(lines)};
        game.extraFiles.push_back({"Picture/grain.png", MakePng(256, 256, 3, 8, grain, false)});
        WriteSmallGame(folder.Path(), game);
        const std::vector<std::string> limit =
            blocks < 0 ? std::vector<std::string>{}
                       : std::vector<std::string>{
                             "sh", "-c", "ulimit -f " + std::to_string(blocks) + " && exec \"$@\"", "sh"};
        ScopedEnvironment language("LC_ALL", "C");
        return WaitForExit(StartGame(folder, executable, {}, 0, limit), std::chrono::seconds(60));
    };
    // Slots 1 and 2 as a first run without a limit saves them.
    ASSERT_EQ(run({SetVar(Var(2), 1), Line(220, {0, 1}), Line(220, {0, 2})}, -1), 0);
    const std::vector<std::string> kept = {"notes.txt", "copy.txt", "table.csv", "shot.png", "got.txt"};
    for (const std::string& name : kept)
        folder.Write(name, "old");
    const std::vector<std::string> slots = {"Save/SaveData01.sav", "Save/SaveData02.sav"};
    std::vector<std::string> savedSlots;
    for (const std::string& name : slots)
        savedSlots.push_back(folder.Read(name));
    const std::vector<EventCommand> writes = {
        ShowImage(1, "Picture/grain.png", 0, 0).Build(),
        StringOp(StrVar(2), 5, "noise.txt"),
        StringOp(StrVar(2), 6, "notes.txt"),
        Line(220, {0, 1}),
        // Read first, so that the slot counts as written and only the value's write follows.
        Line(221, {Var(5), 2, Var(2)}),
        Line(222, {StrVar(2), 2, StrVar(2)}),
        Line(10001, {18}, {"noise.txt>>copy.txt"}),
        Line(250, {0, 0, 2, 0, StrVar(2)}),
        Line(251, {0, 0, 0, 1 << 12, 1}, {"table.csv"}),
        Line(260, {2, 0}, {server.Url("/letter.txt"), "got.txt"}),
        Wait(1),
        Line(10001, {17}, {"shot.png"}),
        Wait(1),
    };
    const auto expectKept = [&](const std::string& settings) {
        for (const std::string& name : kept)
            EXPECT_EQ(folder.Read(name), "old") << name;
        for (size_t i = 0; i < slots.size(); ++i)
            EXPECT_TRUE(folder.Read(slots[i]) == savedSlots[i]) << slots[i];
        EXPECT_EQ(folder.Read("Game.ini"), settings);
        std::vector<std::string> temporaries;
        for (const std::string& name : NamesBeneath(folder.Path()))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) temporaries.push_back(name);
        EXPECT_EQ(temporaries, std::vector<std::string>{});
    };

    // 32 KiB: "Game.ini", the error log and standard error have room.
    ASSERT_EQ(run(writes, 64), 0) << folder.Read("stderr.txt");
    const std::string settings = folder.Read("Game.ini");
    EXPECT_NE(settings.find("Start=0"), std::string::npos);
    expectKept(settings);
    const std::string log = folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : "";
    EXPECT_EQ(reportHeads(log),
              (std::vector<std::string>{kTextReport, kSaveReport, kSaveReport,
                                        "Net connection error: Files were unable to be created"}))
        << log;

    // Nothing written at all.
    ASSERT_EQ(run(writes, 0), 0);
    expectKept(settings);
    EXPECT_EQ(folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : "", "");
}
