// One map: its header, three tile layers and the events placed on it, read
// from a map file (".mps").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/map_event.h"

// The tile value of an empty cell.
constexpr int32_t kEmptyTile = 100000;

struct MapHeader {
    std::string name;  // the text of "なし" until a map is read
    std::u16string nameWide;
    int32_t tileSetNumber = 0;  // index into LoadedTileSets
    int32_t width = 20;         // in tiles
    int32_t height = 15;
    int32_t eventCount = 0;

    MapHeader();
};

struct MapData {
    MapHeader header;
    // Layer, then x (column), then y.
    std::vector<std::vector<std::vector<int32_t>>> layers;
    // Sorted by ascending id after a load; equal IDs keep their file order.
    std::vector<MapEvent> events;

    MapData();

    // Reads DataPath + name; false after the loader's message box (shown
    // only with showMessages) when the file is missing, of another version
    // or damaged.
    bool Load(const std::string& name, bool showMessages = true);
    // Sizes the three layers to the header's size, every cell empty.
    void SizeLayers();
    // The index of the first event with this ID, or -1.
    int32_t FindEventIndex(int32_t eventId) const;
};
