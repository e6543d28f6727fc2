#include "data/common_event.h"

#include "base/error_report.h"

#include <algorithm>
#include <new>

#include "base/paths.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "data/data_reader.h"
#include "platform/window/message_box.h"
#include "texts/localized_text.h"

namespace {

// The smallest stored record: lead byte, numbers, empty name, one command of
// four bytes, the extra byte count and the first marker.
constexpr int32_t kMinRecordBytes = 33;
constexpr int32_t kMinTextBytes = 4;

template <class T>
void growTo(std::vector<T>& list, int32_t count) {
    if (list.size() < static_cast<size_t>(count)) list.resize(static_cast<size_t>(count));
}

// A stored count of items of at least bytesEach bytes, checked against the
// bytes left.
int32_t readCount(int32_t bytesEach) {
    int32_t count = DataReader::ReadInt32();
    DataReader::RequireCount(count, bytesEach);
    return count;
}

std::string versionText();

void showVersionMessage(bool show) {
    if (!show) return;
    ShowMessageBox(versionText().c_str(), LocalizedText("読み込み失敗"), MessageBoxButtons::Ok);
}

// A marker byte: true when the record goes on (continueMarker), false when it
// ends there (endMarker or an unknown value, which gets the version message).
// The first marker also goes on after an unknown value.
bool readMarker(uint8_t endMarker, uint8_t continueMarker, bool show) {
    uint8_t m = DataReader::ReadByte();
    if (m == endMarker) return false;
    if (m == continueMarker) return true;
    if (m == 0) DataReader::Damaged();
    showVersionMessage(show);
    return false;
}

void readArgumentBlock(CommonEvent& e) {
    int32_t count = readCount(kMinTextBytes);
    growTo(e.argumentTexts, count);
    for (int32_t i = 0; i < count; ++i)
        e.argumentTexts[static_cast<size_t>(i)] = DataReader::ReadShortText(512);

    count = readCount(1);
    e.argumentBytes.assign(static_cast<size_t>(count), 0);
    DataReader::ReadBytes(e.argumentBytes.data(), count);

    count = readCount(4);
    growTo(e.argumentItemTexts, count);
    for (int32_t i = 0; i < count; ++i) {
        std::vector<std::string>& items = e.argumentItemTexts[static_cast<size_t>(i)];
        int32_t n = readCount(kMinTextBytes);
        growTo(items, n);
        for (int32_t k = 0; k < n; ++k)
            items[static_cast<size_t>(k)] = DataReader::ReadShortText(512);
    }

    count = readCount(4);
    growTo(e.argumentItemValues, count);
    for (int32_t i = 0; i < count; ++i) {
        std::vector<int32_t>& values = e.argumentItemValues[static_cast<size_t>(i)];
        int32_t n = readCount(4);
        growTo(values, n);
        for (int32_t k = 0; k < n; ++k)
            values[static_cast<size_t>(k)] = DataReader::ReadInt32();
    }

    count = readCount(4);
    growTo(e.argumentDefaults, count);
    for (int32_t k = 0; k < count; ++k)
        e.argumentDefaults[static_cast<size_t>(k)] = DataReader::ReadInt32();
}

void readRecord(CommonEvent& e, bool show) {
    if (DataReader::ReadByte() == 0) DataReader::Damaged();
    e.id = DataReader::ReadInt32();
    e.condition = DataReader::ReadByte();
    e.conditionVariable = DataReader::ReadInt32();
    e.conditionValue = DataReader::ReadInt32();
    e.optionA = DataReader::ReadByte();
    e.optionB = DataReader::ReadByte();
    e.name = DataReader::ReadShortText(512);

    ReadEventCommandList(e.commands, DataReader::ReadInt32());

    int32_t extraCount = readCount(1);
    growTo(e.extraBytes, extraCount);
    DataReader::ReadBytes(e.extraBytes.data(), extraCount);
    if (extraCount >= 1) e.extraText = DataReader::ReadShortText(512);

    uint8_t m1 = DataReader::ReadByte();
    if (m1 == 0x8E) return;
    if (m1 == 0) DataReader::Damaged();
    if (m1 != 0x8F && m1 != 0x90) showVersionMessage(show);
    readArgumentBlock(e);

    if (!readMarker(0x8F, 0x90, show)) return;
    e.numberA = DataReader::ReadInt32();
    for (std::string& n : e.selfVariableNames)
        n = DataReader::ReadShortText(256);

    if (!readMarker(0x90, 0x91, show)) return;
    e.textA = DataReader::ReadShortText(2048);

    if (!readMarker(0x91, 0x92, show)) return;
    e.returnText = DataReader::ReadShortText(2048);
    e.returnSlot = DataReader::ReadInt32();

    if (DataReader::ReadByte() != 0x92) showVersionMessage(show);
}

// A failure of CommonEvent.dat ends the process: it says why in a box and in the error log.
void releaseAndStop(const std::string& text, const std::string& caption) {
    DataReader::Release();
    ReportStartupStop(text, caption);
}

std::string versionText() {
    return LocalizedText(
        "コモンイベントファイルの読み込みに失敗しました。\r\nデータのバージョンが違う可能性があります、"
        "最新ツールでロードしてください。");
}

bool acceptedVersion(uint8_t v) {
    return v == 0x8F || v == 0x90 || v == 0x91 || v == 0xC9 || v == 0xCA;
}
bool acceptedEnd(uint8_t v) {
    return v == 0x8F || v == 0x90 || v == 0x91;
}

}  // namespace

bool CommonEvent::Read(bool showMessages) {
    argumentTexts.assign(11, {});
    argumentTextsWide.assign(11, {});
    argumentBytes.assign(10, 0);
    argumentItemTexts.assign(10, {});
    argumentItemTextsWide.assign(10, {});
    argumentItemValues.assign(10, {});
    argumentDefaults.assign(5, 0);
    return TryDataRead([&] { readRecord(*this, showMessages); });
}

void ResizeCommonEventList(std::vector<CommonEvent>& list, int32_t count) {
    list.resize(static_cast<size_t>(std::max(count, 0)));
    for (size_t i = 0; i < list.size(); ++i)
        list[i].id = static_cast<int32_t>(i);
}

int32_t LoadCommonEvents(std::vector<CommonEvent>& list, const std::string& name) {
    const std::string path = DataFolderName + name;
    if (!DataReader::LoadFile(path)) {
        ReportStartupStop(LocalizedText("コモンイベントデータの読み込みに失敗しました"),
                          LocalizedText("読み込みエラー"));
        return 0;
    }
    bool otherVersion = false;
    const bool read = TryDataRead([&] {
        DataFileHeaderInfo info = CheckDataFileHeader(DataFileKind::CommonEvents, path);
        if (!acceptedVersion(DataReader::ReadByte())) {
            releaseAndStop(versionText(), LocalizedText("読み込み失敗"));
            otherVersion = true;
            return;
        }
        int32_t count = DataReader::ReadInt32();
        DataReader::RequireCount(count, kMinRecordBytes);
        if (count > kMaxCommonEvents) DataReader::Damaged();
        // Records already in the list are read in place, so a short record
        // keeps the later fields of the one it replaces. The list grows as
        // records are read: one in memory is far larger than its smallest
        // stored form. Records past the file's count stay: a reload keeps
        // what the running game appended.
        for (int32_t i = 0; i < count; ++i) {
            if (list.size() == static_cast<size_t>(i)) list.emplace_back();
            CommonEvent& e = list[static_cast<size_t>(i)];
            if (!e.Read()) DataReader::Damaged();
            e.id = i;
        }
        if (!acceptedEnd(DataReader::ReadByte())) {
            releaseAndStop(versionText(), LocalizedText("読み込み失敗"));
            otherVersion = true;
            return;
        }
        FinishDataFileCheck(info, path);
    });
    if (otherVersion) return 0;
    if (!read) {
        releaseAndStop(
            FormatText(LocalizedText("コモンイベントファイル \"%s\"が破損しています。"), path.c_str()),
            "Error");
        return 0;
    }
    DataReader::Release();
    return 1;
}

int32_t LoadExtraCommonEvents(std::vector<CommonEvent>& list, const std::string& path, int32_t first) {
    if (!DataReader::LoadFile(path)) return -1;
    int32_t count = -1;
    const size_t before = list.size();
    const bool read = TryDataRead([&] {
        int32_t magic = DataReader::ReadInt32();
        if (magic != kExtraCommonEventsCodePage && magic != kExtraCommonEventsUtf8) DataReader::Damaged();
        DataReader::utf8 = magic == kExtraCommonEventsUtf8 ? 1 : 0;
        count = DataReader::ReadInt32();
        DataReader::RequireCount(count, kMinRecordBytes);
        if (first < 0 || int64_t{first} + count > kMaxCommonEvents) DataReader::Damaged();
        if (list.size() < static_cast<size_t>(first)) ResizeCommonEventList(list, first);
        for (int32_t i = 0; i < count; ++i) {
            const size_t index = static_cast<size_t>(first + i);
            if (list.size() == index) list.emplace_back();
            CommonEvent& e = list[index];
            e.Read(false);
            e.id = first + i;
        }
    });
    if (!read) {
        // The events that found no room are dropped again, none half made;
        // damage is found before the list changes.
        if (list.size() > before) list.resize(before);
        DataReader::Release();
        return -1;
    }
    DataReader::Release();
    return count;
}
