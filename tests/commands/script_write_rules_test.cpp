// The rules every command that writes a file by a name shares (the text file,
// copy, CSV export, screen save and save by name): no file of a kind that a
// desktop runs as a program without an execute bit, and a file that had an
// execute bit is replaced by one with the mode of any new file. Only the
// text file refuses the data files of a BasicData folder, and a name that
// ends in a separator makes its folders where the writer makes folders.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "support/script_game_fixture.h"
#include "texts/localized_text.h"

namespace fs = std::filesystem;

namespace {

// A command that writes a file by a name, and the lines that make it write one.
struct Writer {
    const char* command;
    std::function<std::vector<EventCommand>(const std::string&)> write;
};

std::vector<Writer> writers() {
    return {
        {"text file", [](const std::string& name) { return std::vector{StringOp(StrVar(2), 6, name)}; }},
        {"copy",
         [](const std::string& name) { return std::vector{Line(10001, {18}, {"source.txt>>" + name})}; }},
        {"CSV export",
         [](const std::string& name) {
             return std::vector{Line(251, {0, 0, 0, 1 << 12, 1}, {name})};
         }},
        {"screen save", [](const std::string& name) { return std::vector{Line(10001, {17}, {name})}; }},
        {"save",
         [](const std::string& name) {
             return std::vector{StringOp(StrVar(3), 0, name), Line(220, {0, StrVar(3)})};
         }},
    };
}
constexpr size_t kTextFile = 0;

int reportCount(const std::string& log, const std::string& text) {
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

// The text file's and the save's reports of a file they could not write,
// as many of each as there were failed writes, and no other report.
void expectFailedWriteReports(const std::string& log, int textWrites, int saves) {
    EXPECT_EQ(reportCount(log, LocalizedText("【テキスト出力】 ファイルを出力できませんでした。")),
              textWrites)
        << log;
    EXPECT_EQ(
        reportCount(
            log, LocalizedText(
                     "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください")),
        saves)
        << log;
    EXPECT_EQ(reportCount(log, "\n--------------------"), textWrites + saves) << log;
}

mode_t permissionBits(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool hasExecuteBit(const std::string& path) {
    return (permissionBits(path) & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

// The process's file mode mask while it lives.
struct UmaskFor {
    explicit UmaskFor(mode_t mask) : before(::umask(mask)) {}
    ~UmaskFor() { ::umask(before); }
    mode_t before;
};

class ScriptWriteRules : public ScriptGame {
  protected:
    // Runs each writer on each name, in a folder of its own ("w0/" to "w4/",
    // made first, as only some writers make folders), in one common event
    // that ends by itself.
    void runWriters(const std::vector<std::string>& names) {
        std::vector<EventCommand> lines = {StringOp(StrVar(2), 0, "written")};
        const std::vector<Writer> all = writers();
        for (size_t w = 0; w < all.size(); ++w) {
            fs::create_directories(folder / writerFolder(w));
            for (const std::string& name : names) {
                const std::vector<EventCommand> write = all[w].write(writerFolder(w) + name);
                lines.insert(lines.end(), write.begin(), write.end());
            }
        }
        lines.push_back(SetVar(Var(1), 1));
        folder.Write("source.txt", "copied");
        Start({AutoRunCommonEvent(lines, 1)});
        Frames(3);
        ASSERT_EQ(V(1), 1);
    }

    static std::string writerFolder(size_t w) { return "w" + std::to_string(w) + "/"; }

    // The name each writer wrote (or was refused) in its folder.
    static std::vector<std::string> writtenNames(const std::vector<std::string>& names) {
        std::vector<std::string> written;
        for (size_t w = 0; w < writers().size(); ++w)
            for (const std::string& name : names)
                written.push_back(writerFolder(w) + name);
        return written;
    }
};

TEST_F(ScriptWriteRules, EveryWriterRefusesTheProgramKindsAsPrograms) {
    const std::vector<std::string> names = {
        "tool.jar",     "game.love",          "pack.deb", "page.hta",      "x.jse",
        "x.wsf",        "panel.cpl",          "keys.reg", "site.url",      "old.pif",
        "libcurl.so.4", "lib/libz.so.1.2.13", "run.exe.", "start.Desktop", "x.DLL",
    };
    runWriters(names);
    for (const std::string& name : writtenNames(names))
        EXPECT_FALSE(folder.Exists(name)) << name;
    for (const std::string& name : writtenNames({"run.exe"}))
        EXPECT_FALSE(folder.Exists(name)) << name;
    // Every writer, the save too, says why: the name is a program's, not one
    // outside the game folder or a file it has no access to.
    const std::string log = ErrorLog();
    EXPECT_EQ(
        reportCount(log, LocalizedText("エラー：プログラムとして実行される種類のファイルは書き込めません")),
        static_cast<int>(writers().size() * names.size()))
        << log;
    EXPECT_EQ(reportCount(
                  log, LocalizedText(
                           "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)")),
              0);
    EXPECT_EQ(
        reportCount(
            log, LocalizedText(
                     "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください")),
        0);
}

// Kinds that run only with an execute bit are files like any other once no
// write leaves one: a game shipped as ".bin" archives saves, records and
// copies files of that kind.
TEST_F(ScriptWriteRules, KindsThatRunOnlyWithAnExecuteBitAreWritten) {
    const std::vector<std::string> names = {"setup.bin",     "Data.BIN", "setup.run", "game.x86_64",
                                            "tool.AppImage", "run.sh",   "tool.py",   "start.command"};
    runWriters(names);
    EXPECT_EQ(ErrorLog(), "");
    for (const std::string& name : writtenNames(names)) {
        ASSERT_TRUE(folder.Exists(name)) << name;
        EXPECT_FALSE(hasExecuteBit(folder / name)) << name;
    }
}

// A game copied from a FAT stick has an execute bit on every file, its saves
// too, and so do files other tools made. Every writer replaces such a file,
// and what it leaves keeps the file's mode without the execute bits, whatever
// the umask; a file it makes anew has the mode of any new file.
TEST_F(ScriptWriteRules, AFileWithAnExecuteBitIsReplacedWithoutThem) {
    const std::vector<std::string> names = {"tool", "Save/SaveData01.sav", "Data/helper", "notes.txt"};
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        SCOPED_TRACE(mask);
        for (const std::string& name : writtenNames(names)) {
            folder.Write(name, "#!/bin/sh\n");
            fs::permissions(folder / name, fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
        }
        for (const std::string& name : writtenNames({"new.txt"}))
            if (folder.Exists(name)) fs::remove(folder / name);
        if (folder.Exists("Game_ErrorLog.txt")) fs::remove(folder / "Game_ErrorLog.txt");
        std::vector<std::string> all = names;
        all.push_back("new.txt");
        {
            const UmaskFor umask(mask);
            runWriters(all);
        }
        EXPECT_EQ(ErrorLog(), "");
        for (const std::string& name : writtenNames({"new.txt"})) {
            ASSERT_TRUE(folder.Exists(name)) << name;
            EXPECT_EQ(permissionBits(folder / name), 0666 & ~mask) << name;
        }
        for (const std::string& name : writtenNames(names)) {
            EXPECT_NE(folder.Read(name), "#!/bin/sh\n") << name;
            EXPECT_EQ(permissionBits(folder / name), 0644u) << name;
        }
        harness.reset();
    }
}

// A file the player made read-only (without its owner's write bit, which
// root heeds too) is kept by every writer: the text file and the save say so
// with their reports of a file they cannot open, the copy, CSV export and
// screen save fail silently. A private file stays private when replaced.
TEST_F(ScriptWriteRules, AFileThePlayerMadeReadOnlyIsKeptAndAPrivateOneStaysPrivate) {
    const std::vector<std::string> names = {"kept.txt", "Save/kept.sav", "private.txt"};
    for (const std::string& name : writtenNames(names))
        folder.Write(name, "old");
    for (const std::string& name : writtenNames({"kept.txt", "Save/kept.sav"}))
        fs::permissions(folder / name,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const std::string& name : writtenNames({"private.txt"}))
        fs::permissions(folder / name, fs::perms::owner_read | fs::perms::owner_write);
    runWriters(names);
    for (const std::string& name : writtenNames({"kept.txt", "Save/kept.sav"})) {
        EXPECT_EQ(folder.Read(name), "old") << name;
        EXPECT_EQ(permissionBits(folder / name), 0444u) << name;
    }
    for (const std::string& name : writtenNames({"private.txt"})) {
        EXPECT_NE(folder.Read(name), "old") << name;
        EXPECT_EQ(permissionBits(folder / name), 0600u) << name;
    }
    expectFailedWriteReports(ErrorLog(), 2, 2);
}

// A write that fails once the file is open (here a file-size limit, as
// "ulimit -f" sets, past which nothing may grow) keeps the old file whole,
// and the writers that report a file they cannot write say so: the text file
// and the save. The copy fails silently, and no part of a new file stays.
TEST_F(ScriptWriteRules, AWriteThatFailsWhileItWritesKeepsTheOldFileAndSaysSo) {
    std::string noise(64 * 1024, ' ');
    uint32_t seed = 1;
    for (char& c : noise) {
        seed = seed * 1103515245 + 12345;
        c = static_cast<char>('a' + (seed >> 16) % 26);
    }
    const std::vector<Writer> all = writers();
    const std::vector<size_t> tried = {0, 1, 4};  // the text file, the copy, the save
    std::vector<EventCommand> lines = {StringOp(StrVar(2), 0, noise)};
    for (const size_t w : tried) {
        fs::create_directories(folder / writerFolder(w));
        folder.Write(writerFolder(w) + "kept.dat", "old");
        const std::vector<EventCommand> write = all[w].write(writerFolder(w) + "kept.dat");
        lines.insert(lines.end(), write.begin(), write.end());
    }
    lines.push_back(SetVar(Var(1), 1));
    folder.Write("source.txt", noise);
    Start({AutoRunCommonEvent(lines, 1)});
    {
        struct rlimit before;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        struct rlimit limit = before;
        limit.rlim_cur = 16 * 1024;
        const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        Frames(3);
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, handler);
    }
    ASSERT_EQ(V(1), 1);
    for (const size_t w : tried) {
        EXPECT_EQ(folder.Read(writerFolder(w) + "kept.dat"), "old") << all[w].command;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder / writerFolder(w)))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"kept.dat"}) << all[w].command;
    }
    expectFailedWriteReports(ErrorLog(), 1, 1);
}

TEST_F(ScriptWriteRules, NoWriteSetsAnExecuteBit) {
    const std::vector<std::string> names = {"new.txt", "new.dat"};
    runWriters(names);
    EXPECT_EQ(ErrorLog(), "");
    for (const std::string& name : writtenNames(names)) {
        ASSERT_TRUE(folder.Exists(name)) << name;
        EXPECT_FALSE(hasExecuteBit(folder / name)) << name;
    }
}

// The text file's own rule keeps scripts from writing the data files of a
// BasicData folder; the copy, CSV export, screen save and save have no such
// rule and write them.
TEST_F(ScriptWriteRules, OnlyTheTextFileRefusesABasicDataFile) {
    // Each name and the file it names on disk: folders are found in any
    // letter case. The copy and the screen save make no folders.
    const struct {
        const char* name;
        const char* file;
    } names[] = {
        {"Data/BasicData/Extra.dat", "Data/BasicData/Extra.dat"},
        {"data/basicdata/Extra.project", "Data/BasicData/Extra.project"},
        {"Other/BASICDATA/notes.data.txt", "Other/BASICDATA/notes.data.txt"},
        {"BasicData\\Game.dat", "BasicData/Game.dat"},
    };
    std::vector<std::string> written;
    for (const auto& n : names)
        written.push_back(n.name);
    for (size_t w = 0; w < writers().size(); ++w)
        for (const char* made : {"Data/BasicData", "Other/BASICDATA", "BasicData"})
            fs::create_directories(folder / (writerFolder(w) + made));
    runWriters(written);
    for (size_t w = 0; w < writers().size(); ++w) {
        for (const auto& n : names) {
            EXPECT_EQ(fs::is_regular_file(folder / (writerFolder(w) + n.file)), w != kTextFile)
                << writers()[w].command << " " << n.name;
        }
    }
    const std::string log = ErrorLog();
    EXPECT_EQ(reportCount(log, LocalizedText("【文字列操作】Basicdataと名の付くフォルダ内に.datや."
                                             "projectファイルを出力することはできません。")),
              static_cast<int>(std::size(names)))
        << log;
    EXPECT_EQ(reportCount(log, "\n--------------------"), static_cast<int>(std::size(names))) << log;
}

// The text file's rule decides on the file a name leads to, not on its
// spelling: in a game whose names stand as unzip left them, a name whose form
// unzip would leave is the file it finds ("BasﾕcData" in a CP932 game, where
// unzip makes "i" of "ﾕ"), and so is a name through a link to the folder. The
// same forms of another folder are written as the files they find. A form
// that lost bytes or turned a character into ASCII leads nowhere in a game
// whose names show no form, nor where it reads as a name of its own in a game
// whose names do not stand so ("BasicData槝" in a CP936 game, where unzip
// drops both bytes of "槝"): the name is a folder of its own, and BasicData
// keeps its file.
TEST_F(ScriptWriteRules, TheTextFileRefusesTheBasicDataFileAnyNameLeadsTo) {
    const struct {
        const char* label;
        uint8_t codePageSetting;  // Game.dat's: 1 Japanese (932), 4 Simplified Chinese (936)
        const char* name;
        const char* file;  // the file the name leads to
        bool refused;
        bool unzipped = true;  // a name beneath the game folder shows unzip's form
    } cases[] = {
        {"CP936 unzip form", 4, "Data/BasicData槝/Game.dat", "Data/BasicData槝/Game.dat", false, false},
        {"CP936 unzip form, a project", 4, "Data/BasicData槝/DataBase.project",
         "Data/BasicData槝/DataBase.project", false, false},
        {"CP932 unzip form", 1, "Data/BasﾕcData/Game.dat", "Data/BasicData/Game.dat", true},
        {"CP932 unzip form, in another case", 1, "data/basﾕcdata/CommonEvent.dat",
         "Data/BasicData/CommonEvent.dat", true},
        {"a link to the folder", 1, "Data/Linked/Game.dat", "Data/BasicData/Game.dat", true},
        {"CP936 unzip form of another folder", 4, "Data/Notes槝/memo.dat", "Data/Notes槝/memo.dat", false, false},
        {"CP932 unzip form of another folder", 1, "Data/Pﾕcture/memo.dat", "Data/Picture/memo.dat", false},
        {"CP932 unzip form, no form shown", 1, "Data/BasﾕcData/Game.dat", "Data/BasﾕcData/Game.dat", false,
         false},
        {"CP932 unzip form of another folder, no form shown", 1, "Data/Pﾕcture/memo.dat", "Data/Pﾕcture/memo.dat",
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        harness.reset();
        if (folder.Exists("Game_ErrorLog.txt")) fs::remove(folder / "Game_ErrorLog.txt");
        const uint8_t setting = c.codePageSetting;
        game.editBasicData = [setting](GameBasicData& data) { data.CodePageSetting = setting; };
        fs::create_directories(folder / "Data/Notes");
        fs::create_directories(folder / "Data/Picture");
        if (!fs::is_symlink(folder / "Data/Linked")) fs::create_symlink("BasicData", folder / "Data/Linked");
        // キー as unzip leaves it (E2 "L" FC "["), which reads in no other form.
        const fs::path shown = folder / "Data/\xE2L\xFC[";
        if (c.unzipped)
            fs::create_directories(shown);
        else
            fs::remove_all(shown);
        Start({AutoRunCommonEvent(
            {StringOp(StrVar(2), 0, "written"), StringOp(StrVar(2), 6, c.name), SetVar(Var(1), 1)}, 1)});
        const std::string before = folder.Exists(c.file) ? folder.Read(c.file) : std::string();
        const std::string basicData = folder.Read("Data/BasicData/Game.dat");
        Frames(3);
        ASSERT_EQ(V(1), 1);
        ASSERT_TRUE(folder.Exists(c.file));
        if (c.refused) {
            EXPECT_FALSE(before.empty());
            EXPECT_EQ(folder.Read(c.file), before);
        } else {
            EXPECT_EQ(folder.Read(c.file), "written");
        }
        EXPECT_EQ(folder.Read("Data/BasicData/Game.dat"), basicData);
        EXPECT_EQ(reportCount(ErrorLog(), LocalizedText("【文字列操作】Basicdataと名の付くフォルダ内に.datや."
                                                        "projectファイルを出力することはできません。")),
                  c.refused ? 1 : 0)
            << ErrorLog();
    }
}

// A name that ends in a separator names a folder: the writers that make the
// folders of their names (the text file, CSV export and save) make its last
// name a folder too, and every writer then fails as on a folder, writing no
// file: the text file and the save with their reports, the others silently.
TEST_F(ScriptWriteRules, ANameEndingInASeparatorMakesItsFoldersAndWritesNoFile) {
    const std::vector<std::string> names = {"Out/trail.txt/", "Deep\\er\\trail.txt\\", "BasicData/x.dat/"};
    runWriters(names);
    const std::vector<bool> makesFolders = {true, false, true, false, true};
    for (size_t w = 0; w < writers().size(); ++w) {
        for (const std::string& name : names) {
            const fs::path named = folder / NormalWrittenName(writerFolder(w) + name);
            EXPECT_EQ(fs::is_directory(named), makesFolders[w]) << writers()[w].command << " " << name;
            EXPECT_FALSE(fs::is_regular_file(named)) << writers()[w].command << " " << name;
        }
    }
    const std::string log = ErrorLog();
    EXPECT_EQ(reportCount(log, LocalizedText("【テキスト出力】 ファイルを出力できませんでした。")), 2) << log;
    EXPECT_EQ(reportCount(log, LocalizedText("【文字列操作】Basicdataと名の付くフォルダ内に.datや."
                                             "projectファイルを出力することはできません。")),
              1)
        << log;
    EXPECT_EQ(
        reportCount(
            log, LocalizedText(
                     "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください")),
        static_cast<int>(names.size()))
        << log;
    EXPECT_EQ(reportCount(log, "\n--------------------"), static_cast<int>(2 * names.size())) << log;
}

// A last part "." names the bare name to the file system, but its separator
// still makes a folder where the writer makes folders: the text file, CSV
// export and save make it and then fail on it as on any folder, while the
// copy and the screen save, which make no folders, write the bare name.
// Where a file already stands in the folder's way, every writer replaces it.
TEST_F(ScriptWriteRules, ANameEndingInADotMakesItsLastFolderWhereTheWriterMakesFolders) {
    const std::vector<std::string> names = {"x.txt/.", "Sub\\y.txt/.", "kept.txt/."};
    for (const std::string& name : writtenNames({"kept.txt"}))
        folder.Write(name, "old");
    runWriters(names);
    const std::vector<bool> makesFolders = {true, false, true, false, true};
    for (size_t w = 0; w < writers().size(); ++w) {
        const std::string at = writerFolder(w);
        const std::string& command = writers()[w].command;
        EXPECT_EQ(fs::is_directory(folder / (at + "x.txt")), makesFolders[w]) << command;
        EXPECT_EQ(fs::is_regular_file(folder / (at + "x.txt")), !makesFolders[w]) << command;
        EXPECT_EQ(fs::is_directory(folder / (at + "Sub/y.txt")), makesFolders[w]) << command;
        EXPECT_FALSE(fs::is_regular_file(folder / (at + "Sub/y.txt"))) << command;
        ASSERT_TRUE(fs::is_regular_file(folder / (at + "kept.txt"))) << command;
        EXPECT_NE(folder.Read(at + "kept.txt"), "old") << command;
    }
    expectFailedWriteReports(ErrorLog(), 2, 2);
}

}  // namespace
