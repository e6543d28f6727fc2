// Writes map files (".mps"), plain or with an LZ4-packed body.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/map_data.h"
#include "support/byte_writer.h"

struct MapFileOptions {
    DataFileOptions file;      // UTF-8 or code page, key bytes, scrambled or plain
    uint8_t version = 0x67;    // 0x65, 0x66 or 0x67
    bool lz4 = false;          // format 101: the body packed as one LZ4 block
    int32_t plainFormat = 0;   // the format value of a plain body (anything but 101)
    bool emptyLayers = false;  // -1 in place of the layers
    std::string codePageLocale = "jpn_jpn.932";
};

// The map's header size and its events are written as they are; counts come
// from the lists (the header's eventCount and each pageCount and
// commandCount are not consulted). Cells missing from the layers are empty.
std::vector<uint8_t> MakeMapFile(const MapData& map, const MapFileOptions& options = {});
void WriteMapEvent(ByteWriter& w, const MapEvent& event);
void WriteEventPage(ByteWriter& w, const EventPage& page);
