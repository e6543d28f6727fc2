// Games whose scripts compute values and write them to files, run through
// the harness.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/text_encoding.h"
#include "data/game_basic_data.h"
#include "data/game_data_search.h"
#include "platform/files/fil.h"
#include "support/archive_writer.h"
#include "support/script_game_fixture.h"
#include "support/sound_writer.h"

TEST_F(ScriptGame, ACommonEventWritesComputedValuesToATextFile) {
    Start({AutoRunCommonEvent({
              SetVar(Var(1), 6, 7, 0, 2),
              SetVar(Var(2), 0),
              CountedLoop(10, 0),
              SetVar(Var(2), Var(1), 0, 1, 0, 0, 1),
              LoopEnd(0),
              StringOp(StrVar(1), 0, "answer=\\v[1]"),
              StringOp(StrVar(1), 1, "\nten times=\\v[2]\n"),
              StringOp(StrVar(2), 0, "日本語"),
              StringOp(StrVar(1), 1, "\\s[2]"),
              StringOp(StrVar(1), 6, "Results/out_\\v[1].txt"),
              // A path that leaves the game folder writes nothing.
              StringOp(StrVar(1), 6, "../escaped.txt"),
              EndGame(),
          })},
          {"Test_Of_Main"});
    Frames(5);
    EXPECT_TRUE(harness->Exited());
    EXPECT_EQ(harness->ExitCode(), 0);
    ASSERT_TRUE(folder.Exists("Results/out_42.txt"));
    EXPECT_EQ(folder.Read("Results/out_42.txt"), "answer=42\r\nten times=420\r\n日本語");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.Path()).parent_path().parent_path() /
                                         "escaped.txt"));
    // Reported in test play only.
    EXPECT_NE(ErrorLog().find("carried out specified level folder"), std::string::npos);
}

TEST_F(ScriptGame, AFileWrittenByOneCommandIsReadBackByAnother) {
    Start({AutoRunCommonEvent({
        StringOp(StrVar(1), 0, "first line\nsecond"),
        StringOp(StrVar(1), 6, "note.txt"),
        StringOp(StrVar(3), 5, "note.txt"),
        Line(122, {StrVar(4), (3 << 8) | 1, StrVar(3)}),
        StringOp(Var(5), 5, "<<GET_FILE_EXIST>>note.txt"),
        SetVar(Var(0), 1),
    })});
    Frames(3);
    EXPECT_EQ(S(4), "first line");
    EXPECT_EQ(S(3), "second");
    EXPECT_EQ(V(5), 1);
    EXPECT_EQ(folder.Read("note.txt"), "first line\r\nsecond");
    EXPECT_EQ(ErrorLog(), "");
}

// "<<GET_FILE_EXIST>>" and "<<GET_DIRECTORY_EXIST>>" find a name whatever
// its letter case and whether it stands on disk in UTF-8 or in the game's
// code page, by name or by a wildcard, in a folder of many names, and see a
// file that the game has just written there; a folder beside a file whose
// name differs only in case answers as the first of them in the order of
// their text, and a folder is found with a trailing separator of either
// kind. The read of operation 5 finds the written file too.
TEST_F(ScriptGame, ExistenceChecksFindNamesInAnyFormBeforeAndAfterTheFolderChanges) {
    for (int i = 0; i < 500; ++i)
        folder.Write("Data/Picture/p" + std::to_string(i) + ".png", "x");
    folder.Write("Data/Picture/Face.png", "x");
    folder.Write(std::string("Data/Picture/") + Utf8ToCodePage("顔.png", "932"), "x");
    folder.Write("Data/Picture/Save/slot.txt", "x");
    folder.Write("Data/Picture/save", "x");
    folder.Write(std::string("Data/Picture/") + Utf8ToCodePage("ソード", "932") + "/a.png", "x");
    struct Question {
        std::string asked;
        std::string answer;
    };
    const Question before[] = {
        {"<<GET_FILE_EXIST>>Data/Picture/face.png", "1"},
        {"<<GET_FILE_EXIST>>Data/PICTURE/顔.PNG", "1"},
        {"<<GET_FILE_EXIST>>Data\\picture\\FACE.PNG", "1"},
        {"<<GET_FILE_EXIST>>Data/Picture/F*.png", "1"},
        {"<<GET_FILE_EXIST>>Data/Picture/顔.*", "1"},
        {"<<GET_FILE_EXIST>>Data/Picture/p49?.PNG", "1"},
        {"<<GET_FILE_EXIST>>Data/Picture/new.txt", "0"},
        {"<<GET_FILE_EXIST>>Data/Picture/n*.txt", "0"},
        {"<<GET_FILE_EXIST>>Data/Picture/顔", "0"},
        {"<<GET_DIRECTORY_EXIST>>Data/picture/", "1"},
        {"<<GET_DIRECTORY_EXIST>>Data/Picture/SAVE", "1"},
        {"<<GET_DIRECTORY_EXIST>>Data/Picture/face.png", "0"},
        {"<<GET_DIRECTORY_EXIST>>Data\\Picture\\", "1"},
        {"<<GET_DIRECTORY_EXIST>>data\\picture\\ソード\\", "1"},
        {"<<GET_DIRECTORY_EXIST>>Data/Picture/ソード/", "1"},
        {"<<GET_DIRECTORY_EXIST>>Data\\Picture\\face.png\\", "0"},
    };
    const Question after[] = {
        {"<<GET_FILE_EXIST>>Data/Picture/NEW.TXT", "1"},
        {"<<GET_FILE_EXIST>>Data/Picture/n?w.txt", "1"},
        {"<<GET_FILE_EXIST>>Data/Picture/face.png", "1"},
        {"<<GET_FILE_EXIST>>Data/Picture/顔.png", "1"},
        {"Data/PICTURE/new.TXT", "written"},
    };
    std::vector<EventCommand> lines;
    int32_t answer = 1;
    for (const Question& q : before)
        lines.push_back(StringOp(StrVar(answer++), 5, q.asked));
    lines.push_back(StringOp(StrVar(90), 0, "written"));
    lines.push_back(StringOp(StrVar(90), 6, "Data/Picture/New.txt"));
    for (const Question& q : after)
        lines.push_back(StringOp(StrVar(answer++), 5, q.asked));
    lines.push_back(SetVar(Var(0), 1));
    Start({AutoRunCommonEvent(lines)});
    Frames(3);
    answer = 1;
    for (const Question& q : before)
        EXPECT_EQ(S(answer++), q.answer) << "before the write: " << q.asked;
    for (const Question& q : after)
        EXPECT_EQ(S(answer++), q.answer) << "after the write: " << q.asked;
    EXPECT_EQ(ErrorLog(), "");
}

// A folder and an archive that stands for it (Data.zerk for Data/) both hold
// a file: the string commands read the archive's, as every other read does,
// whatever form the plain file's name stands in on disk (a Western game's
// "Café" as Windows' zip stores it, in CP850), and so does a CSV import; the
// existence question agrees with the read. A file the archive alone holds is found in it.
TEST_F(ScriptGame, AnArchiveThatStandsForAFolderWinsOverItsPlainFilesInAnyForm) {
    const auto text = [](const std::vector<uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    };
    const std::vector<uint8_t> longSound = MakeWav(std::vector<int16_t>(22050 * 2 * 3 / 2), 22050, 2);
    const std::vector<uint8_t> shortSound = MakeWav(std::vector<int16_t>(22050 * 2 / 2), 22050, 2);
    ArchiveWriterOptions options;
    options.keyString = BuiltInArchiveKey(10);
    options.codePage = 1252;
    folder.Write("Data.zerk", WriteArchive(ArchiveEntries({{"Picture/Café.png", "archive"},
                                                           {"Picture/Día.png", "the archive's alone"},
                                                           {"SE/Café.wav", text(longSound)},
                                                           {"Picture/Café.csv",
                                                            "\"a\",\"b\",\"c\",\r\n"
                                                            "\"archive\",\"archive\",\"archive\",\r\n"}}),
                                           options));
    // CP850's "Café" (82 for "é"), as the names beside it stand.
    folder.Write("Data/Picture/Caf\x82.png", "plain");
    folder.Write("Data/Picture/Caf\x82.csv", "\"a\",\"b\",\"c\",\r\n\"plain\",\"plain\",\"plain\",\r\n");
    folder.Write("Data/SE/Caf\x82.wav", shortSound);
    game.editBasicData = [](GameBasicData& data) { data.CodePageSetting = 5; };  // English, 1252
    struct Question {
        int32_t operation;  // 5 reads a text, 14 as Base64
        std::string asked;
        std::string answer;
    };
    const Question questions[] = {
        {5, "Data/Picture/Café.png", "archive"},
        {5, "Data\\PICTURE\\CAFé.PNG", "archive"},
        {14, "Data/Picture/Café.png", "YXJjaGl2ZQ=="},
        {5, "<<GET_FILE_EXIST>>Data/Picture/Café.png", "1"},
        {5, "<<GET_FILE_EXIST>>Data/Picture/Caf*.png", "1"},
        {5, "<<GET_SOUNDTIME>>Data/SE/Café.wav", "1500"},
        {5, "Data/Picture/Día.png", "the archive's alone"},
        {5, "<<GET_FILE_EXIST>>Data/Picture/Día.png", "1"},
    };
    std::vector<EventCommand> lines;
    int32_t answer = 1;
    for (const Question& q : questions)
        lines.push_back(StringOp(StrVar(answer++), q.operation, q.asked));
    // A CSV import reads through the same file access: one row into the
    // variable database's first entry, its text field read back.
    lines.push_back(Line(251, {0, 0, 0, 0, 1}, {"Data/Picture/Café.csv"}));
    lines.push_back(Line(250, {0, 0, 2, 1 << 12, StrVar(answer)}));
    lines.push_back(SetVar(Var(0), 1));
    Start({AutoRunCommonEvent(lines)});
    ASSERT_EQ(Fil_GameNameForm(), GameNameForm::Oem) << "the plain names stand in CP850";
    Frames(3);
    ASSERT_EQ(V(0), 1);
    answer = 1;
    for (const Question& q : questions)
        EXPECT_EQ(S(answer++), q.answer) << q.asked;
    EXPECT_EQ(S(answer), "archive") << "the CSV import";
    EXPECT_EQ(ErrorLog(), "");
}
