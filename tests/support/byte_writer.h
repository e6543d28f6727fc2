// Little-endian byte writers for building data files in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/data_reader.h"

class ByteWriter {
public:
    // Texts are stored as UTF-8, or converted to this locale's code page when set.
    explicit ByteWriter(std::string codePageLocale = "") : locale_(std::move(codePageLocale)) {}

    ByteWriter& Byte(int v);
    ByteWriter& Int16(int v);
    ByteWriter& Int32(int32_t v);
    ByteWriter& Bytes(const std::vector<uint8_t>& bytes);
    ByteWriter& Bytes(const std::string& bytes);
    // i32 count (bytes + 1), the bytes, a zero; converted to the code page when one is set.
    ByteWriter& Text(const std::string& utf8);
    // The same without any conversion.
    ByteWriter& RawText(const std::string& bytes);

    const std::vector<uint8_t>& Data() const { return data_; }
    size_t Size() const { return data_.size(); }
    std::vector<uint8_t>& Mutable() { return data_; }

private:
    std::string locale_;
    std::vector<uint8_t> data_;
};

struct DataFileOptions {
    bool utf8 = true;
    // Key bytes of the header; all zero means no scramble and no check.
    uint8_t keys[3] = {0, 0, 0};
    // Scramble the body (the header then lacks its letters).
    bool scramble = false;
    // Store a wrong check byte, as an altered file would have.
    bool wrongCheck = false;
};

// A whole data file: the header of the kind, then the body. With a non-zero
// key byte the check byte holds the body's sum over checkedLength bytes (the
// whole body by default).
std::vector<uint8_t> MakeDataFile(DataFileKind kind, const std::vector<uint8_t>& body,
                                  const DataFileOptions& options = {}, int32_t checkedLength = -1);
