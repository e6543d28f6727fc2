// The rules every command that writes a file by a name shares (the text file,
// copy, CSV export, screen save and save by name): no program by its name, no
// file that runs replaced unless the drive makes every file executable, no
// BasicData file, and no execute bit set by a write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "platform/headless/headless.h"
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

int reportCount(const std::string& log, const std::string& text) {
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

bool hasExecuteBit(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

class ScriptWriteRules : public ScriptGame {
  protected:
    void TearDown() override { platform::Headless_SetEveryFileExecutable(-1); }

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

    // The refusal reports of the writers, one of each per name refused by
    // all: the text file, copy, CSV export and screen save refuse a name as
    // one outside the game folder, the save as a file it cannot write.
    void expectRefusedByEveryWriter(size_t names, const std::string& textFileReport) {
        const std::string log = ErrorLog();
        const std::string outside =
            LocalizedText("エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)");
        const std::string save = LocalizedText(
            "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください");
        const int outsideReports = textFileReport == outside ? 4 : 3;
        EXPECT_EQ(reportCount(log, outside), outsideReports * static_cast<int>(names)) << log;
        if (textFileReport != outside) {
            EXPECT_EQ(reportCount(log, textFileReport), static_cast<int>(names)) << log;
        }
        EXPECT_EQ(reportCount(log, save), static_cast<int>(names)) << log;
    }
};

TEST_F(ScriptWriteRules, EveryWriterRefusesTheProgramKinds) {
    const std::vector<std::string> names = {
        "tool.jar", "tool.py",  "setup.run",     "setup.bin",    "game.x86_64",        "game.love",
        "page.hta", "x.jse",    "x.wsf",         "panel.cpl",    "keys.reg",           "site.url",
        "old.pif",  "pack.deb", "start.COMMAND", "libcurl.so.4", "lib/libz.so.1.2.13", "run.sh.",
    };
    runWriters(names);
    for (const std::string& name : writtenNames(names))
        EXPECT_FALSE(folder.Exists(name)) << name;
    for (const std::string& name : writtenNames({"run.sh"}))
        EXPECT_FALSE(folder.Exists(name)) << name;
    expectRefusedByEveryWriter(
        names.size(),
        LocalizedText("エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"));
}

// A file with an execute bit may be another program the game ships: no
// writer replaces it, except on a drive that makes every file executable (a
// game copied to a FAT, exFAT or NTFS drive), where saving must go on.
TEST_F(ScriptWriteRules, AFileThatRunsIsReplacedOnlyWhereEveryFileRuns) {
    const std::vector<std::string> names = {"tool", "Save/slot.sav", "Data/helper"};
    for (const int everyFileExecutable : {0, 1}) {
        SCOPED_TRACE(everyFileExecutable);
        for (const std::string& name : writtenNames(names)) {
            folder.Write(name, "#!/bin/sh\n");
            fs::permissions(folder / name,
                            fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                            fs::perm_options::add);
        }
        if (folder.Exists("Game_ErrorLog.txt")) fs::remove(folder / "Game_ErrorLog.txt");
        platform::Headless_SetEveryFileExecutable(everyFileExecutable);
        runWriters(names);
        for (const std::string& name : writtenNames(names)) {
            if (everyFileExecutable == 1) {
                EXPECT_NE(folder.Read(name), "#!/bin/sh\n") << name;
                // The file written in its place has no execute bit of its own.
                EXPECT_FALSE(hasExecuteBit(folder / name)) << name;
            } else {
                EXPECT_EQ(folder.Read(name), "#!/bin/sh\n") << name;
            }
        }
        if (everyFileExecutable == 1) {
            EXPECT_EQ(ErrorLog(), "");
        } else {
            expectRefusedByEveryWriter(
                names.size(),
                LocalizedText(
                    "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"));
        }
        harness.reset();
    }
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
// BasicData folder; every other writer keeps to it as well, each with its
// own refusal.
TEST_F(ScriptWriteRules, NoWriterWritesABasicDataFile) {
    const std::vector<std::string> names = {"Data/BasicData/Extra.dat", "data/basicdata/Extra.project",
                                            "BasicData/x.dat/", "Other/BASICDATA/notes.data.txt"};
    runWriters(names);
    for (const std::string& name : writtenNames(names))
        EXPECT_FALSE(fs::is_regular_file(folder / NormalWrittenName(name))) << name;
    expectRefusedByEveryWriter(names.size(),
                               LocalizedText("【文字列操作】Basicdataと名の付くフォルダ内に.datや."
                                             "projectファイルを出力することはできません。"));
}

}  // namespace
