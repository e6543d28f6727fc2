/*
 * Serializes MapData into map file bytes. body writes the header, three layers and the events
 * through WriteMapEvent and WriteEventPage; MakeMapFile puts the format and version in front,
 * optionally packs the body as one LZ4 block, and wraps it with MakeDataFile. For a packed file
 * the check byte is recomputed over the unpacked form and written into the finished file.
 */
#include "support/map_writer.h"

#include <lz4.h>

#include "data/data_file_guard.h"
#include "support/event_command_writer.h"

namespace {

// Any index outside the stored layers reads as kEmptyTile, so short or missing layers still yield
// width x height cells per layer.
int32_t cellAt(const MapData& map, size_t layer, size_t x, size_t y) {
    if (layer >= map.layers.size() || x >= map.layers[layer].size() || y >= map.layers[layer][x].size())
        return kEmptyTile;
    return map.layers[layer][x][y];
}

// An empty locale is passed for UTF-8 files. The event count comes from the list, not the header.
std::vector<uint8_t> body(const MapData& map, const MapFileOptions& options) {
    ByteWriter w(options.file.utf8 ? "" : options.codePageLocale);
    const MapHeader& h = map.header;
    w.Text(h.name).Int32(h.tileSetNumber).Int32(h.width).Int32(h.height);
    w.Int32(static_cast<int32_t>(map.events.size()));
    if (options.emptyLayers) {
        w.Int32(-1);
    } else {
        // Layer outermost, then x, then y: a 2 x 1 map writes 3 x 2 = 6 cells.
        for (size_t layer = 0; layer < 3; ++layer)
            for (int32_t x = 0; x < h.width; ++x)
                for (int32_t y = 0; y < h.height; ++y)
                    w.Int32(cellAt(map, layer, static_cast<size_t>(x), static_cast<size_t>(y)));
    }
    for (const MapEvent& e : map.events)
        WriteMapEvent(w, e);
    // A zero byte ends the body.
    w.Byte(0);
    return w.Data();
}

}  // namespace

// The page is framed by zero bytes; the command count comes from the list, and the extra bytes
// follow their own length.
void WriteEventPage(ByteWriter& w, const EventPage& p) {
    w.Byte(0);
    w.Int32(p.graphicTile).Text(p.graphicName);
    w.Byte(p.direction).Byte(p.pattern).Byte(p.opacity).Byte(p.blend);
    w.Byte(p.trigger);
    for (uint8_t f : p.conditionFlags)
        w.Byte(f);
    for (int32_t v : p.conditionLeft)
        w.Int32(v);
    for (int32_t v : p.conditionRight)
        w.Int32(v);
    WriteMoveRoute(w, p.route);
    w.Int32(static_cast<int32_t>(p.commands.size()));
    for (const EventCommand& c : p.commands)
        WriteEventCommand(w, c);
    w.Int32(static_cast<int32_t>(p.extraBytes.size())).Bytes(p.extraBytes);
    w.Byte(0);
}

// Page count and extra bytes come before the pages themselves.
void WriteMapEvent(ByteWriter& w, const MapEvent& e) {
    w.Byte(0).Int32(0);
    w.Int32(e.id).Text(e.name).Int32(e.x).Int32(e.y);
    w.Int32(static_cast<int32_t>(e.pages.size()));
    w.Int32(static_cast<int32_t>(e.extraBytes.size())).Bytes(e.extraBytes);
    for (const EventPage& p : e.pages)
        WriteEventPage(w, p);
    w.Byte(0);
}

// Plain: format, version byte, body. Packed: 101, version byte, unpacked size, packed size, packed
// block.
std::vector<uint8_t> MakeMapFile(const MapData& map, const MapFileOptions& options) {
    std::vector<uint8_t> plain = body(map, options);
    ByteWriter w;
    w.Int32(options.lz4 ? 101 : options.plainFormat).Byte(options.version);
    if (!options.lz4) {
        w.Bytes(plain);
        return MakeDataFile(DataFileKind::Map, w.Data(), options.file);
    }
    // Sized to LZ4's worst case, then trimmed to the size the compressor reports.
    std::vector<uint8_t> packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(plain.size()))));
    int packedSize = LZ4_compress_default(reinterpret_cast<const char*>(plain.data()),
                                          reinterpret_cast<char*>(packed.data()),
                                          static_cast<int>(plain.size()), static_cast<int>(packed.size()));
    packed.resize(static_cast<size_t>(packedSize));
    w.Int32(static_cast<int32_t>(plain.size())).Int32(packedSize);
    // The check covers the unpacked body, as the loader sees it.
    std::vector<uint8_t> checked = w.Data();
    checked.insert(checked.end(), plain.begin(), plain.end());
    uint8_t sum = DataFileSum(checked.data(), 0, static_cast<int32_t>(checked.size()));
    w.Bytes(packed);
    std::vector<uint8_t> file = MakeDataFile(DataFileKind::Map, w.Data(), options.file);
    // Byte 2 is overwritten because MakeDataFile summed the packed bytes; wrongCheck adds 1
    // (wrapping in uint8_t) so the check fails.
    file[2] = static_cast<uint8_t>(options.file.wrongCheck ? sum + 1 : sum);
    return file;
}
