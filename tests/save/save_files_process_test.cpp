// The built Game, headless, loading save files of every format. A scrambled
// file of the older formats whose sum does not match was altered: like any
// data file that fails its test it is renamed to ".broken" and the game ends
// with exit code 1 after its report. A file of today's format that fails its
// check value is set aside too, and the game goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_file_guard.h"
#include "save/save_slot_file.h"
#include "support/game_process_fixture.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

constexpr auto kLimit = std::chrono::seconds(60);
constexpr char kSlot1[] = "Save/SaveData01.sav";

// The save as an older engine wrote it: the body unpacked at offset 20 and
// scrambled as that format was, with its check value (format 1) and the sum
// byte of the data-file guard, off by sumChange.
std::vector<uint8_t> olderFormat(const std::string& saved, int32_t format, uint8_t sumChange) {
    UnpackedSaveFile unpacked;
    EXPECT_EQ(UnpackSaveFile(std::vector<uint8_t>(saved.begin(), saved.end()), &unpacked), SaveFileOpen::Ok);
    std::vector<uint8_t> out(unpacked.data.size() - 8);
    std::copy(unpacked.data.begin(), unpacked.data.begin() + 20, out.begin());
    std::copy(unpacked.data.begin() + 28, unpacked.data.end(), out.begin() + 20);
    const int32_t end = static_cast<int32_t>(out.size());
    out[8] = static_cast<uint8_t>(format);
    out[0] |= 1;  // a key byte set: the file carries the sum
    const uint8_t sum = static_cast<uint8_t>(DataFileSum(out.data(), 20, end) + sumChange);
    if (format == 1) {
        const uint16_t check = SaveCheckValue(out.data(), 20, end, out[9]);
        out[4] = static_cast<uint8_t>(check >> 8);
        out[7] = static_cast<uint8_t>(check);
        out[3] = sum;
        const uint8_t keys[3] = {out[0], out[1], out[5]};
        DataFileGuard(out.data(), 20, end, 3, keys, 0, nullptr, 2, "");
    } else {
        out[2] = sum;
        const uint8_t keys[3] = {out[0], out[3], out[9]};
        DataFileGuard(out.data(), 20, end, 3, keys, 0, nullptr, 1, "");
    }
    return out;
}

using SaveFilesProcess = GameProcessTest;

}  // namespace

TEST_F(SaveFilesProcess, AnOlderSaveThatFailsItsSumEndsTheGameAndTodaysIsSetAside) {
    // The save: variable 2 is 1 in it, so a game that loaded it ends itself
    // on its first line.
    std::string saved;
    {
        TempFolder folder;
        SmallGameOptions game;
        game.commonEvents = {AutoRunCommonEvent({SetVar(Var(2), 1), Line(220, {0, 1}), EndGame()})};
        WriteSmallGame(folder.Path(), game);
        const pid_t pid = StartGame(folder, executable);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(WaitForExit(pid, kLimit), 0) << folder.Read("stderr.txt");
        saved = folder.Read(kSlot1);
        ASSERT_FALSE(saved.empty());
    }
    enum class Outcome { Loads, Ends, SetAside };
    struct Row {
        const char* what;
        std::vector<uint8_t> file;
        EventCommand read;
        Outcome outcome;
    };
    const EventCommand load = Line(220, {1, 1}, {}, 1);
    const EventCommand valueRead = Line(221, {Var(3), 1, Var(2)}, {}, 1);
    std::vector<uint8_t> checkValue(saved.begin(), saved.end());
    checkValue[4] ^= 0x40;
    const Row rows[] = {
        {"format 0 whose sum holds", olderFormat(saved, 0, 0), load, Outcome::Loads},
        {"format 1 whose sum holds", olderFormat(saved, 1, 0), load, Outcome::Loads},
        {"format 0 altered, loaded", olderFormat(saved, 0, 1), load, Outcome::Ends},
        {"format 1 altered, loaded", olderFormat(saved, 1, 1), load, Outcome::Ends},
        {"format 1 altered, a value read", olderFormat(saved, 1, 1), valueRead, Outcome::Ends},
        {"format 2 whose check value fails", checkValue, load, Outcome::SetAside},
    };
    for (const Row& c : rows) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        SmallGameOptions game;
        game.commonEvents = {AutoRunCommonEvent({
            Branch({{Var(2), 1, 2}}),
            Case(1),  // the loaded game
            At(1, StringOp(StrVar(1), 0, "loaded")),
            At(1, StringOp(StrVar(1), 6, "loaded.txt")),
            At(1, EndGame()),
            ElseCase(),
            c.read,
            At(1, StringOp(StrVar(1), 0, "on")),
            At(1, StringOp(StrVar(1), 6, "went-on.txt")),
            At(1, EndGame()),
            BranchEnd(),
        })};
        WriteSmallGame(folder.Path(), game);
        folder.Write(kSlot1, c.file);
        const pid_t pid = StartGame(folder, executable);
        ASSERT_GT(pid, 0);
        const int exitCode = WaitForExit(pid, kLimit);
        EXPECT_EQ(exitCode, c.outcome == Outcome::Ends ? 1 : 0) << folder.Read("stderr.txt");
        EXPECT_EQ(folder.Exists("loaded.txt"), c.outcome == Outcome::Loads);
        EXPECT_EQ(folder.Exists("went-on.txt"), c.outcome == Outcome::SetAside);
        EXPECT_EQ(folder.Exists(kSlot1), c.outcome == Outcome::Loads);
        EXPECT_EQ(folder.Exists(std::string(kSlot1) + ".broken"), c.outcome != Outcome::Loads);
        EXPECT_EQ(folder.Read("Game_ErrorLog.txt").find("may be corrupted or missing") != std::string::npos,
                  c.outcome == Outcome::Ends);
    }
}

namespace {

// Every file and folder as a copy from a FAT, exFAT or NTFS stick leaves them
// on a Linux disk: mode 0755, the saves too.
void AsCopiedFromAStick(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::perms all = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_symlink()) continue;
        fs::permissions(entry.path(), all);
    }
}

mode_t PermissionBits(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

// A game copied from a stick saves again, over slot files that have an
// execute bit, by the save command and by a slot value write, and the next
// start reads what was saved. Once the save refused such a file: the game's
// own read-back showed the new values, and the next start read the old slot.
TEST_F(SaveFilesProcess, SlotsCopiedFromAStickAreSavedAgainAndReadByTheNextStart) {
    TempFolder folder;
    const auto run = [&](std::vector<EventCommand> lines) {
        lines.push_back(EndGame());
        SmallGameOptions game;
        game.commonEvents = {AutoRunCommonEvent(lines)};
        WriteSmallGame(folder.Path(), game);
        const pid_t pid = StartGame(folder, executable);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(WaitForExit(pid, kLimit), 0) << folder.Read("stderr.txt");
    };
    constexpr char kSlot2[] = "Save/SaveData02.sav";
    // Run 1: variable 2 is 1 in slots 1 and 2.
    run({SetVar(Var(2), 1), Line(220, {0, 1}), Line(220, {0, 2})});
    ASSERT_TRUE(folder.Exists(kSlot1));
    ASSERT_TRUE(folder.Exists(kSlot2));
    // Run 2, from the stick: slot 1 saved with variable 2 at 2; in slot 2
    // variable 3 set to 2 by a slot value write.
    AsCopiedFromAStick(folder.Path());
    run({SetVar(Var(2), 2), Line(220, {0, 1}), Line(222, {Var(2), 2, Var(3)})});
    // The slots were replaced by files of their own mode without the
    // stick's execute bits.
    for (const char* written : {kSlot1, kSlot2})
        EXPECT_EQ(PermissionBits(folder / written), 0644u) << written;
    // Run 3 reads both slots and writes what it read.
    run({Line(221, {Var(10), 1, Var(2)}), Line(221, {Var(11), 2, Var(3)}), Line(221, {Var(12), 2, Var(2)}),
         StringOp(StrVar(1), 0, "\\v[10] \\v[11] \\v[12]"), StringOp(StrVar(1), 6, "read.txt")});
    EXPECT_EQ(folder.Read("read.txt"), "2 2 1");
    EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt")) << folder.Read("Game_ErrorLog.txt");
}
