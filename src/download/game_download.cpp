#include "download/game_download.h"

#include <filesystem>
#include <string>

#include "base/paths.h"
#include "platform/fil.h"

void AbortDownload() {
    if (!CurrentDownload.running) return;
    CurrentDownload.running = 0;
    DownloadStatusValues[5] = -1;
}

// Transfers arrive with the download subsystem; nothing runs to poll.
void PollDownload() {}

void ApplyNetDownloadFolder() {
    bool found = false;
    const std::string folder = Fil_ResolvePlainPath(DataPath + "_NetDownloadData", &found);
    std::error_code ec;
    if (!found || !std::filesystem::is_directory(folder, ec)) return;
    const std::string dataFolder = DataPath.substr(0, DataPath.size() - 1);
    MoveFolderContents(folder.c_str(), dataFolder.c_str());
    std::filesystem::remove(folder, ec);
}
