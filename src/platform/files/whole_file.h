// Whole files read into memory through the file-access table (archives
// first, then plain files beneath the game folder), within a ceiling that the
// caller names, so that a file larger than its kind can be is never read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/files/fil.h"
#include "platform/handles/handles.h"

enum class WholeFileRead { Read, Missing, TooLarge };

// The file's bytes in out, a vector of bytes of any allocator. Missing when
// it cannot be opened; TooLarge, with out emptied, when it holds more than
// limit bytes or memory cannot hold it.
template <class Bytes>
WholeFileRead Fil_ReadWholeFileInto(const char* path, int64_t limit, Bytes* out) {
    out->clear();
    if (!path) return WholeFileRead::Missing;
    const KitHandle file = Fil_OpenRead(path);
    if (file <= 0) return WholeFileRead::Missing;
    // The size comes from the open file: the path is looked up (archives,
    // letter case, the folder's confinement) once, not once more to size it.
    int64_t size = -1;
    if (Fil_Seek(file, 0, SEEK_END) == 0) size = Fil_Tell(file);
    bool fits = size >= 0 && size <= limit && Fil_Seek(file, 0, SEEK_SET) == 0;
    if (fits && size > 0) {
        try {
            out->resize(static_cast<size_t>(size));
            // A file that shrank since it was sized keeps what it still holds.
            const int64_t read = Fil_Read(out->data(), size, file);
            out->resize(static_cast<size_t>(read > 0 ? read : 0));
        } catch (const std::bad_alloc&) {
            fits = false;
        }
    }
    platform::Handles_Delete(file);
    if (!fits) Bytes().swap(*out);
    return fits ? WholeFileRead::Read : WholeFileRead::TooLarge;
}

WholeFileRead Fil_ReadWholeFile(const char* path, int64_t limit, std::vector<uint8_t>* out);
