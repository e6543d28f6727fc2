/*
 * Builds little-endian test payloads through chained ByteWriter calls, and wraps bodies in the
 * header each data-file kind expects. Strings carry a 32-bit length that counts a trailing NUL and
 * are converted to the writer's code page when one is set. MakeDataFile places the header bytes by
 * kind, adds a check sum over the body, and can scramble the result with DataFileGuard.
 */
#include "support/byte_writer.h"

#include "base/text_encoding.h"
#include "data/data_file_guard.h"

ByteWriter& ByteWriter::Byte(int v) {
    data_.push_back(static_cast<uint8_t>(v));
    return *this;
}

// Low byte first; bits above 16 are dropped.
ByteWriter& ByteWriter::Int16(int v) {
    data_.push_back(static_cast<uint8_t>(v));
    data_.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
}

ByteWriter& ByteWriter::Int32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k)
        data_.push_back(static_cast<uint8_t>(u >> (8 * k)));
    return *this;
}

ByteWriter& ByteWriter::Bytes(const std::vector<uint8_t>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::Bytes(const std::string& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

// Example: "ab" becomes 03 00 00 00, 'a', 'b', 00.
ByteWriter& ByteWriter::RawText(const std::string& bytes) {
    Int32(static_cast<int32_t>(bytes.size() + 1));
    Bytes(bytes);
    return Byte(0);
}

ByteWriter& ByteWriter::Text(const std::string& utf8) {
    // An empty locale_ writes the UTF-8 bytes unchanged.
    if (locale_.empty()) return RawText(utf8);
    return RawText(Utf8ToCodePage(utf8.c_str(), locale_));
}

namespace {

// Where each kind keeps its header bytes. Written out here rather than taken
// from the reader, so that the header test (tests/data/data_reader_test.cpp)
// pins the places on both sides.
struct HeaderPlaces {
    // length is the header size before the body, and every other field indexes into that header.
    int length;
    int letters[4];  // 'Z', 'E', 'R', 'K'
    int kindAt;
    int utf8At;
    int keyAt[3];
    int checkAt;  // -1: no check byte
};

HeaderPlaces headerPlaces(DataFileKind kind) {
    switch (kind) {
        case DataFileKind::GameData:
            // Game.dat has no check byte, and its second key byte shares index 8 with the kind
            // letter.
            return {10, {1, 4, 5, 7}, 8, 9, {0, 8, 6}, -1};
        case DataFileKind::Map:
            return {20, {10, 11, 12, 13}, 14, 16, {0, 3, 9}, 2};
        default:
            return {10, {1, 4, 5, 7}, 8, 6, {0, 3, 9}, 2};
    }
}

}  // namespace

std::vector<uint8_t> MakeDataFile(DataFileKind kind, const std::vector<uint8_t>& body,
                                  const DataFileOptions& options, int32_t checkedLength) {
    const HeaderPlaces at = headerPlaces(kind);
    std::vector<uint8_t> file(static_cast<size_t>(at.length), 0);
    file.insert(file.end(), body.begin(), body.end());
    // Scrambled files leave the letter and kind slots zero before the guard runs.
    if (!options.scramble) {
        const char zerk[4] = {'Z', 'E', 'R', 'K'};
        for (int k = 0; k < 4; ++k)
            file[at.letters[k]] = static_cast<uint8_t>(zerk[k]);
        file[at.kindAt] = kind == DataFileKind::CommonEvents ? 'C' : 'M';
    }
    if (options.utf8) file[at.utf8At] = 'U';
    for (int k = 0; k < 3; ++k) {
        // In a plain Game.dat the second key byte is the kind letter itself.
        if (kind == DataFileKind::GameData && k == 1 && !options.scramble) continue;
        file[at.keyAt[k]] = options.keys[k];
    }
    if (at.checkAt >= 0) {
        // A negative checkedLength sums the whole body; otherwise it sums only that many body
        // bytes. Example: for a Map with checkedLength 100, the sum covers bytes 20 to 119.
        int32_t end = checkedLength < 0 ? static_cast<int32_t>(file.size()) : at.length + checkedLength;
        uint8_t sum = DataFileSum(file.data(), at.length, end);
        file[at.checkAt] = static_cast<uint8_t>(options.wrongCheck ? sum + 1 : sum);
    }
    // Scrambling follows the check sum, so the sum is taken over the plain bytes.
    if (options.scramble) {
        DataFileGuard(file.data(), at.length, static_cast<int32_t>(file.size()), 3, options.keys, 0, nullptr,
                      1, "");
    }
    return file;
}
