// Whole files read into memory through the file-access table (archives
// first, then plain files beneath the game folder), within a ceiling that the
// caller names, so that a file larger than its kind can be is never read.
#pragma once

#include <cstdint>
#include <vector>

enum class WholeFileRead { Read, Missing, TooLarge };

// The file's bytes in out. Missing when it cannot be opened; TooLarge, with
// out emptied, when it holds more than limit bytes or memory cannot hold it.
WholeFileRead Fil_ReadWholeFile(const char* path, int64_t limit, std::vector<uint8_t>* out);
