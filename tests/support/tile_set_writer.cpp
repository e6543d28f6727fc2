/*
 * Builds TileSetData file bytes: a version byte, the set count, each set laid out at the level the
 * version byte gives, and an end byte; MakeDataFile then wraps that body according to the file
 * options. A version byte the loader refuses is still written, with its sets in the level 4
 * layout.
 */
#include "support/tile_set_writer.h"

int TileSetLevel(uint8_t version) {
    switch (version) {
        case 0xCF:
            return 1;
        case 0xD0:
            return 2;
        case 0xD1:
            return 3;
        case 0xD2:
        case 0xD3:
            return 4;
        default:
            return 0;
    }
}

void WriteTileSet(ByteWriter& w, const TileSet& set, int level, uint8_t separator) {
    w.Text(set.name);
    // Image name slots per record: 32 at level 4, 16 at level 3, 8 at levels 1 and 2.
    const int names = level >= 4 ? 32 : level == 3 ? 16 : 8;
    for (int i = 0; i < names; ++i)
        w.Text(set.imageNames[static_cast<size_t>(i)]);
    w.Byte(separator);
    w.Int32(static_cast<int32_t>(set.tileTags.size())).Bytes(set.tileTags);
    w.Byte(0);
    w.Int32(static_cast<int32_t>(set.tileFlags.size()));
    for (int32_t f : set.tileFlags) {
        // At level 1 each flag is narrowed to one byte; at higher levels it takes four.
        if (level == 1) {
            w.Byte(f);
        } else {
            w.Int32(f);
        }
    }
}

std::vector<uint8_t> MakeTileSetFile(const TileSetList& sets, const TileSetFileOptions& options) {
    ByteWriter w(options.file.utf8 ? "" : options.codePageLocale);
    const int level = TileSetLevel(options.version);
    w.Byte(options.version);
    w.Int32(static_cast<int32_t>(sets.size()));
    for (const TileSet& set : sets)
        WriteTileSet(w, set, level == 0 ? 4 : level, options.separator);
    w.Byte(options.endByte);
    return MakeDataFile(DataFileKind::TileSets, w.Data(), options.file);
}
