/*
 * Implements the single static cursor that every data-file loader parses through. A file is loaded
 * whole into DataReader::buffer, and typed reads advance position, each bounded by need or an
 * inline check that throws kDataFileDamaged for TryDataRead to catch. CheckDataFileHeader must run
 * before any field is read: it unscrambles the body and sets utf8 and position.
 * FinishDataFileCheck runs after the parse.
 */
#include "data/data_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/error_location.h"
#include "base/error_report.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "data/data_file_guard.h"
#include "platform/text/txt.h"
#include "texts/localized_text.h"

namespace {

// The sum is taken in 64 bits, so a position near the int32 limit plus a large count cannot wrap
// back into range; negative counts are refused here too.
void need(int64_t bytes) {
    if (bytes < 0 || DataReader::position < 0 ||
        int64_t{DataReader::position} + bytes > static_cast<int64_t>(DataReader::buffer.size()))
        DataReader::Damaged();
}

}  // namespace

WholeFileRead ReadWholeDataFile(const std::string& path, std::vector<uint8_t>* bytes, int64_t limit) {
    // The length report does not stop the read: its result is ignored and the file is still
    // opened.
    CheckPathLength(path);
    return ReadWholeDataFileAgain(path, bytes, limit);
}

WholeFileRead ReadWholeDataFileAgain(const std::string& path, std::vector<uint8_t>* bytes, int64_t limit) {
    return Fil_ReadWholeFile(path.c_str(), std::min(limit, kMaxDataFileBytes), bytes);
}

bool DataReader::LoadFile(const std::string& path) {
    if (ReadWholeDataFile(path, &buffer) != WholeFileRead::Read) return false;
    position = 0;
    return true;
}

void DataReader::SetBuffer(std::vector<uint8_t> bytes) {
    buffer = std::move(bytes);
    position = 0;
}

void DataReader::Release() {
    buffer.clear();
    buffer.shrink_to_fit();
    position = 0;
}

int16_t DataReader::ReadInt16() {
    need(2);
    uint16_t v = static_cast<uint16_t>(buffer[position] | (buffer[position + 1] << 8));
    position += 2;
    return static_cast<int16_t>(v);
}

void DataReader::ReadBytes(void* destination, int32_t count) {
    need(count);
    if (count > 0) std::memcpy(destination, buffer.data() + position, static_cast<size_t>(count));
    position += count;
}

void DataReader::ReadInt32Array(int32_t* destination, int32_t count) {
    // The cap keeps count * 4 within int32 so the position update below cannot overflow:
    // 0x1FFFFFFF * 4 = 0x7FFFFFFC.
    if (count < 0 || count > 0x1FFFFFFF) DataReader::Damaged();
    need(int64_t{count} * 4);
    const uint8_t* source = buffer.data() + position;
    if constexpr (std::endian::native == std::endian::little) {
        if (count > 0) std::memcpy(destination, source, static_cast<size_t>(count) * 4);
    } else {
        for (int32_t i = 0; i < count; ++i, source += 4)
            destination[i] = static_cast<int32_t>(uint32_t{source[0]} | (uint32_t{source[1]} << 8) |
                                                  (uint32_t{source[2]} << 16) | (uint32_t{source[3]} << 24));
    }
    position += count * 4;
}

std::string DataReader::ReadRawText() {
    int32_t n = ReadInt32();
    need(n);
    const char* start = reinterpret_cast<const char*>(buffer.data() + position);
    // The stored length counts the terminator and strnlen stops at the first zero inside it, so n
    // = 6 over "abc" and three zeros gives "abc" while position still moves 6.
    std::string raw(start, strnlen(start, static_cast<size_t>(n)));
    position += n;
    return raw;
}

std::string DataReader::ReadText() {
    std::string raw = ReadRawText();
    if (utf8) return raw;
    return CodePageToUtf8(raw.c_str(), GameLocaleName());
}

std::string DataReader::ReadShortText(int32_t workArea) {
    std::string text = ReadText();
    // One byte of the area is kept for the zero: 512 leaves 511 bytes of UTF-8, and zero or less
    // cuts nothing.
    if (workArea > 0) CutUtf8(text, static_cast<size_t>(workArea - 1));
    return text;
}

void DataReader::Skip(int32_t count) {
    need(count);
    position += count;
}

int32_t DataReader::Remaining() {
    int64_t left = static_cast<int64_t>(buffer.size()) - position;
    // A position past the end gives 0, so RequireCount sees nothing left.
    return left < 0 ? 0 : static_cast<int32_t>(left);
}

void DataReader::Damaged() {
    throw kDataFileDamaged;
}

DataFileHeaderLayout HeaderLayoutOf(DataFileKind kind) {
    switch (kind) {
        case DataFileKind::GameData:
            return {10, {1, 4, 5, 7}, 8, 'M', 9, {0, 8, 6}, -1};
        case DataFileKind::Map:
            return {20, {10, 11, 12, 13}, 14, 'M', 16, {0, 3, 9}, 2};
        case DataFileKind::CommonEvents:
            return {10, {1, 4, 5, 7}, 8, 'C', 6, {0, 3, 9}, 2};
        default:
            return {10, {1, 4, 5, 7}, 8, 'M', 6, {0, 3, 9}, 2};
    }
}

DataFileHeaderInfo CheckDataFileHeader(DataFileKind kind, const std::string& path) {
    const DataFileHeaderLayout layout = HeaderLayoutOf(kind);
    DataFileHeaderInfo info;
    info.length = layout.length;
    std::vector<uint8_t>& b = DataReader::buffer;
    // Checked before any header index is read, so a short file throws instead of reading past the
    // buffer.
    if (static_cast<int64_t>(b.size()) < info.length) DataReader::Damaged();
    info.scrambled =
        !(b[layout.letters[0]] == 'Z' && b[layout.letters[1]] == 'E' && b[layout.letters[2]] == 'R' &&
          b[layout.letters[3]] == 'K' && b[layout.kindAt] == static_cast<uint8_t>(layout.kindLetter));
    for (int k = 0; k < 3; ++k)
        info.keys[k] = b[layout.keyAt[k]];
    info.hasCheck = layout.checkAt >= 0;
    if (info.hasCheck) info.checkByte = b[layout.checkAt];
    if (info.scrambled) {
        // Key bytes are taken before the body changes; only bytes from the header length on are
        // unscrambled, with sum mode 0 so nothing is tested yet.
        DataFileGuard(b.data(), info.length, static_cast<int32_t>(b.size()), 3, info.keys, 0, nullptr, 1,
                      path);
    }
    DataReader::utf8 = b[layout.utf8At] == 'U' ? 1 : 0;
    DataReader::position = info.length;
    return info;
}

void FinishDataFileCheck(const DataFileHeaderInfo& header, const std::string& path) {
    if (!header.hasCheck) return;
    if (header.keys[0] == 0 && header.keys[1] == 0 && header.keys[2] == 0) return;
    uint8_t expected = header.checkByte;
    // The sum covers only the bytes the parse consumed, from the header's end to the position,
    // clamped to the buffer.
    int32_t end = std::min<int32_t>(DataReader::position, static_cast<int32_t>(DataReader::buffer.size()));
    // Key count 0 skips unscrambling; sum mode 3 makes the guard compare the sum and end the
    // process on a mismatch.
    DataFileGuard(DataReader::buffer.data(), header.length, end, 0, nullptr, 3, &expected, 1, path);
}

bool CheckPathLength(const std::string& path) {
    // Lengths are counted in UTF-16 units: 254 pass, 255 are reported.
    if (Utf8ToUtf16(path).size() < 255) return false;
    ReportError(true, WideToUtf8(LocalizedTextW("【エラー】ファイルのパスが長すぎます！")), path,
                ErrorLocationText());
    return true;
}
