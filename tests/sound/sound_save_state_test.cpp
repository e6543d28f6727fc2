// The bytes a save keeps of the music: a small game plays BGM and BGS by
// number and by name and changes their volumes, then the saved system state
// must hold exactly these bytes, before and after a load restores the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/save_buffer.h"
#include "save/save_game.h"
#include "state/system_state.h"
#include "support/game_harness.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"
#include "variables/save_test_helpers.h"

namespace {

enum { kBgm = 0, kBgs = 1 };
enum { kFixed = 0, kName = 2 };

EventCommand PlayLine(int kind, int source, int fixedNumber, std::vector<int32_t> rest = {},
                      const std::string& name = "") {
    std::vector<int32_t> args = {kind << 4 | fixedNumber << 8 | source << 24};
    args.insert(args.end(), rest.begin(), rest.end());
    return Line(140, args, {name});
}

constexpr int32_t SystemVariable(int32_t index) {
    return 9000000 + index;
}

struct SavedMusic {
    int32_t bgmNumber, bgsNumber;
    int32_t masterBgm, masterBgs, masterSe;
    std::string bgmFile;
    int32_t bgmVolume, bgmTempo, bgmLoopStart;
    std::string bgsFile;
    int32_t bgsVolume, bgsTempo, bgsLoopStart;
};

std::vector<uint8_t> bytesOf(const std::function<void(SaveBufferRecord&)>& write) {
    return WriteSaveSection([&] { write(SaveBuffer); });
}

// The music numbers follow the two spare bytes, the play time and a spare int.
constexpr size_t kNumbersAt = 10;

std::vector<uint8_t> numberBytes(const SavedMusic& m) {
    return bytesOf([&](SaveBufferRecord& b) { b.WriteI32(m.bgmNumber), b.WriteI32(m.bgsNumber); });
}

// The master volumes (after the frame counter) and the music last played.
std::vector<uint8_t> musicBytes(const SavedMusic& m) {
    return bytesOf([&](SaveBufferRecord& b) {
        b.WriteI32(m.masterBgm), b.WriteI32(m.masterBgs), b.WriteI32(m.masterSe);
        b.WriteShortString(m.bgmFile);
        b.WriteI32(m.bgmVolume), b.WriteI32(m.bgmTempo), b.WriteI32(m.bgmLoopStart);
        b.WriteShortString(m.bgsFile);
        b.WriteI32(m.bgsVolume), b.WriteI32(m.bgsTempo), b.WriteI32(m.bgsLoopStart);
    });
}

std::vector<uint8_t> savedSystemState() {
    SaveVersion = kSaveVersionWritten;
    return WriteSaveSection([] { SystemState.Save(); });
}

void expectSaved(const char* when, const SavedMusic& m) {
    SCOPED_TRACE(when);
    const std::vector<uint8_t> block = savedSystemState();
    const std::vector<uint8_t> numbers = numberBytes(m);
    ASSERT_GE(block.size(), kNumbersAt + numbers.size());
    EXPECT_TRUE(std::equal(numbers.begin(), numbers.end(), block.begin() + kNumbersAt));
    const std::vector<uint8_t> music = musicBytes(m);
    EXPECT_NE(std::search(block.begin(), block.end(), music.begin(), music.end()), block.end());
}

TEST(SoundSaveState, TheSavedMusicKeepsItsBytesAcrossALoad) {
    TempFolder folder;
    SmallGameOptions game;
    game.sounds[0] = {{"BGM/a.wav"}, {"BGM/b.wav", 70, 120, 250}};
    game.sounds[1] = {{"BGS/rain.wav"}};
    game.sounds[2] = {{"SE/hit.wav"}};
    game.commonEvents = {AutoRunCommonEvent(
        {SetVar(SystemVariable(100), 80), SetVar(SystemVariable(101), 70), SetVar(SystemVariable(102), 30),
         PlayLine(kBgm, kFixed, 1, {0}),
         // fade, number, start, volume, tempo, loop start
         PlayLine(kBgs, kName, 0, {0, 0, 0, 60, 90, 40}, "BGS/rain.wav"),
         // The same name again changes the playing BGS in place.
         PlayLine(kBgs, kName, 0, {5, 0, 0, 50, 95, 0}, "BGS/rain.wav"), SetVar(SystemVariable(95), 55),
         SetVar(SystemVariable(98), 110), SetVar(Var(0), 1)},
        0)};
    WriteSmallGame(folder.Path(), game);
    const std::vector<uint8_t> steady = MakeWav(std::vector<int16_t>(2 * 4800, 1000), 48000, 2);
    for (const char* file : {"BGM/a.wav", "BGM/b.wav", "BGS/rain.wav", "SE/hit.wav"})
        folder.Write(std::string("Data/") + file, steady);
    GameHarness harness(folder.Path());
    ASSERT_TRUE(harness.Start());
    ASSERT_EQ(harness.RunFrames(3), 3);

    // The BGS by name lies in a spare row: saved as -3. The volume written
    // through the system variable replaces the entry's; the tempo written
    // through one is not kept.
    expectSaved("played", {1, -3, 80, 70, 30, "BGM/b.wav", 55, 120, 250, "BGS/rain.wav", 50, 95, 40});

    SaveGame(kDefaultSavePrefix, 1);
    ASSERT_TRUE(LoadGame(kDefaultSavePrefix, 1, true, false));
    ASSERT_EQ(harness.RunFrames(25), 25);
    // The restore plays the BGM's entry again, with the entry's volume.
    expectSaved("loaded", {1, -3, 80, 70, 30, "BGM/b.wav", 70, 120, 250, "BGS/rain.wav", 50, 95, 40});
}

}  // namespace
