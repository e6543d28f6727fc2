// The one download that scripts can run. Only what the system variables read,
// the abort and the start-up step exist so far; the download subsystem adds
// the transfer.
#pragma once

#include <array>
#include <cstdint>

struct Game_Download {
    uint8_t running = 0;
};

extern Game_Download CurrentDownload;
// Received bytes, total size (-1 unknown), speed, seconds running, seconds
// left, and the result (0 running, 1 done, -1 failed or stopped).
extern std::array<int32_t, 6> DownloadStatusValues;
// HTTP status of the last transfer; -1 before an answer.
extern int32_t LastHttpStatus;

// Stops a running transfer and marks it stopped; nothing when none runs.
void AbortDownload();
// Once per frame: takes the worker's progress and result.
void PollDownload();
// At start-up: the files that downloads left in "_NetDownloadData" inside the
// data folder are moved over the data folder, and the emptied folder goes.
void ApplyNetDownloadFolder();
