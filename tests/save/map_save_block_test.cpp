/*
 * Checks the map section of a save through ReadMapSave and WriteMapSave. Sections built by
 * WriteOldMap for several old versions are read, and each field is checked against what that
 * version stored. A current section is read back and rewritten to the same bytes, and every
 * truncation and oversized count must fail with OverRead set. All reads share the global
 * SaveBuffer cursor and SaveVersion, so each test sets both before it reads.
 */
#include "map/map_save_block.h"

#include <gtest/gtest.h>

#include "base/engine_state.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "base/save_buffer.h"
#include "data/tile_set.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/game_runtime_state.h"
#include "support/old_save_writer.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"
#include "variables/save_test_helpers.h"

namespace {

// One shared cursor serves every write and read here, so each read starts with its own BeginRead.
SaveBufferRecord& B = SaveBuffer;

// A map section of the given version with 40 flag words (flag i = i + 1)
// and two events.
std::vector<uint8_t> oldMap(uint16_t version) {
    std::vector<uint8_t> bytes = WriteSaveSection([version] { WriteOldMap(version, OldMapSection{}); });
    // SaveVersion is set only after the bytes are written, so the read that follows parses them
    // with that version's layout.
    SaveVersion = version;
    return bytes;
}

bool readMap(Game_Map& map, const std::vector<uint8_t>& bytes) {
    B.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    const bool ok = ReadMapSave(map, false);
    // The read must use up exactly the section: a field skipped or read twice for some version
    // shows here even when the read returns true.
    EXPECT_EQ(B.Position, static_cast<int32_t>(bytes.size()));
    return ok;
}

TEST(MapSaveBlock, OldVersionsReadTheirOwnLayout) {
    // The versions sit on both sides of the layout changes checked below: 105 (cells), 114 (zoom),
    // 115 (autotiles and tile flags), 133 (fade), 138 (flags and overlays) and 140 (base pattern).
    for (uint16_t version : {99, 110, 120, 137, 146}) {
        SCOPED_TRACE(version);
        Game_Map map;
        ASSERT_TRUE(readMap(map, oldMap(version)));
        EXPECT_EQ(map.MapId, 4);
        EXPECT_EQ(map.ScrollY, 12);
        EXPECT_EQ(map.AutotileImages[6], "auto7");
        EXPECT_EQ(map.AutotileImages[14], version >= 115 ? "auto15" : "");
        if (version < 115) {
            EXPECT_EQ(map.TileFlags, LoadedTileSets[0].tileFlags);  // old saves kept no changed tile set
        } else if (version < 138) {
            // From 115 to 137 the 40 saved flags come out as 56: values 1..16 at 0..15, zeros at
            // 16..31, then flag 17 onward from index 32, giving 40 + 16 = 56.
            ASSERT_EQ(map.TileFlags.size(), 56u);
            EXPECT_EQ(map.TileFlags[15], 16);
            EXPECT_EQ(map.TileFlags[16], 0);
            EXPECT_EQ(map.TileFlags[31], 0);
            EXPECT_EQ(map.TileFlags[32], 17);
        } else {
            ASSERT_EQ(map.TileFlags.size(), 40u);
            EXPECT_EQ(map.TileFlags[16], 17);
        }
        if (version >= 105) {
            EXPECT_EQ(map.CellAt(2, 1, 0), 21);
        }
        ASSERT_EQ(map.Events.size(), 2u);
        EXPECT_EQ(map.Events[1].x, 7);
        // The drawn position is derived from the tile position: x 7 gives 7 * TileSize * 2.
        EXPECT_EQ(map.Events[1].drawnX, 7 * TileSize * 2);
        EXPECT_EQ(map.Events[1].extraValues, std::vector<int32_t>{99});
        EXPECT_EQ(map.Events[1].fadeFrames, version >= 133 ? 20 : 0);
        EXPECT_EQ(map.Events[1].overlayFiles.empty(), version < 138);
        // Before 140 the base pattern keeps a fresh Game_Character's value.
        EXPECT_EQ(map.Events[1].basePattern, version >= 140 ? 3 : Game_Character().basePattern);
        EXPECT_EQ(map.spareValues, std::vector<int32_t>{-5});
        EXPECT_EQ(map.zoom.duration, version >= 114 ? 100 : 0);
    }
}

TEST(MapSaveBlock, CharacterOfVersion138MovesByItsPixelOffsets) {
    // Each pair is a version and the drawn x the read player must end with: 0 below 138, 12 from
    // 138 on.
    for (auto [version, drawn] : {std::pair{137, 0}, {138, 12}}) {
        SaveBuffer.BeginWrite(nullptr);
        std::vector<uint8_t> bytes =
            WriteSaveSection([version = version] { WriteOldPlayer(static_cast<uint16_t>(version), 3); });
        SaveVersion = static_cast<uint16_t>(version);
        B.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        Game_Player player;
        ASSERT_TRUE(ReadPlayerSave(player)) << version;
        EXPECT_EQ(player.drawnX, drawn) << version;
        EXPECT_EQ(player.followers.size(), 5u);
    }
}

TEST(MapSaveBlock, RoundTripAndShortBlocks) {
    Game_Map map;
    map.MapId = 3;
    map.Map.header.width = 3;
    map.Map.header.height = 2;
    // Three layers of 3 columns by 2 rows, matching the header, every cell 7.
    map.Map.layers.assign(3, std::vector<std::vector<int32_t>>(3, std::vector<int32_t>(2, 7)));
    map.TileFlags = {1, 2, 3};
    map.Events.resize(4);
    map.Events[2].x = 9;
    map.Events[3].overlayFiles = {"a.png", "", "c.png"};
    map.spareValues = {8};
    SaveVersion = kSaveVersionWritten;
    const std::vector<uint8_t> bytes = WriteSaveSection([&] { WriteMapSave(map); });
    Game_Map back;
    ASSERT_TRUE(readMap(back, bytes));
    // Rewriting what was read must give the same bytes, so every written field is also read back.
    EXPECT_EQ(WriteSaveSection([&] { WriteMapSave(back); }), bytes);
    // Every third prefix length from 0 (the empty section) up, and each cut must fail with
    // OverRead set.
    for (size_t cut = 0; cut < bytes.size(); cut += 3) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        B.BeginRead(part.data(), static_cast<int32_t>(part.size()), true);
        Game_Map damaged;
        EXPECT_FALSE(ReadMapSave(damaged, false)) << cut;
        EXPECT_EQ(B.OverRead, 1) << cut;
    }
}

TEST(MapSaveBlock, HugeCountsAreRefusedBeforeAllocating) {
    SaveVersion = kSaveVersionWritten;
    const std::vector<uint8_t> bytes = WriteSaveSection([] {
        // After 1, 0, 0 come two counts of 9000 with nothing behind them, so the read must fail on
        // the counts.
        B.WriteI32(1), B.WriteI32(0), B.WriteI32(0), B.WriteI32(9000), B.WriteI32(9000), B.WriteI32(5);
    });
    Game_Map map;
    B.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    EXPECT_FALSE(ReadMapSave(map, false));
    EXPECT_EQ(B.OverRead, 1);
    // A failed read must not have sized a layer to the 9000 that the section claimed.
    EXPECT_TRUE(map.Map.layers.empty() || map.Map.layers[0].size() < 9000);
}

// A save of a map that has since lost events is read into the running map
// with a warning, which first writes the slot files that scripts changed;
// read into a snapshot it warns of nothing.
TEST(MapSaveBlock, FewerEventsThanSavedAreWarnedOfAfterTheSlotFilesAreWritten) {
    // This is static so that the captureless lambda stored in ErrorPanelLinks.show can push into
    // it. It is cleared in case the test runs more than once.
    static std::vector<bool> warnings;
    warnings.clear();
    // The map read reports that the map has no file; the report's log goes to
    // a game folder of this test's own.
    TempFolder game;
    GameFolder = game.Path();
    // The engine's panel links are kept and put back after the loop so that later tests see them
    // unchanged.
    const ErrorPanelLinksRecord engineLinks = ErrorPanelLinks;
    // The replacement records the flushSaves flag only for the warning whose detail matches the
    // localized text, and returns true so that the read goes on.
    ErrorPanelLinks.show = [](bool flushSaves, std::string, std::string, std::string detail) {
        if (detail ==
            LocalizedText("このままイベントを起動させると、IDズレや強制終了エラーが発生する可能性があります"))
            warnings.push_back(flushSaves);
        return true;
    };
    const std::vector<uint8_t> bytes = oldMap(kSaveVersionWritten);
    // The same bytes are read into the running map (true), then into a snapshot (false); only the
    // first may warn, and it must ask for the slot files to be written.
    for (const bool setUp : {true, false}) {
        Game_Map map;
        B.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        EXPECT_TRUE(ReadMapSave(map, setUp));
        EXPECT_EQ(map.Events.size(), 2u);
    }
    ErrorPanelLinks = engineLinks;
    EXPECT_EQ(warnings, std::vector<bool>{true});
}

}  // namespace
