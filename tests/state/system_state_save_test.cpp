/*
 * Tests that SystemStateRecord saves and loads through SaveBuffer. saveBlock always writes at the
 * current save version and then sets the global SaveVersion that the next Load reads by, so every
 * load must come after the saveBlock or oldBlock that made its bytes. loadBlock points SaveBuffer
 * at the bytes and returns what Load gives. The cases cover a byte-exact round trip, fields the
 * load ignores, the -3 that stands for some sound numbers, blocks from old versions, the stored
 * language, and blocks cut short.
 */
#include <gtest/gtest.h>

#include "base/save_buffer.h"
#include "base/token_conversion.h"
#include "state/system_state.h"
#include "support/old_save_writer.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/save_test_helpers.h"

namespace {

// Moves fields of each kind off their defaults (negative tone, multi-byte text, lists with an
// empty inner list, single array entries), so a lost or reordered field changes the resaved bytes.
SystemStateRecord changedState() {
    SystemStateRecord s;
    s.SpareByte1 = 3;
    s.PlayTimeSeconds = 4321;
    s.MessageWindowX = 17;
    s.ToneCurrent[1] = -40;
    s.ToneFramesLeft = 9;
    s.FlashColor[2] = 200;
    s.ScrollLock = 1;
    s.StoredPartyImages = {"a.png", "b.png"};
    s.FollowerShadowNumbers = {1, 2, 3, 4, 5};
    s.DecidePad = 77;
    s.SystemString27 = "日本語";
    s.BgsFileName = "rain.ogg";
    s.ParallaxFileName = "sky.png";
    s.SpareString3 = "three";
    s.InstantMoveRoutes = 1;
    s.CameraOffsetY = -12;
    s.ScreenFilterOn = 1;
    s.ScreenFilterStages[1].hsbStart[2] = 55;
    s.ScreenFilterStages[0].blurTotal = 8;
    s.MapMaskSetting = 1;
    s.Language = -1;
    s.RequestedFaces[4] = "Meiryo";
    s.KeyEnable[200] = 0;
    s.ButtonEnable[13] = 0;
    s.MouseEnable2 = 0;
    s.StoredPartyImageLists = {{"x"}, {}, {"y", "z"}};
    return s;
}

// The default version makes the following load read the block as the version that wrote it.
std::vector<uint8_t> saveBlock(const SystemStateRecord& s, uint16_t version = kSaveVersionWritten) {
    SaveVersion = kSaveVersionWritten;
    std::vector<uint8_t> bytes = WriteSaveSection([&] { s.Save(); });
    SaveVersion = version;
    return bytes;
}

bool loadBlock(SystemStateRecord& into, const std::vector<uint8_t>& bytes) {
    SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    return into.Load();
}

TEST(SystemStateSave, RoundTripKeepsEveryField) {
    const SystemStateRecord saved = changedState();
    const std::vector<uint8_t> bytes = saveBlock(saved);
    SystemStateRecord loaded;
    ASSERT_TRUE(loadBlock(loaded, bytes));
    // Load must consume the block exactly, and saving the loaded record again must give the same
    // bytes, so every saved field survives.
    EXPECT_EQ(SaveBuffer.Position, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(saveBlock(loaded), bytes);
    EXPECT_EQ(loaded.SystemString27, "日本語");
    EXPECT_EQ(loaded.ScreenFilterStages[1].hsbStart[2], 55);
    EXPECT_EQ(loaded.KeyEnable[200], 0);
}

TEST(SystemStateSave, StoredDrawRatioAndFrameSkipAreDropped) {
    SystemStateRecord saved;
    saved.DrawRatio = 0.25f;
    saved.FrameSkipSetting = 2;
    SystemStateRecord loaded;
    loaded.DrawRatio = 0.5f;
    loaded.FrameSkipSetting = 1;
    ASSERT_TRUE(loadBlock(loaded, saveBlock(saved)));
    EXPECT_EQ(loaded.DrawRatio, 0.5f);
    EXPECT_EQ(loaded.FrameSkipSetting, 1);
}

TEST(SystemStateSave, SoundsPlayedByFileNameAreSavedAsMinusThree) {
    SystemDb.SetTypeCount(3);
    SystemDb.SetDataCount(1, 15);
    SystemDb.SetDataCount(2, 12);
    struct Case {
        int32_t bgm, bgs, savedBgm, savedBgs;
    } cases[] = {{4, 1, 4, 1}, {5, 2, -3, -3}, {-1, 14, -1, -3}};
    for (const Case& c : cases) {
        SystemStateRecord s;
        s.BgmNumber = c.bgm;
        s.BgsNumber = c.bgs;
        SystemStateRecord loaded;
        ASSERT_TRUE(loadBlock(loaded, saveBlock(s)));
        EXPECT_EQ(loaded.BgmNumber, c.savedBgm) << c.bgm;
        EXPECT_EQ(loaded.BgsNumber, c.savedBgs) << c.bgs;
    }
}

// An old block: the items every version has, then those of the version up
// to version 124.
std::vector<uint8_t> oldBlock(uint16_t version, int32_t scrollLock) {
    // Writes with the old-format writer and then sets SaveVersion, so Load reads the bytes as that
    // version.
    OldSystemState state;
    state.scrollLock = scrollLock;
    std::vector<uint8_t> bytes = WriteSaveSection([&] { WriteOldSystemState(version, state); });
    SaveVersion = version;
    return bytes;
}

TEST(SystemStateSave, OldVersionsReadTheirOwnItems) {
    for (uint16_t version : {96, 97, 99, 105, 124}) {
        const std::vector<uint8_t> bytes = oldBlock(version, 7);
        SystemStateRecord loaded;
        // Values set before the load show what an old block leaves alone: RubyFontSize stays 77,
        // and before version 100 all four party images are kept; from 100 only the first two are
        // replaced.
        loaded.RubyFontSize = 77;
        loaded.StoredPartyImages = {"k0", "k1", "k2", "k3"};
        ASSERT_TRUE(loadBlock(loaded, bytes)) << version;
        EXPECT_EQ(SaveBuffer.Position, static_cast<int32_t>(bytes.size())) << version;
        EXPECT_EQ(loaded.ScrollLock, 7) << version;
        EXPECT_EQ(loaded.MessageWindowX, 33) << version;
        EXPECT_EQ(loaded.RubyFontSize, 77) << version;
        const std::vector<std::string> party = version >= 100
                                                   ? std::vector<std::string>{"p0", "p1", "k2", "k3"}
                                                   : std::vector<std::string>{"k0", "k1", "k2", "k3"};
        EXPECT_EQ(loaded.StoredPartyImages, party) << version;
        if (version >= 109) {
            // From version 109 the parallax name read back equals what UpgradeTextTokens makes of
            // the writer's text.
            EXPECT_EQ(loaded.ParallaxFileName, UpgradeTextTokens("\x01"
                                                                 "c"))
                << version;
        }
    }
}

// The stored language reaches the messages only when a save is applied.
TEST(SystemStateSave, LanguageChoiceIsReadWithoutSwitchingTheMessages) {
    // Stored values 5, 0 and -1 are read into the record, while the global LanguageIndex keeps its
    // value from before the load.
    for (auto [stored, before] : {std::tuple{5, 0}, {0, 1}, {-1, 1}}) {
        SystemStateRecord s;
        s.Language = stored;
        LanguageIndex = before;
        SystemStateRecord loaded;
        ASSERT_TRUE(loadBlock(loaded, saveBlock(s)));
        EXPECT_EQ(loaded.Language, stored);
        EXPECT_EQ(LanguageIndex, before) << stored;
    }
}

TEST(SystemStateSave, ShortBlockStopsAtTheFirstMissingField) {
    const std::vector<uint8_t> bytes = saveBlock(changedState());
    // Cuts at 0, 5, half and one byte short; each load fails and sets OverRead to 1, so even one
    // missing byte is caught.
    for (size_t cut : {size_t{0}, size_t{5}, bytes.size() / 2, bytes.size() - 1}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        SystemStateRecord loaded;
        EXPECT_FALSE(loadBlock(loaded, part)) << cut;
        EXPECT_EQ(SaveBuffer.OverRead, 1) << cut;
    }
}

}  // namespace
