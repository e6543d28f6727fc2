// What the download command reaches in the download. It fills it at the
// engine's start (shell/start_links.h); until then nothing is fetched.
#pragma once

#include "base/link_record.h"

struct DownloadCommandOrder;

struct ScriptDownloadLinksRecord {
    // Starts the download, or reports that the one before it still runs.
    void (*startDownload)(const DownloadCommandOrder& order) = [](const DownloadCommandOrder&) {};
};
#define SCRIPT_DOWNLOAD_LINKS_ENTRIES(X) X(startDownload)
ENGINE_LINK_RECORD(ScriptDownloadLinksRecord, SCRIPT_DOWNLOAD_LINKS_ENTRIES)
extern ScriptDownloadLinksRecord ScriptDownloadLinks;
