#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "base/paths.h"
#include "base/size_limits.h"
#include "base/text_encoding.h"
#include "commands/cmd_database.h"
#include "commands/cmd_string.h"
#include "commands/cmd_system_control.h"
#include "data/common_event.h"
#include "data/game_basic_data.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "platform/files/game_files.h"
#include "screen/pictures/picture_list.h"
#include "shell/engine_globals.h"
#include "support/codes_fixture.h"
#include "support/event_command_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"
#include "variables/game_variables.h"

namespace fs = std::filesystem;

namespace {

int32_t op(int32_t code) {
    return code << 8;
}

class StringFiles : public CodesTest {
  protected:
    void SetUp() override {
        CodesTest::SetUp();
        LoadedBasicData.DataVersion = 340;
        LoadedBasicData.utf8Flag = 1;
        CodePageIndex = 1;
        interpreter.eventId = -1;
        interpreter.commonId = 1;
        interpreter.mapId = 1;
        game = GameFolder;
    }
    // Operation `operation` with string 0 as its source, into string variable 1.
    std::string run(int32_t operation, const std::string& source, std::vector<int32_t> more = {}) {
        std::vector<int32_t> ints = {122, kString0 + 1, op(operation), 0};
        ints.insert(ints.end(), more.begin(), more.end());
        Variables.SetVariableString(kString0 + 1, nullptr, "<untouched>");
        CmdStringOperation(interpreter, MakeEventCommand(ints, {source}));
        return Variables.GetVariableString(kString0 + 1);
    }
    void writeGameFile(const std::string& name, const std::string& bytes) {
        WriteFileBytes(game + name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    // Operation 6: the target's text is written to the file.
    void writeText(const std::string& name, const std::string& content, std::vector<int32_t> more = {}) {
        std::vector<int32_t> ints = {122, kString0 + 1, op(6), 0};
        ints.insert(ints.end(), more.begin(), more.end());
        Variables.SetVariableString(kString0 + 1, nullptr, content);
        CmdStringOperation(interpreter, MakeEventCommand(ints, {name}));
    }

    Game_EventInterpreter interpreter;
    std::string game;
};

TEST_F(StringFiles, ReadingTextFiles) {
    writeGameFile("utf8.txt", "\xEF\xBB\xBF日本\r\nx");
    writeGameFile("plain.txt", "日本");
    writeGameFile("sjis.txt", "\x93\xFA\x96\x7B");
    writeGameFile("zero.txt", std::string("ab\0cd", 5));
    struct Case {
        std::string path;
        std::vector<int32_t> option;
        std::string expected;
    };
    const Case cases[] = {
        {"utf8.txt", {}, "日本\nx"},  // the ending's expansion drops the CR
        {"plain.txt", {}, "日本"},
        {"sjis.txt", {}, "日本"},               // not UTF-8: the game's code page
        {"sjis.txt", {1}, "\x93\xFA\x96\x7B"},  // read as UTF-8 when asked
        {"plain.txt", {2}, "譌･譛ｬ"},           // a UTF-8 text taken as the code page
        {"utf8.txt", {2}, "日本\nx"},           // the byte-order mark decides
        {"zero.txt", {}, "ab"},
        {"SJIS.TXT", {}, "日本"},  // names in any letter case
        {"missing.txt", {}, "<NoFile>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(5, c.path, c.option), c.expected) << c.path;
    LoadedBasicData.utf8Flag = 0;
    EXPECT_EQ(run(5, "sjis.txt", {1}), "日本");  // game data in the code page: always converted
    EXPECT_EQ(TakeReportCount(), 0);
}

TEST_F(StringFiles, WritingTextFiles) {
    writeText("out.txt", "line1\nline2");
    EXPECT_EQ(ReadFileText(game + "out.txt"), "line1\r\nline2");
    EXPECT_EQ(Variables.GetVariableString(kString0 + 1), "line1\nline2");  // the target stays
    writeText("bom.txt", "a", {1});
    EXPECT_EQ(ReadFileText(game + "bom.txt"),
              "\xEF\xBB\xBF"
              "a");
    writeText("new/folder/made.txt", "x\\y");
    EXPECT_EQ(ReadFileText(game + "new/folder/made.txt"), "x\\y");
    // Read back and written again, a CR LF text keeps its bytes.
    writeGameFile("crlf.txt", "a\r\nb\r\n");
    Variables.SetVariableString(kString0 + 2, nullptr, run(5, "crlf.txt"));
    writeText("crlf2.txt", Variables.GetVariableString(kString0 + 2));
    EXPECT_EQ(ReadFileText(game + "crlf2.txt"), "a\r\nb\r\n");
    // A text that holds its CR LF as it is written (the read above drops the
    // CR) keeps one CR before each LF; a CR alone stays as it is.
    const struct {
        const char* text;
        const char* written;
    } lineEnds[] = {
        {"a\r\nb\r\n", "a\r\nb\r\n"}, {"\r\na\nb", "\r\na\r\nb"}, {"a\r\r\nb", "a\r\r\nb"},
        {"a\rb\n", "a\rb\r\n"},       {"\n\n", "\r\n\r\n"},
    };
    for (const auto& c : lineEnds) {
        writeText("ends.txt", c.text);
        EXPECT_EQ(ReadFileText(game + "ends.txt"), c.written) << c.text;
    }
    // Game data in the code page writes the code page.
    LoadedBasicData.utf8Flag = 0;
    writeText("sjis.txt", "日本");
    EXPECT_EQ(ReadFileText(game + "sjis.txt"), "\x93\xFA\x96\x7B");
    EXPECT_EQ(TakeReportCount(), 0);

    writeText("BasicData/x.DAT", "no");
    EXPECT_FALSE(fs::exists(game + "BasicData/x.DAT"));
    EXPECT_EQ(TakeReportCount(), 1);
    TestPlay = 1;
    writeText("", "no");
    EXPECT_EQ(TakeReportCount(), 1);
    // A file that cannot be opened for writing is reported.
    fs::create_directories(game + "adir");
    writeText("adir", "no");
    EXPECT_NE(TakeReportText().find("[Text output] Cannot output file."), std::string::npos);
}

TEST_F(StringFiles, ListingAndBase64) {
    fs::create_directories(game + "list/sub");
    writeGameFile("list/b.txt", "");
    writeGameFile("list/A.txt", "");
    fs::create_directories(game + "empty");
    EXPECT_EQ(run(7, "list"), "A.txt\nb.txt\nsub");
    EXPECT_EQ(run(7, "list/"), "A.txt\nb.txt\nsub");
    EXPECT_EQ(run(7, "empty"), "");
    EXPECT_EQ(run(7, "nothere"), "<<ERROR>>");
    EXPECT_EQ(run(7, "list/b.txt"), "<<ERROR>>");

    writeGameFile("bin.dat", std::string("\x00\x01\xFFz", 4));
    EXPECT_EQ(run(14, "bin.dat"), "AAH/eg==");
    EXPECT_EQ(run(14, "nothing.dat"), "<NoFile>");
    EXPECT_EQ(TakeReportCount(), 0);
    writeGameFile("Data/BasicData/DataBase.dat", "secret");
    EXPECT_EQ(run(14, "Data/BasicData/DataBase.dat"), "<untouched>");
    EXPECT_EQ(run(14, "Data/x.MPS"), "<untouched>");
    EXPECT_EQ(TakeReportCount(), 2);
}

// A listing comes in the order of the game's own system: by the names with
// their letters upper-cased, so "_" and "[" follow the letters; a folder
// named in another letter case, or with a trailing separator of either
// kind, lists the same, and a path with "./" or ".." none.
TEST_F(StringFiles, AFolderListsInTheSystemsOrderUnderAnySpelling) {
    for (const char* name : {"b.txt", "_a.txt", "[c].txt", "Z.txt", "~d.txt", "1.txt"})
        writeGameFile(std::string("order/") + name, "");
    const std::string listed = "1.txt\nb.txt\nZ.txt\n[c].txt\n_a.txt\n~d.txt";
    for (const char* path : {"order", "order/", "order\\", "ORDER", "Order/"})
        EXPECT_EQ(run(7, path), listed) << path;
    for (const char* path : {"./order", "order/./", "order/..", "../order"})
        EXPECT_EQ(run(7, path), "<<ERROR>>") << path;
}

// A search of a folder by a pattern that takes "." and ".." gives them first,
// as Windows' does, so the existence questions answer for the folder itself,
// empty or not; the list leaves them out.
TEST_F(StringFiles, APatternThatTakesTheDotNamesFindsTheFolderItself) {
    fs::create_directories(game + "Data/empty");
    writeGameFile("Data/onlyFile/a.txt", "a");
    struct Case {
        const char* question;
        const char* answer;
    };
    const Case cases[] = {
        {"<<GET_FILE_EXIST>>Data/empty/*", "1"},
        {"<<GET_DIRECTORY_EXIST>>Data/empty/*", "1"},
        {"<<GET_DIRECTORY_EXIST>>Data/empty/*.*", "1"},
        {"<<GET_DIRECTORY_EXIST>>Data\\onlyFile\\*", "1"},
        {"<<GET_DIRECTORY_EXIST>>Data/onlyFile/.*", "1"},
        {"<<GET_DIRECTORY_EXIST>>Data/onlyFile/*.", "1"},
        // A "?" takes no period, and matches nothing where it meets one.
        {"<<GET_DIRECTORY_EXIST>>Data/empty/?", "0"},
        {"<<GET_DIRECTORY_EXIST>>Data/empty/??", "0"},
        {"<<GET_DIRECTORY_EXIST>>Data/onlyFile/?.*", "1"},
        {"<<GET_DIRECTORY_EXIST>>Data/onlyFile/?????", "0"},
        {"<<GET_FILE_EXIST>>Data/onlyFile/?????", "1"},
        {"<<GET_FILE_EXIST>>Data/empty/*.txt", "0"},
        {"<<GET_DIRECTORY_EXIST>>Data/onlyFile/*.txt", "0"},
        {"<<GET_DIRECTORY_EXIST>>Data/onlyFile/a*", "0"},
        {"<<GET_FILE_EXIST>>Data/onlyFile/a*", "1"},
        {"<<GET_FILE_EXIST>>Data/missing/*", "0"},
        {"<<GET_DIRECTORY_EXIST>>Data/missing/*", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(5, c.question), c.answer) << c.question;
    EXPECT_EQ(run(7, "Data/onlyFile"), "a.txt");
    EXPECT_EQ(run(7, "Data/empty"), "");
}

TEST_F(StringFiles, GameInformation) {
    writeGameFile("Data/Picture/a.png", "png");
    const std::vector<uint8_t> wav = MakeWav(std::vector<int16_t>(22050 * 2 * 3 / 2), 22050, 2);
    writeGameFile("Data/Sound/a.wav", std::string(wav.begin(), wav.end()));
    CommonEventNameIndex["Walk"] = 7;
    InsertPictureAt(FindPictureIndex(4), 4).fileName = "face.png";
    RebuildPictureIndex();
    struct Case {
        std::string question;
        std::string answer;
    };
    const Case cases[] = {
        {"<<GET_FILE_EXIST>>Data/Picture/a.png", "1"},
        {"<<GET_FILE_EXIST>>Data/Picture/b.png", "0"},
        {"<<GET_FILE_EXIST>>Data\\Picture\\A.PNG", "1"},
        {"<<GET_DIRECTORY_EXIST>>Data/Picture/", "1"},
        {"<<GET_DIRECTORY_EXIST>>Data/Picture/a.png", "0"},
        {"<<GET_SOUNDTIME>>Data/Sound/none.ogg", "-1"},
        {"<<GET_SOUNDTIME>>Data/Sound/a.wav", "1500"},
        {"<<GET_SOUNDTIME>>Data/Picture/a.png", "-1"},
        {"<<GET_MAPEVENT_ID_FROM_NAME>>nobody", "-1"},
        {"<<GET_MAPEVENT_NAME_FROM_ID>>99", "<<NotFound>>"},
        {"<<GET_COMMONEVENT_ID_FROM_NAME>>Walk", "7"},
        {"<<GET_COMMONEVENT_ID_FROM_NAME>>Run", "-1"},
        {"<<GET_FILENAME_FROM_PICTURE>>4", "face.png"},
        {"<<GET_FILENAME_FROM_PICTURE>>5", "<<NotFound>>"},
        {"<<GET_TILE_FILENAME>>32", "<<NotFound>>"},
        {"<<GET_MAPEV_FILENAME>>-1", "<<NotFound>>"},
        {"<<GET_MAPEV_FILENAME>>3", "<<NotFound>>"},
        {"<<GET_STRING_WIDTH_COUNT>>ｱｲ\r\nb", "3"},
        {"<<CUT_STRING_WIDTH_COUNT=5>>aあいう", "aあい"},
        {"<<CUT_STRING_WIDTH_COUNT=5 aあいう", "<<CUT_STRING_WIDTH_COUNT=5 aあいう"},
        {"<<OTHER>>", "<NoFile>"},  // any other text is a file name
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(5, c.question), c.answer) << c.question;
    // Texts from a variable keep their backslashes, which count as one column.
    Variables.SetVariable(kVar0 + 1, 12);
    struct Raw {
        std::string question;
        std::string answer;
    };
    const Raw raw[] = {
        {"<<GET_STRING_WIDTH_COUNT>>aあ\\v[1]", "8"},
        {"<<CUT_STRING_WIDTH_COUNT=3>>a\\v[1]", "a\\v"},
    };
    for (const Raw& r : raw) {
        Variables.SetVariableString(kString0 + 2, nullptr, r.question);
        CmdStringOperation(interpreter, MakeEventCommand({122, kString0 + 1, op(5) | 1, kString0 + 2}));
        EXPECT_EQ(Variables.GetVariableString(kString0 + 1), r.answer) << r.question;
    }
    EXPECT_EQ(TakeReportCount(), 0);
}

// A file read whole into a string has a size ceiling, checked before it is
// read: one past it is reported and leaves the target as it was; one at it
// is read.
// A read and an existence question refuse only a path that could leave the
// game folder (PathGuardKeepsEveryFileCommandInside): "%" and "./" name files
// inside it.
TEST_F(StringFiles, ReadsAndQuestionsTakeEveryNameInsideTheGameFolder) {
    writeGameFile("P/50%.txt", "half");
    writeGameFile("P/a.txt", "a");
    const std::vector<uint8_t> wav = MakeWav(std::vector<int16_t>(22050 * 2 * 3 / 2), 22050, 2);
    writeGameFile("P/50%.wav", std::string(wav.begin(), wav.end()));
    struct Case {
        const char* path;
        const char* content;
        const char* base64;
    } cases[] = {
        {"P/50%.txt", "half", "aGFsZg=="},
        {"./P/a.txt", "a", "YQ=="},
        {"P/./a.txt", "a", "YQ=="},
    };
    TestPlay = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(run(5, c.path), c.content) << c.path;
        EXPECT_EQ(run(14, c.path), c.base64) << c.path;
        EXPECT_EQ(run(5, std::string("<<GET_FILE_EXIST>>") + c.path), "1") << c.path;
    }
    EXPECT_EQ(run(5, "<<GET_DIRECTORY_EXIST>>./P/"), "1");
    EXPECT_EQ(run(5, "<<GET_SOUNDTIME>>P/50%.wav"), "1500");
    EXPECT_EQ(run(5, "<<GET_SOUNDTIME>>./P/50%.wav"), "1500");
    EXPECT_EQ(TakeReportCount(), 0);
}

TEST_F(StringFiles, TextAndBase64ReadsStopAtTheFileCeiling) {
    std::string big(static_cast<size_t>(kMaxScriptFileBytes) + 1, 'a');
    writeGameFile("big.txt", big);
    EXPECT_EQ(run(5, "big.txt"), "<untouched>");
    EXPECT_EQ(run(14, "big.txt"), "<untouched>");
    EXPECT_EQ(TakeReportCount(), 2);
    big.pop_back();
    writeGameFile("big.txt", big);
    EXPECT_EQ(run(5, "big.txt").size(), big.size());
    EXPECT_EQ(run(14, "big.txt").size(), (big.size() + 2) / 3 * 4);
    EXPECT_EQ(TakeReportCount(), 0);
}

// A text file at the ceiling in the game's code page, every byte a
// half-width katakana that becomes three bytes of UTF-8, still fits a
// string whole.
TEST_F(StringFiles, ATextAtTheFileCeilingFitsAStringAfterItsConversion) {
    LoadedBasicData.utf8Flag = 0;
    writeGameFile("kana.txt", std::string(static_cast<size_t>(kMaxScriptFileBytes), '\xB1'));
    const std::string text = run(5, "kana.txt");
    EXPECT_EQ(text.size(), 3 * static_cast<size_t>(kMaxScriptFileBytes));
    EXPECT_EQ(text.substr(0, 6), "ｱｱ");
    EXPECT_EQ(TakeReportCount(), 0);
}

// A folder of more entries than its ceiling fails to list, as a folder that
// cannot be read does (without a report, in test play too), and the start's
// move of a folder fails at it, moving none of it; its files are still read
// and found by the names they stand under. At the ceiling it lists whole.
TEST_F(StringFiles, AFolderPastTheEntryCeilingFailsToListAndKeepsItsFiles) {
    TestPlay = 1;
    writeGameFile("many/Keep.txt", "kept");
    for (int64_t i = 1; i <= kMaxFolderEntries; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/n%06lld", static_cast<long long>(i));
        const int fd = ::open((game + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    TakeReportText();
    const std::string past = run(7, "many");
    EXPECT_TRUE(past == "<<ERROR>>") << past.substr(0, 64);
    struct Case {
        const char* source;
        const char* result;
    };
    const Case cases[] = {
        {"many/Keep.txt", "kept"},
        {"many/KEEP.TXT", "<NoFile>"},
        {"<<GET_FILE_EXIST>>many/Keep.txt", "1"},
        {"<<GET_FILE_EXIST>>many/n000001", "1"},
        {"<<GET_FILE_EXIST>>many/keep.txt", "0"},
        {"<<GET_DIRECTORY_EXIST>>many", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(5, c.source), c.result) << c.source;
    EXPECT_FALSE(MoveFolderContents((game + "many").c_str(), (game + "moved").c_str()));
    EXPECT_TRUE(fs::exists(game + "many/Keep.txt"));
    EXPECT_FALSE(fs::exists(game + "moved"));
    EXPECT_EQ(TakeReportText(), "");

    ASSERT_TRUE(GameFiles_Remove(game + "many/n000001"));
    const std::string list = run(7, "many");
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n') + 1, kMaxFolderEntries);
    EXPECT_EQ(list.substr(0, 17), "Keep.txt\nn000002\n");
    EXPECT_EQ(run(5, "many/KEEP.TXT"), "kept");
    EXPECT_EQ(TakeReportText(), "");
}

TEST_F(StringFiles, FileOperationsCountFiftySteps) {
    InterpreterStepCounter = 0;
    run(5, "<<GET_FILE_EXIST>>x");
    run(14, "none");
    writeText("x.txt", "x");
    EXPECT_EQ(InterpreterStepCounter, 150);
    run(7, "");
    EXPECT_EQ(InterpreterStepCounter, 150);
}

// In test play a refused folder path is reported, and the listing then looks
// for the folder "<<ERROR>>", which is not there either: a second report.
TEST_F(StringFiles, RefusedFolderListingReportsTheRefusalThenTheMissingFolder) {
    TestPlay = 1;
    TakeReportText();
    EXPECT_EQ(run(7, "../up"), "<<ERROR>>");
    const std::string text = TakeReportText();
    const size_t refused =
        text.find(std::string(LocalizedText(
                      "[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。")) +
                  "\r\n../up\r\n");
    const size_t missing =
        text.find(std::string(LocalizedText("[文字列操作]ﾃｽﾄ専用ｴﾗｰ:指定されたフォルダが存在しないか、"
                                            "暗号化データ内のファイルリストは読み込めません。")) +
                  "\r\n<<ERROR>>\r\n");
    ASSERT_NE(refused, std::string::npos) << text;
    ASSERT_NE(missing, std::string::npos) << text;
    EXPECT_LT(refused, missing);

    TestPlay = 0;
    EXPECT_EQ(run(7, "../up"), "<<ERROR>>");
    EXPECT_EQ(TakeReportText(), "");
}

// Every command that names a file keeps to the game folder: an outside
// folder, with a file in it and a link to it inside the game folder, stays
// as it was whatever the scripts ask.
TEST_F(StringFiles, PathGuardKeepsEveryFileCommandInside) {
    TempFolder outside;
    outside.Write("secret.txt", "outside secret");
    fs::create_directory_symlink(fs::path(outside.Path()), fs::path(game + "link"));
    const std::string rel = fs::relative(fs::path(outside.Path()), fs::path(game)).generic_string();
    const std::string paths[] = {
        "../x.txt",
        "a/../../x.txt",
        "..\\x.txt",
        "C:x.txt",
        "C:\\x.txt",
        outside.Path() + "x.txt",
        "/x.txt",
        "\\\\server\\x.txt",
        "//server/x.txt",
        "link/x.txt",
        "link/secret.txt",
        rel + "/x.txt",
        "Data/./../../x.txt",
        "%TEMP%/x.txt",
    };
    auto outsideNames = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(outside.Path()))
            names.push_back(entry.path().generic_string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = outsideNames();
    writeGameFile("inside.txt", "inside");
    TestPlay = 1;
    for (const std::string& path : paths) {
        EXPECT_NE(run(5, path), "outside secret") << path;
        EXPECT_NE(run(14, path), "b3V0c2lkZSBzZWNyZXQ=") << path;
        EXPECT_EQ(run(5, "<<GET_FILE_EXIST>>" + path), "0") << path;
        EXPECT_EQ(run(5, "<<GET_DIRECTORY_EXIST>>" + path), "0") << path;
        EXPECT_EQ(run(5, "<<GET_SOUNDTIME>>" + path), "-1") << path;
        EXPECT_EQ(run(7, path), "<<ERROR>>") << path;
        writeText(path, "written");
        CmdDatabaseCsv(interpreter, MakeEventCommand({251, 0, 0, 0, 1 << 12, 1}, {path}));
        Variables.SetVariableString(kString0 + 3, nullptr, path);
        CmdDatabaseCsv(interpreter, MakeEventCommand({251, 0, 0, 0, 0, 1}, {"\\s[3]"}));
        CmdSystemControl(interpreter, MakeEventCommand({10001, 16}, {path}));
        CmdSystemControl(interpreter, MakeEventCommand({10001, 17}, {path}));
        CmdSystemControl(interpreter, MakeEventCommand({10001, 18}, {"inside.txt>>" + path}));
        CmdSystemControl(interpreter, MakeEventCommand({10001, 18}, {path + ">>copied.txt"}));
        EXPECT_EQ(outsideNames(), before) << path;
        EXPECT_EQ(ReadFileText(outside.Path() + "secret.txt"), "outside secret") << path;
        EXPECT_FALSE(fs::exists(game + "copied.txt")) << path;
        EXPECT_GT(TakeReportCount(), 0) << path;
    }
    fs::remove(game + "link");
}

}  // namespace
