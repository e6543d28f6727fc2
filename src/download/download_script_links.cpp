#include "download/download_script_links.h"

#include "base/error_report.h"
#include "download/download_guard.h"
#include "download/game_download.h"
#include "interpreter/cmd_download.h"
#include "interpreter/script_download_links.h"
#include "texts/localized_text.h"

namespace {

// The owner is written only while no transfer runs: a running worker's text
// belongs to the event that started it.
void startForScript(const DownloadCommandOrder& order) {
    if (CurrentDownload.Running) {
        ReportError(true,
                    LocalizedText("前のインターネット接続が未終了です、以下のURLに接続できませんでした"),
                    UrlForLog(order.writtenUrl), "");
        return;
    }
    CurrentDownload.EventContext = order.owner;
    StartDownload(order.url, order.output, order.textOnly, order.target, order.busy, order.post, order.body,
                  order.convertText);
}

}  // namespace

void ConnectScriptDownloadLinks() {
    ScriptDownloadLinks = {.startDownload = startForScript};
}
