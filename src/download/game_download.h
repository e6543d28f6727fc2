// The one download that scripts can run. Only what the system variables read
// and the abort exist so far; the download subsystem adds the transfer.
#pragma once

#include <cstdint>

struct Game_Download {
    uint8_t running = 0;
};

extern Game_Download CurrentDownload;
// Received bytes, total size (-1 unknown), speed, seconds running, seconds
// left, and the result (0 running, 1 done, -1 failed or stopped).
extern int32_t DownloadStatusValues[6];
// HTTP status of the last transfer; -1 before an answer.
extern int32_t LastHttpStatus;

// Stops a running transfer and marks it stopped; nothing when none runs.
void AbortDownload();
