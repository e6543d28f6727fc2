#include "download/game_download.h"

Game_Download CurrentDownload;
int32_t DownloadStatusValues[6] = {0, 0, 0, 0, 0, 0};
int32_t LastHttpStatus = -1;

void AbortDownload() {
    if (!CurrentDownload.running) return;
    CurrentDownload.running = 0;
    DownloadStatusValues[5] = -1;
}
