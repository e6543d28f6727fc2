#include "data/map_data.h"

#include <lz4.h>

#include <algorithm>
#include <new>

#include "base/error_report.h"
#include "base/paths.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "data/data_reader.h"
#include "platform/window/message_box.h"
#include "texts/localized_text.h"

namespace {

constexpr int32_t kLz4Format = 101;
// Offset of the packed bytes in an LZ4 map, and of the body they stand for.
constexpr int32_t kPackedBodyStart = 33;
// LZ4 cannot expand a block by more than this factor; a larger raw size is
// damage, not a reason to allocate.
constexpr int64_t kLz4MaxRatio = 255;

// The smallest stored event: marker bytes, ID, empty name, position, counts.
constexpr int32_t kMinEventBytes = 30;

void unpackBody() {
    int32_t rawSize = DataReader::ReadInt32();
    int32_t packedSize = DataReader::ReadInt32();
    if (rawSize < 0 || packedSize < 0 || packedSize > DataReader::Remaining()) DataReader::Damaged();
    if (rawSize > int64_t{packedSize} * kLz4MaxRatio + 64 || rawSize > 0x7FFFFFFF - kPackedBodyStart)
        DataReader::Damaged();
    std::vector<uint8_t> unpacked(static_cast<size_t>(kPackedBodyStart) + static_cast<size_t>(rawSize));
    std::copy_n(DataReader::buffer.begin(), kPackedBodyStart, unpacked.begin());
    int got =
        LZ4_decompress_safe(reinterpret_cast<const char*>(DataReader::buffer.data() + kPackedBodyStart),
                            reinterpret_cast<char*>(unpacked.data() + kPackedBodyStart), packedSize, rawSize);
    if (got < 0) DataReader::Damaged();
    unpacked.resize(static_cast<size_t>(kPackedBodyStart) + static_cast<size_t>(got));
    DataReader::buffer = std::move(unpacked);
    DataReader::position = kPackedBodyStart;
}

void readLayers(MapData& map) {
    const int32_t width = map.header.width;
    const int32_t height = map.header.height;
    if (width < 0 || height < 0 || width > kMaxMapSide || height > kMaxMapSide) DataReader::Damaged();
    const int64_t cells = int64_t{width} * height;
    // Empty layers are marked by -1 in place of the first tile value. Stored
    // layers are bounded by the bytes left too; empty ones by a ceiling alone.
    bool empty = DataReader::ReadInt32() == -1;
    if (!empty) DataReader::position -= 4;
    if (empty ? cells > kMaxEmptyMapCells : cells * 3 > DataReader::Remaining() / 4) DataReader::Damaged();
    map.SizeLayers();
    if (empty) return;
    for (auto& layer : map.layers)
        for (auto& column : layer)
            DataReader::ReadInt32Array(column.data(), height);
}

void readBody(MapData& map) {
    MapHeader& h = map.header;
    h.name = DataReader::ReadShortText(512);
    h.tileSetNumber = DataReader::ReadInt32();
    h.width = DataReader::ReadInt32();
    h.height = DataReader::ReadInt32();
    h.eventCount = DataReader::ReadInt32();
    readLayers(map);
    if (h.eventCount > 0) DataReader::RequireCount(h.eventCount, kMinEventBytes);
    for (int32_t i = 0; i < h.eventCount; ++i) {
        map.events.emplace_back();
        map.events.back().Read();
    }
    // Each event moves toward the front past larger IDs: a stable sort.
    std::stable_sort(map.events.begin(), map.events.end(),
                     [](const MapEvent& a, const MapEvent& b) { return a.id < b.id; });
    DataReader::Skip(1);
}

void showNotFound(const std::string& name, const std::string& path) {
    std::string text;
    if (name.empty()) {
        text = LocalizedText("マップファイル名が設定されていないマップに移動しようとしました。");
    } else if (name == "<<ERROR>>") {
        text = LocalizedText(
            "マップファイル名が設定されていないマップに移動しようとしました。\r\n* "
            "TIPS:「セーブ」でなく「セーブデータへの"
            "書き込み」処理で【新規に】作成されたデータをロードした可能性があります。それはロードできません"
            "。");
    } else {
        text = FormatText(LocalizedText("マップファイル %s がありません"), path.c_str());
    }
    // The game ends after the box: the error log keeps why.
    AppendErrorLogEntry({text});
    std::string caption = LocalizedText("読み込みエラー");
    ShowMessageBox(text.c_str(), caption.c_str(), MessageBoxButtons::OkCancel);
}

void showUnreadable(const std::string& name) {
    std::string text = FormatText(
        LocalizedText("エラー：マップデータ %s が読み込めませんでした。以下の可能性が考えられます。\r\n- "
                      "ファイルが破損している。\r\n- マップファイル形式ではない。\r\n- "
                      "このEditor.exeが古くて読み込めない(最新のEditor.exeで読み込んでみてください)"),
        name.c_str());
    ReportStartupStop(text, LocalizedText("マップ移動エラー"));
}

}  // namespace

MapHeader::MapHeader() : name(LocalizedText("なし")) {}

MapData::MapData() {
    SizeLayers();
}

void MapData::SizeLayers() {
    const size_t width = static_cast<size_t>(std::max(header.width, 0));
    const size_t height = static_cast<size_t>(std::max(header.height, 0));
    layers.assign(3, std::vector<std::vector<int32_t>>(width, std::vector<int32_t>(height, kEmptyTile)));
}

int32_t MapData::FindEventIndex(int32_t eventId) const {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].id == eventId) return static_cast<int32_t>(i);
    return -1;
}

bool MapData::Load(const std::string& name, bool showMessages) {
    const std::string path = DataPath + name;
    if (!DataReader::LoadFile(path)) {
        if (showMessages) showNotFound(name, path);
        return false;
    }
    header = MapHeader();
    layers.clear();
    events.clear();
    // Another version, damage and a size that no memory holds all leave the
    // record empty, with the message that names both causes.
    const bool read = TryDataRead([&] {
        DataFileHeaderInfo info = CheckDataFileHeader(DataFileKind::Map, path);
        int32_t format = DataReader::ReadInt32();
        uint8_t version = DataReader::ReadByte();
        if (version < 0x65 || version > 0x67) DataReader::Damaged();
        if (format == kLz4Format) unpackBody();
        readBody(*this);
        FinishDataFileCheck(info, path);
    });
    if (!read) {
        header = MapHeader();
        layers.clear();
        events.clear();
        DataReader::Release();
        if (showMessages) showUnreadable(name);
        return false;
    }
    DataReader::Release();
    return true;
}
