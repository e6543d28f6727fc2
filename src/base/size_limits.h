// Ceilings on the counts and sizes a game's data, saves and scripts give
// that decide an allocation or a loop. Each lies far above what real games
// use, so only damaged or hostile games meet them; a ceiling reached is
// reported the way its command or reader reports a failure, and play goes on.
#pragma once

#include <cstdint>

// Entries of one database type that a script may grow it to (a database
// write past the end, a CSV read). Authored types hold a few thousand; a
// variable call ID names data numbers up to 9,999.
constexpr int32_t kMaxDatabaseEntries = 100000;

// Bytes of one stored text (string variables, database and self texts).
// Whole text files and Base64 images a game reads stay well below it.
constexpr int64_t kMaxStringBytes = int64_t{32} << 20;

// Bytes of a file a script command reads whole (the string command's text
// and Base64 reads, CSV reads). After a code-page conversion (at most half as
// long again) or Base64 (a third longer) the text still fits a string.
constexpr int64_t kMaxScriptFileBytes = int64_t{16} << 20;

// Targets of one range variable operation: more than any run of variable IDs
// (a spare-variable set holds 100,000), and each target counts as a step of
// the frame's budget.
constexpr int32_t kMaxRangeTargets = 1000000;

// Animation frames of a window-skin cursor; authored cursors have a handful.
constexpr int32_t kMaxCursorFrames = 256;

// Folders and folder entries that the start-up search for temporary files
// left by a killed run walks beneath the game folder. A large game holds a
// few hundred folders and some tens of thousands of files.
constexpr int32_t kMaxTemporarySearchFolders = 10000;
constexpr int64_t kMaxTemporarySearchEntries = 200000;

// Error reports that a run writes while nobody can acknowledge them (without
// a display each report counts as acknowledged at once), and the bytes of
// their lines. A game that works reports a handful in a run; past these a
// script that reports in a loop would only fill the logs and the memory.
constexpr int32_t kMaxUnansweredReports = 1000;
constexpr int64_t kMaxUnansweredReportBytes = int64_t{1} << 20;
