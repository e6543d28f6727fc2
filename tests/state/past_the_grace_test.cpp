// The end after SIGTERM: what a frame past its grace still writes, loads and
// reports. Each case raises the signal in a running game and moves
// the clock on past the frame's two seconds, then calls the engine directly.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "platform/headless/headless.h"
#include "save/pending_saves.h"
#include "save/save_game.h"
#include "save/save_slot_cache.h"
#include "save/slot_values.h"
#include "state/graphic_cache.h"
#include "state/screen_mask.h"
#include "support/sample_bytes.h"
#include "support/script_game_fixture.h"

namespace {

constexpr int64_t kPastTheGrace = 3'000'000;
constexpr char kPrefix[] = "Save/SaveData";

void signalAndLetTheGraceRunOut() {
    std::raise(SIGTERM);
    platform::Headless_AdvanceClock(kPastTheGrace);
}

}  // namespace

// A mask image whose file is missing: the read did not stop, the file is not
// there. Past the grace it is still reported as missing, as a missing
// graphic of the graphic cache is (that check comes before the stop's).
TEST_F(ScriptGame, AMissingMaskPastTheGraceIsStillReported) {
    Start({AutoRunCommonEvent({Wait(600)})});
    Frames(1);
    signalAndLetTheGraceRunOut();
    DrawMaskImage(0, 0, 0, 0, "Mask/none.tga");
    EXPECT_NE(ErrorLog().find("Mask/none.tga"), std::string::npos) << ErrorLog();
}

// A graphic whose bytes are no image (not a movie; its read never stops):
// past the grace its failure is still reported. (Only one load per
// case: the first report of a signalled frame ends it.)
TEST_F(ScriptGame, ADamagedGraphicPastTheGraceIsStillReported) {
    folder.Write("Data/damaged.png", std::string(64, 'x'));
    Start({AutoRunCommonEvent({Wait(600)})});
    Frames(1);
    signalAndLetTheGraceRunOut();
    EXPECT_EQ(LoadDividedGraphic(1, 1, nullptr, false, "damaged.png"), -1);
    EXPECT_NE(ErrorLog().find("damaged.png"), std::string::npos) << ErrorLog();
}

// A missing graphic past the grace is reported: its check comes before the stop's.
TEST_F(ScriptGame, AMissingGraphicPastTheGraceIsReported) {
    Start({AutoRunCommonEvent({Wait(600)})});
    Frames(1);
    signalAndLetTheGraceRunOut();
    EXPECT_EQ(LoadDividedGraphic(1, 1, nullptr, false, "none.png"), -1);
    // The English words of this report do not name the file.
    EXPECT_NE(ErrorLog().find("File read error"), std::string::npos) << ErrorLog();
}

// Slot 1 holds a string of 9 MB (its file is read in parts) and variable 2
// = 5. An ordinary run reads the value; past the grace the load stops, reads
// 0, renames nothing and reports nothing; a value written then is dropped
// and the file keeps 5.
TEST_F(ScriptGame, ASlotLoadStopsOnlyPastTheGrace) {
    folder.Write("big.txt", RandomLetters(9 << 20, 7));
    Start({AutoRunCommonEvent(
        {StringOp(StrVar(3), 5, "big.txt"), SetVar(Var(2), 5), Line(220, {0, 1}), Wait(600)})});
    Frames(2);
    ASSERT_GT(std::filesystem::file_size(std::filesystem::path(folder.Path()) / "Save/SaveData01.sav"),
              static_cast<uintmax_t>(4 << 20));
    harness.reset();
    Start({AutoRunCommonEvent({Wait(600)})});
    Frames(1);
    EXPECT_EQ(ReadSlotVariable(kPrefix, 1, Var(2)), 5);
    SaveCache.Clear();
    signalAndLetTheGraceRunOut();
    EXPECT_EQ(ReadSlotVariable(kPrefix, 1, Var(2)), 0);
    WriteSlotVariable(kPrefix, 1, Var(2), 9);
    FlushPendingSaveWrites();
    EXPECT_TRUE(ErrorLog().empty()) << ErrorLog();
    EXPECT_FALSE(folder.Exists("Save/SaveData01.sav.broken"));
    harness.reset();
    Start({AutoRunCommonEvent({Wait(600)})});
    Frames(1);
    EXPECT_EQ(ReadSlotVariable(kPrefix, 1, Var(2)), 5);
}

// A slot value written before the signal into a slot whose file is larger
// than one part of a write: the flush past the grace writes it whole.
TEST_F(ScriptGame, AFlushPastTheGraceWritesABigSlotWhole) {
    folder.Write("big.txt", RandomLetters(9 << 20, 8));
    Start({AutoRunCommonEvent(
        {StringOp(StrVar(3), 5, "big.txt"), SetVar(Var(2), 5), Line(220, {0, 1}), Wait(600)})});
    Frames(2);
    ASSERT_GT(std::filesystem::file_size(std::filesystem::path(folder.Path()) / "Save/SaveData01.sav"),
              static_cast<uintmax_t>(4 << 20));
    WriteSlotVariable(kPrefix, 1, Var(2), 7);
    signalAndLetTheGraceRunOut();
    FlushPendingSaveWrites();
    harness.reset();
    Start({AutoRunCommonEvent({Wait(600)})});
    Frames(1);
    EXPECT_EQ(ReadSlotVariable(kPrefix, 1, Var(2)), 7);
}

// A save whose write stops past the grace leaves its slot pending: the
// snapshot it took of the live game is written whole by the next flush, the
// end's, over the slot value written before it, as the save would have.
// (Commands flush before they save, so only a direct call meets this.)
TEST_F(ScriptGame, AStoppedSaveLeavesItsPendingFlag) {
    Start({AutoRunCommonEvent({SetVar(Var(2), 5), Line(220, {0, 1}), Wait(600)})});
    Frames(2);
    WriteSlotVariable(kPrefix, 1, Var(2), 7);
    SetV(2, 3);
    signalAndLetTheGraceRunOut();
    SaveGame(kPrefix, 1);
    const std::string name = GameFolder + "Save/SaveData01.sav";
    EXPECT_EQ(SaveCache.PendingWrites[name], 1);
    FlushPendingSaveWrites();
    harness.reset();
    Start({AutoRunCommonEvent({Wait(600)})});
    Frames(1);
    EXPECT_EQ(ReadSlotVariable(kPrefix, 1, Var(2)), 3);
}
