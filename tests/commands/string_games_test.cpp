// Games whose scripts compute values and write them to files, run through
// the harness.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/script_game_fixture.h"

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
