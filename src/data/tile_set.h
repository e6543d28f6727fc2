// Tile sets: the images a map's tiles are drawn from, and each tile's tag
// number and flag word.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TileSet {
    std::string name;
    std::u16string nameWide;
    std::array<std::string, 32> imageNames;  // 0 the base tiles, 1 to 31 the automatic tiles
    std::array<std::u16string, 32> imageNamesWide;
    // Entries 0 to 31 belong to the automatic-tile slots, the ordinary tiles
    // follow from entry 32.
    std::vector<uint8_t> tileTags;
    std::vector<int32_t> tileFlags = std::vector<int32_t>(32, 0);

    TileSet();
    // Reads a record in place from DataReader by the rules of TileSetFormat.
    // Damaged data throws the loaders' integer exception.
    bool Read();
};

// A list of tile sets; make new ones with one default tile set.
using TileSetList = std::vector<TileSet>;

extern TileSetList LoadedTileSets;
// The format level of the last file read, 1 to 4.
extern int32_t TileSetFormat;

// Reads DataPath + name into the list: 1 on success, 0 on failure.
int32_t LoadTileSets(TileSetList& list, const std::string& name);
// The index into tileTags and tileFlags of a chip number of the tile
// commands; -1, after a report, for a number that names no tile.
int32_t ConvertChipNumber(int32_t chip);
// Tile numbers of the older 16-autotile numbering, used by games that are
// not UTF-8 data of version 230 or later: direction +1 turns such a number
// into the engine's numbering, -1 back (16 to 31 have no older number: -1).
int32_t ConvertTileNumberForVersion(int32_t tile, int32_t direction);
