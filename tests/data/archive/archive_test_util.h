// Opening test archives in each of the reader's three modes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/archive/archive_code_page.h"
#include "data/archive/archive_reader.h"
#include "data/archive/archived_file.h"
#include "support/temp_folder.h"

// The three ways Open reaches the reader: the stream or whole-file open on the written file, or
// the memory open on image.
enum class OpenMode { Stream, Whole, Memory };

inline const char* ModeName(OpenMode mode) {
    return mode == OpenMode::Stream ? "stream" : mode == OpenMode::Whole ? "whole" : "memory";
}

// Owns the temporary file, the in-memory image and the reader record. Memory mode reads image in
// place, so the destructor closes the record before image is freed. Copying is deleted so that two
// objects never close one record.
struct TestArchive {
    TempFolder folder;
    std::string path;
    std::vector<uint8_t> image;
    ArchiveOpenRecord record;

    TestArchive() = default;
    TestArchive(const TestArchive&) = delete;
    ~TestArchive() { CloseArchiveReader(&record); }

    int Open(const std::vector<uint8_t>& bytes, OpenMode mode, const char* key) {
        // Closing first lets one object be opened again and again; each call rewrites Test.zerk
        // and image.
        CloseArchiveReader(&record);
        path = folder.Write("Test.zerk", bytes);
        image = bytes;
        switch (mode) {
            case OpenMode::Stream:
                return OpenArchiveReaderStream(&record, path, key);
            case OpenMode::Whole:
                return OpenArchiveReaderWhole(&record, path, key, 0);
            default:
                return OpenArchiveReaderFromMemory(&record, image.data(), image.size(), 0, 0, key, nullptr);
        }
    }

    // The whole file at a UTF-8 path inside the archive, or nothing.
    std::optional<std::vector<uint8_t>> Read(const std::string& utf8Path, bool async = false) {
        ArchivedFile file;
        if (OpenArchivedFile(&file, &record, Utf8ToArchiveText(record.codePage, utf8Path), async) != 0)
            return std::nullopt;
        std::vector<uint8_t> out(ArchivedFileSize(&file));
        // An empty file is not read at all. Any short read returns nothing, so a partial result
        // never compares equal.
        int64_t got = out.empty() ? 0 : ReadArchivedFile(&file, out.data(), out.size());
        CloseArchivedFile(&file);
        if (got != static_cast<int64_t>(out.size())) return std::nullopt;
        return out;
    }
};
