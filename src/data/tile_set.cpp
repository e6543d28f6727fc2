#include "data/tile_set.h"

#include <climits>
#include <new>
#include <numeric>

#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "base/string_utils.h"
#include "data/data_reader.h"
#include "data/game_basic_data.h"
#include "platform/window/message_box.h"
#include "texts/localized_text.h"

namespace {

// The smallest stored record: nine empty texts, the separator, two counts
// and the byte between them.
constexpr int32_t kMinRecordBytes = 46;

void readImageNames(TileSet& set, int from, int to) {
    for (int i = from; i < to; ++i)
        set.imageNames[static_cast<size_t>(i)] = DataReader::ReadShortText(1024);
}

// Inserts count zero entries at index; a list shorter than the index is
// first filled with zeros up to it, so that the ordinary tiles still begin at
// entry 32.
template <class T>
void insertZeros(std::vector<T>& list, size_t index, size_t count) {
    if (list.size() < index) list.resize(index, 0);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), count, 0);
}

void showLoadFailure() {
    std::string text = LocalizedText("タイルセットデータの読み込みに失敗しました");
    std::string caption = LocalizedText("ファイル読み込みエラー");
    ShowMessageBox(text.c_str(), caption.c_str(), MessageBoxButtons::OkCancel);
}

}  // namespace

TileSet::TileSet() : tileTags(32) {
    std::iota(tileTags.begin(), tileTags.end(), uint8_t{0});
}

bool TileSet::Read() {
    const int32_t level = TileSetFormat;
    name = DataReader::ReadShortText(1024);
    readImageNames(*this, 0, 8);
    if (level < 3) {
        for (int i = 8; i < 16; ++i)
            imageNames[static_cast<size_t>(i)].clear();
    } else {
        readImageNames(*this, 8, 16);
    }
    if (level < 4) {
        for (int i = 16; i < 32; ++i)
            imageNames[static_cast<size_t>(i)].clear();
    } else {
        readImageNames(*this, 16, 32);
    }
    if (DataReader::ReadByte() != 0xFF) {
        std::string text =
            LocalizedText("タイルセットのロードに失敗しました、ファイル破損の可能性があります");
        ShowMessageBox(text.c_str(), "", MessageBoxButtons::Ok);
    }
    int32_t tagCount = DataReader::ReadInt32();
    DataReader::RequireCount(tagCount, 1);
    tileTags.resize(static_cast<size_t>(tagCount));
    DataReader::ReadBytes(tileTags.data(), tagCount);
    DataReader::Skip(1);
    int32_t flagCount = DataReader::ReadInt32();
    if (level == 1) {
        DataReader::RequireCount(flagCount, 1);
        tileFlags.resize(static_cast<size_t>(flagCount));
        for (int32_t& f : tileFlags)
            f = DataReader::ReadByte();
    } else {
        DataReader::RequireCount(flagCount, 4);
        tileFlags.resize(static_cast<size_t>(flagCount));
        DataReader::ReadInt32Array(tileFlags.data(), flagCount);
    }
    // The older layouts had 8 and 16 automatic-tile slots; the current one has 32.
    if (level <= 2) {
        insertZeros(tileTags, 8, 8);
        insertZeros(tileFlags, 8, 8);
        for (int32_t& f : tileFlags)
            if (f & 0x110) f |= 0x200;
    }
    if (level <= 3) {
        insertZeros(tileTags, 16, 16);
        insertZeros(tileFlags, 16, 16);
    }
    return true;
}

int32_t LoadTileSets(TileSetList& list, const std::string& name) {
    const std::string path = DataPath + name;
    if (!DataReader::LoadFile(path)) return 0;
    // A wrong end byte, damage inside the records and a size that no memory
    // holds read alike: the records read so far stay.
    bool otherVersion = false;
    const bool read = TryDataRead([&] {
        DataFileHeaderInfo info = CheckDataFileHeader(DataFileKind::TileSets, path);
        uint8_t version = DataReader::ReadByte();
        if (version < 0xCF || version > 0xD3) {
            otherVersion = true;
            return;
        }
        TileSetFormat = version == 0xCF ? 1 : version == 0xD0 ? 2 : version == 0xD1 ? 3 : 4;
        int32_t count = DataReader::ReadInt32();
        DataReader::RequireCount(count, kMinRecordBytes);
        // A tile set in memory is far larger than its smallest stored form,
        // so the list grows as records are read.
        if (list.size() > static_cast<size_t>(count)) list.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            if (list.size() == static_cast<size_t>(i)) list.emplace_back();
            list[static_cast<size_t>(i)].Read();
        }
        if (DataReader::ReadByte() != 0xCF) DataReader::Damaged();
        FinishDataFileCheck(info, path);
    });
    DataReader::Release();
    if (otherVersion) return 0;
    if (!read) {
        showLoadFailure();
        return 0;
    }
    return 1;
}

int32_t ConvertChipNumber(int32_t chip) {
    if (chip >= 8 && chip <= 0x7FFFFFFF - 24) return chip + 24;
    if (chip >= 0 && chip < 8) return chip;
    if (chip >= -34 && chip <= -11) return -3 - chip;
    ReportError(true, LocalizedText("チップ番号変換に失敗しました、開発者に連絡してください"),
                FormatText(LocalizedText("変換しようとしたチップ番号 [%d]"), chip), ErrorLocationText());
    return -1;
}

int32_t ConvertTileNumberForVersion(int32_t tile, int32_t direction) {
    if (LoadedBasicData.DataVersion >= 230 && LoadedBasicData.utf8Flag != 0) return tile;
    if (direction == 1) return tile < 16 ? tile : (tile > INT32_MAX - 16 ? INT32_MAX : tile + 16);
    if (direction == -1) {
        if (tile >= 16 && tile <= 31) return -1;
        return tile >= 32 ? tile - 16 : tile;
    }
    return tile;
}
