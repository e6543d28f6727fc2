/*
 * Builds old-format save bytes for tests, with each section appended by its writer to the shared
 * SaveBuffer through B. Which fields a section holds depends on `version`, since some exist only
 * from or up to a given version. The order and the version checks of the calls alone set the
 * bytes. OldSaveBody writes the sections between two marker bytes inside WriteSaveSection and
 * returns what it produced.
 */
#include "support/old_save_writer.h"

#include "base/save_buffer.h"
#include "data/move_route.h"
#include "variables/database.h"
#include "variables/save_test_helpers.h"

namespace {

SaveBufferRecord& B = SaveBuffer;

constexpr uint8_t kMarker = 25;

// Variables without map self variables, sets, strings or common rows: the
// same bytes in every version.
void writeEmptyVariables() {
    for (int i = 0; i < 6; ++i)
        B.WriteI32(0);
}

}  // namespace

void WriteOldCharacter(uint16_t version, int32_t id, int32_t x, int32_t pixelX) {
    // Only id and x come from the caller; the other values are the same for every character.
    B.WriteI32(id), B.WriteI32(x), B.WriteI32(3), B.WriteI32(0), B.WriteU8(0), B.WriteI32(-1);
    B.WriteShortString("chara.png");
    for (int16_t v : {255, 0, 4, 1})
        B.WriteI16(v);
    B.WriteU8(0), B.WriteU8(0);
    MoveRoute().Save();
    MoveRoute().Save();
    for (int i = 0; i < 6; ++i)
        B.WriteI16(2);
    B.WriteU8(1), B.WriteU8(0), B.WriteU8(0);
    B.WriteI32(1), B.WriteI32(99);
    // Each later version appends its fields after the earlier ones, so version 138 carries every
    // block from 112 to 138 but not those of 139 or 140.
    if (version >= 112) B.WriteU8(0), B.WriteU8(1);
    if (version >= 115)
        for (int i = 0; i < 4; ++i)
            B.WriteI32(0);
    if (version >= 120) B.WriteI32(2);
    if (version >= 133) B.WriteI32(10), B.WriteI32(20), B.WriteI32(5);
    if (version >= 138) {
        B.WriteU16(1), B.WriteShortString("over.png");
        B.WriteI32(0), B.WriteU8(0), B.WriteI32(pixelX), B.WriteI32(0);
    }
    if (version >= 139) B.WriteI32(1);
    if (version >= 140) B.WriteI32(0x00060003);
}

void WriteOldPlayer(uint16_t version, int32_t pixelX) {
    // The player is a character with id -2 and x 0, followed by its own fields, with one more from
    // version 138.
    WriteOldCharacter(version, -2, 0, pixelX);
    B.WriteI32(0), B.WriteU8(0), B.WriteU8(0), B.WriteI32(0);
    if (version >= 138) B.WriteI32(0);
}

void WriteOldMap(uint16_t version, const OldMapSection& map) {
    B.WriteI32(map.mapId), B.WriteI32(map.scrollX), B.WriteI32(map.scrollY);
    if (version >= 105) {
        B.WriteI32(2), B.WriteI32(1);
        // After a 2 × 1 size come either 3 layers of 2 values (0, 1, 10, 11, 20, 21) or a -1 in
        // their place.
        if (map.storedLayers) {
            for (int layer = 0; layer < 3; ++layer)
                for (int x = 0; x < 2; ++x)
                    B.WriteI32(layer * 10 + x);
        } else {
            B.WriteI32(-1);
        }
    }
    B.WriteLongString("base.png");
    // Version 114 writes auto1 to auto7, version 137 up to auto15, and 138 on up to auto31.
    const int names = version < 115 ? 7 : (version < 138 ? 15 : 31);
    for (int i = 0; i < names; ++i)
        B.WriteLongString("auto" + std::to_string(i + 1));
    B.WriteI32(map.flagWords);
    for (int i = 0; i < map.flagWords; ++i)
        version <= 99 ? B.WriteU8(static_cast<uint8_t>(i + 1)) : B.WriteI32(i + 1);
    B.WriteI32(map.events);
    for (int k = 0; k < map.events; ++k)
        WriteOldCharacter(version, k + 1, k + 6, 0);
    if (version >= 114)
        for (int i = 0; i < 11; ++i)
            B.WriteI32(100);
    B.WriteI32(1), B.WriteI32(-5);
}

void WriteOldSystemState(uint16_t version, const OldSystemState& state) {
    B.WriteU8(0), B.WriteU8(0), B.WriteI32(99), B.WriteI32(0), B.WriteI32(-1), B.WriteI32(-1);
    B.WriteF32(1.0f), B.WriteI32(0);
    // Nine values are written: the second is 33 and the others are -1.
    for (int i = 0; i < 9; ++i)
        B.WriteI32(i == 1 ? 33 : -1);
    for (int i = 0; i < 16; ++i)
        B.WriteI16(0);
    B.WriteI32(0), B.WriteI32(state.parallaxNumber), B.WriteI32(0), B.WriteI32(0),
        B.WriteI32(state.fogNumber);
    for (int i = 0; i < 4; ++i)
        B.WriteI32(0);
    B.WriteU8(0), B.WriteI16(0), B.WriteI32(16), B.WriteI32(5);
    for (int i = 0; i < 4; ++i)
        B.WriteI16(0);
    B.WriteI32(120), B.WriteI32(0), B.WriteI32(1), B.WriteU8(1);
    // This field exists only up to version 96 and the pair below only from 98, so version 97 has
    // neither.
    if (version <= 96) B.WriteI32(12345);
    B.WriteI32(state.scrollLock);
    if (version >= 98) B.WriteI32(0), B.WriteI32(0);
    if (version >= 100) {
        B.WriteI32(-1), B.WriteI32(20), B.WriteU8(0);
        B.WriteI32(2), B.WriteLongString("p0"), B.WriteLongString("p1");
        B.WriteI32(0);
        B.WriteI32(0), B.WriteI32(state.parallaxFollow);
        for (int i = 0; i < 3; ++i)
            B.WriteI32(0);
    }
    if (version >= 101)
        for (int i = 0; i < 6; ++i)
            B.WriteI32(0);
    if (version >= 102) B.WriteI16(2);
    if (version >= 103) B.WriteShortString(""), B.WriteShortString("");
    if (version >= 104) B.WriteI32(0);
    if (version >= 106) B.WriteI32(50), B.WriteI32(50), B.WriteI32(50);
    if (version >= 108)
        for (int k = 0; k < 2; ++k)
            B.WriteShortString(""), B.WriteI32(0), B.WriteI32(0), B.WriteI32(0);
    if (version >= 109) B.WriteShortString(state.parallaxFileName), B.WriteShortString(""), B.WriteU8(1);
    if (version >= 110) B.WriteU8(1);
    if (version >= 119) B.WriteShortString(""), B.WriteShortString(""), B.WriteShortString("");
    // Single i32 fields are added at versions 121, 122 and 124.
    for (int from : {121, 122, 124})
        if (version >= from) B.WriteI32(0);
}

std::vector<uint8_t> OldSaveBody(uint16_t version, const std::string& title, const OldSystemState& state) {
    return WriteSaveSection([&] {
        B.WriteU8(kMarker);
        B.WriteShortString(title);
        B.WriteU16(version);
        // With no stored layers and no events, the map writes -1 for its layers (from version 105)
        // and a zero event count.
        OldMapSection map;
        map.mapId = 0;
        map.storedLayers = false;
        map.events = 0;
        WriteOldMap(version, map);
        WriteOldSystemState(version, state);
        writeEmptyVariables();
        WriteOldPlayer(version, 0);
        B.WriteI16(0);
        // The variable data comes from the database's own saver, so the body depends on the state
        // of VariableDb when this is called.
        VariableDb.SaveData();
        B.WriteU8(0);
        B.WriteU8(kMarker);
    });
}
