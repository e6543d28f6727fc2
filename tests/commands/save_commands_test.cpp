#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/size_limits.h"
#include "save/save_game.h"
#include "save/save_slot_cache.h"
#include "save/slot_values.h"
#include "state/game_runtime_state.h"
#include "support/game_harness.h"
#include "support/scan_codes.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"
#include "variables/game_variables.h"

namespace {

constexpr int32_t kDone = 9;  // stops the auto-run event

struct ScriptGame {
    TempFolder folder;
    GameHarness harness;
    SmallGameOptions options;
    explicit ScriptGame(std::vector<EventCommand> lines) : harness(folder.Path()) {
        lines.push_back(SetVar(Var(kDone), 1));
        options.commonEvents.push_back(AutoRunCommonEvent(std::move(lines), kDone));
        WriteSmallGame(folder.Path(), options);
    }
    bool Run(int frames, const std::vector<std::string>& arguments = {}) {
        return harness.Start(arguments) && harness.RunFrames(frames) == frames;
    }
};

TEST(SaveCommands, ScriptSavesWritesReadsAndLoads) {
    ScriptGame g({
        SetVar(Var(1), 55),
        Line(220, {0, 3}),  // save to slot 3
        SetVar(Var(1), 1),
        Line(222, {Var(1), 3, Var(2)}),  // slot 3's variable 2 := 1
        Line(221, {Var(3), 3, Var(2)}),  // read back before the frame ends
        Line(221, {Var(4), 3, Var(1)}),
    });
    ASSERT_TRUE(g.Run(3));
    EXPECT_TRUE(g.folder.Exists("Save/SaveData03.sav"));
    EXPECT_EQ(Variables.GetVariable(Var(3)), 1);
    EXPECT_EQ(Variables.GetVariable(Var(4)), 55);
    SaveCache.Clear();
    EXPECT_EQ(Variables.GetVariable(Var(1)), 1);
}

TEST(SaveCommands, ScriptLoadsTheSavedGame) {
    // The save is made with the event already marked done, so that the
    // loaded game does not run it again.
    ScriptGame g({
        SetVar(Var(1), 55),
        SetVar(Var(kDone), 1),
        Line(220, {0, 2}),
        SetVar(Var(kDone), 0),
        SetVar(Var(1), 7),
        Line(220, {1, 2}),
        SetVar(Var(1), 8),
    });
    ASSERT_TRUE(g.Run(4));
    EXPECT_EQ(Variables.GetVariable(Var(1)), 55);
    EXPECT_EQ(Variables.GetVariable(Var(kDone)), 1);
    // The screen fades from the old game to the loaded one.
    EXPECT_EQ(Game_RuntimeState.TransitionActive, 1);
}

// A game the data readers take is saved and loaded like any other, on a map
// wider than ten thousand tiles or with as many common events as the reader
// takes: the save reader takes every size that the data readers take.
TEST(SaveCommands, GamesOfTheLargestSizesTheReadersTakeLoadTheirOwnSaves) {
    struct Case {
        const char* what;
        std::function<void(SmallGameOptions&)> edit;
    };
    const Case cases[] = {
        {"a map 10,001 tiles wide",
         [](SmallGameOptions& o) {
             o.mapWidth = 10001;
             o.mapHeight = 15;
         }},
        {"the most common events the reader takes",  // the writer adds common event 0
         [](SmallGameOptions& o) { o.commonEvents.resize(kMaxCommonEvents - 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        GameHarness harness(folder.Path());
        SmallGameOptions options;
        options.commonEvents.push_back(
            AutoRunCommonEvent({SetVar(Var(1), 55), SetVar(Var(kDone), 1), Line(220, {0, 2}),
                                SetVar(Var(1), 7), Line(220, {1, 2})},
                               kDone));
        c.edit(options);
        WriteSmallGame(folder.Path(), options);
        ASSERT_TRUE(harness.Start());
        ASSERT_EQ(harness.RunFrames(4), 4);
        EXPECT_EQ(Variables.GetVariable(Var(1)), 55);
        EXPECT_FALSE(folder.Exists("Save/SaveData02.sav.broken"));
        EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt"));
    }
}

TEST(SaveCommands, AResetToTheTitleForgetsTheSlotWritesLeftWaiting) {
    // The player presses F12 while a report that writes nothing first (a
    // slot file that cannot be written) waits: the frame ends early, before
    // the end-of-frame writes.
    ScriptGame g({
        SetVar(Var(1), 55), SetVar(Var(kDone), 1), Line(220, {0, 1}), SetVar(Var(1), 66),
        Line(222, {Var(1), 1, Var(1)}),  // slot 1's variable 1 := 66, waiting for the frame's end
        Line(222, {Var(1), 2, Var(1)}),  // slot 2's file is a folder
    });
    std::filesystem::create_directories(g.folder.Path() + "Save/SaveData02.sav");
    g.harness.onStep = [&](const std::string& step) {
        if (step == "MainInterpreter") g.harness.PressKey(kF12);
        if (step == "ResetPass") g.harness.ReleaseKey(kF12);
    };
    ASSERT_TRUE(g.harness.Start());
    ASSERT_EQ(g.harness.RunFrames(1), 1);
    g.harness.onStep = nullptr;
    EXPECT_TRUE(SaveCache.PendingWrites.empty());
    // The player quits at the title: the shutdown writes what is pending.
    g.harness.CloseWindow();
    ASSERT_TRUE(g.harness.Exited());
    SaveCache.Clear();
    // The player's slot keeps what was saved: no fresh default state was
    // written over it.
    EXPECT_EQ(ReadSlotVariable("Save/SaveData", 1, Var(1)), 55);
}

// A slot named by a text: a backslash separates folders, and so does a run
// of them (here the escape "\\" twice).
TEST(SaveCommands, ATextNamesTheSlotFileWithBackslashesAsSeparators) {
    ScriptGame g({
        StringOp(StrVar(1), 0, "Save\\\\\\\\Named\\\\Slot.sav"),
        Line(220, {0, StrVar(1)}),
    });
    ASSERT_TRUE(g.Run(3));
    EXPECT_TRUE(g.folder.Exists("Save/Named/Slot.sav"));
    EXPECT_FALSE(g.folder.Exists("Game_ErrorLog.txt"));
}

TEST(SaveCommands, NamesThatLeaveTheGameFolderAreRefused) {
    ScriptGame g({
        Line(122, {StrVar(1), 0}, {"..\\\\outside"}), Line(220, {0, StrVar(1)}),
        Line(222, {Var(1), StrVar(1), Var(2)}), Line(220, {3, 4}),  // mode 3 does nothing
    });
    ASSERT_TRUE(g.Run(3));
    EXPECT_FALSE(g.folder.Exists("../outside"));
    EXPECT_FALSE(g.folder.Exists("Save/SaveData04.sav"));
}

// An empty text names the game folder itself: the save cannot open it as a
// file and says so, outside test play too, naming the folder (whose path the
// report leaves out) on its second line.
TEST(SaveCommands, AnEmptyNameCannotBeSavedAndSaysSo) {
    ScriptGame g({
        StringOp(StrVar(1), 0, ""),
        Line(220, {0, StrVar(1)}),
    });
    ASSERT_TRUE(g.Run(3));
    ASSERT_TRUE(g.folder.Exists("Game_ErrorLog.txt"));
    const std::string log = g.folder.Read("Game_ErrorLog.txt");
    const std::string report =
        std::string(LocalizedText(
            "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください")) +
        "\r\n\r\n";
    EXPECT_EQ(log.rfind(report, 0), 0u) << log;
}

// A whole file name with two dots in a row is refused by the save even where
// the path guard lets it pass (at its start): reported in test play only,
// and nothing is written. A numbered slot's prefix is not tested so.
TEST(SaveCommands, AWholeNameWithTwoDotsInARowIsNotSaved) {
    for (const bool testPlay : {false, true}) {
        SCOPED_TRACE(testPlay);
        ScriptGame g({
            StringOp(StrVar(1), 0, "..slot.sav"),
            Line(220, {0, StrVar(1)}),
        });
        ASSERT_TRUE(
            g.Run(3, testPlay ? std::vector<std::string>{"Test_Of_Main"} : std::vector<std::string>{}));
        EXPECT_FALSE(g.folder.Exists("..slot.sav"));
        const std::string log =
            g.folder.Exists("Game_ErrorLog.txt") ? g.folder.Read("Game_ErrorLog.txt") : "";
        EXPECT_EQ(
            log.find(LocalizedText("ゲームフォルダ外部にはファイル出力できません。")) != std::string::npos,
            testPlay)
            << log;
        SaveGame("..slot", 1);
        EXPECT_TRUE(g.folder.Exists("..slot01.sav"));
    }
}

}  // namespace
