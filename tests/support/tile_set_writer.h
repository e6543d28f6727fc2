// Writes "TileSetData.dat" at any of its format levels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/tile_set.h"
#include "support/byte_writer.h"

struct TileSetFileOptions {
    DataFileOptions file;  // UTF-8 or code page, key bytes, scrambled or plain
    // 0xCF level 1, 0xD0 level 2, 0xD1 level 3, 0xD2 and 0xD3 level 4.
    uint8_t version = 0xD3;
    uint8_t endByte = 0xCF;
    uint8_t separator = 0xFF;
    std::string codePageLocale = "jpn_jpn.932";
};

// The level of a version byte (0 for one the loader refuses).
int TileSetLevel(uint8_t version);
// Each record's tags and flags are written as they are, so a record meant for
// an older level holds that level's layout (8 or 16 automatic-tile slots).
// Flag words are bytes at level 1; image names past the level are left out.
std::vector<uint8_t> MakeTileSetFile(const TileSetList& sets, const TileSetFileOptions& options = {});
void WriteTileSet(ByteWriter& w, const TileSet& set, int level, uint8_t separator = 0xFF);
