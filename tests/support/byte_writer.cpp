#include "support/byte_writer.h"

#include "data/data_file_guard.h"
#include "shell/text_encoding.h"

ByteWriter& ByteWriter::Byte(int v) {
    data_.push_back(static_cast<uint8_t>(v));
    return *this;
}

ByteWriter& ByteWriter::Int16(int v) {
    data_.push_back(static_cast<uint8_t>(v));
    data_.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
}

ByteWriter& ByteWriter::Int32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) data_.push_back(static_cast<uint8_t>(u >> (8 * k)));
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

ByteWriter& ByteWriter::RawText(const std::string& bytes) {
    Int32(static_cast<int32_t>(bytes.size() + 1));
    Bytes(bytes);
    return Byte(0);
}

ByteWriter& ByteWriter::Text(const std::string& utf8) {
    if (locale_.empty()) return RawText(utf8);
    return RawText(Utf8ToCodePage(utf8.c_str(), locale_));
}

std::vector<uint8_t> MakeDataFile(DataFileKind kind, const std::vector<uint8_t>& body, const DataFileOptions& options,
                                  int32_t checkedLength) {
    const bool map = kind == DataFileKind::Map;
    const int headerLength = map ? 20 : 10;
    std::vector<uint8_t> file(headerLength, 0);
    int letters[4] = {1, 4, 5, 7};
    int kindAt = 8, utf8At = 6, keyAt[3] = {0, 3, 9}, checkAt = 2;
    if (kind == DataFileKind::GameData) {
        utf8At = 9;
        keyAt[1] = 8;
        keyAt[2] = 6;
        checkAt = -1;
    } else if (map) {
        letters[0] = 10;
        letters[1] = 11;
        letters[2] = 12;
        letters[3] = 13;
        kindAt = 14;
        utf8At = 16;
    }
    file.insert(file.end(), body.begin(), body.end());
    if (!options.scramble) {
        const char zerk[4] = {'Z', 'E', 'R', 'K'};
        for (int k = 0; k < 4; ++k) file[letters[k]] = static_cast<uint8_t>(zerk[k]);
        file[kindAt] = kind == DataFileKind::CommonEvents ? 'C' : 'M';
    }
    if (options.utf8) file[utf8At] = 'U';
    for (int k = 0; k < 3; ++k) file[keyAt[k]] = options.keys[k];
    if (checkAt >= 0) {
        int32_t end = checkedLength < 0 ? static_cast<int32_t>(file.size()) : headerLength + checkedLength;
        uint8_t sum = DataFileSum(file.data(), headerLength, end);
        file[checkAt] = static_cast<uint8_t>(options.wrongCheck ? sum + 1 : sum);
    }
    if (options.scramble) {
        DataFileGuard(file.data(), headerLength, static_cast<int32_t>(file.size()), 3, options.keys, 0, nullptr, 1, "");
    }
    return file;
}
