#include "download/game_download.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/engine_files.h"
#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "download/download_guard.h"
#include "interpreter/text_codes.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/libraries/curl_library.h"
#include "platform/system/sys.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "texts/localized_text.h"
#include "variables/game_variables.h"
#include "variables/variable_report.h"

namespace {

constexpr const char* kOutsideFolderMessage =
    "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
// Our own report, in the game's language: the system always had its internet layer.
const char* noNetworkLibraryMessage() {
    return LanguageIndex == 0
               ? "[ダウンロード] 通信ライブラリ(libcurl)が読み込めないため、ダウンロードできません"
               : "[Download] The network library (libcurl) cannot be loaded: no download is possible";
}
// Not looked up: every language shows this text.
constexpr const char* kFinalCopyFailedMessage =
    "[ダウンロード] "
    "ファイルがダウンロードできませんでした。以下のファイルが読み取り専用になっていないかご確認下さい。";
// Reports show this much of a URL.
constexpr size_t kShownUrlBytes = 240;

std::string urlLine(const std::string& url) {
    return FormatText("URL : %s", UrlForLog(url).substr(0, kShownUrlBytes).c_str());
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool isLocalhostUrl(const std::string& url) {
    return startsWith(url, "http://localhost:") || startsWith(url, "https://localhost:") ||
           startsWith(url, "http://localhost/") || startsWith(url, "https://localhost/");
}

std::string withoutDoubleSlashes(std::string path) {
    for (size_t at = path.find("//"); at != std::string::npos; at = path.find("//", at))
        path.erase(at, 1);
    return path;
}

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Text between "<<CONTENT>>" and a later "<<CONTENT_END>>" is the content type;
// only what follows the end marker is sent.
void splitPostText(const std::string& postText, std::string* contentType, std::string* body) {
    static const std::string kStart = "<<CONTENT>>";
    static const std::string kEnd = "<<CONTENT_END>>";
    *contentType = "application/x-www-form-urlencoded";
    *body = postText;
    const size_t start = postText.find(kStart);
    if (start == std::string::npos) return;
    const size_t end = postText.find(kEnd, start + kStart.size());
    if (end == std::string::npos) return;
    *contentType = postText.substr(start + kStart.size(), end - start - kStart.size());
    // A line break would let the text add headers of its own.
    std::erase_if(*contentType, [](char c) { return c == '\r' || c == '\n'; });
    *body = postText.substr(end + kEnd.size());
}

std::string proxyText() {
    const std::string& proxy = Proxy;
    if (proxy == "NO") return "NO";
    if (proxy.empty()) return {};
    return proxy + ":" + ProxyPort;
}

void releaseBusyFlag() {
    if (CurrentDownload.BusyFlag) *CurrentDownload.BusyFlag = 0;
    CurrentDownload.BusyFlag = nullptr;
}

void resetAsFailed() {
    Game_Download& d = CurrentDownload;
    d.Transfer.reset();
    d.TotalBytes = -1;
    d.ReceivedBytes = -1;
    d.Result = -1;
    d.Running = false;
    releaseBusyFlag();
}

// The output text leads outside the game folder: reported only in test play.
void refuseOutput() {
    if (TestPlay) {
        ReportDownloadFailure(
            LocalizedText("[ダウンロード] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
            LocalizedText(kOutsideFolderMessage), ErrorLocationText());
    } else {
        ReportDownloadFailure("", "", "");
    }
}

// The file name after the last "/" of the URL without its query; "index.htm"
// for a URL that ends in "/". False for a URL with no "/" after its first byte.
bool fileNameOfUrl(const std::string& url, std::string* name) {
    const std::string path = url.substr(0, url.find('?'));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    *name = slash + 1 == path.size() ? "index.htm" : path.substr(slash + 1);
    return true;
}

// The output names a folder (it ends in a separator, or is empty) that takes
// the URL's file name, or else the file itself.
bool namesFolder(const std::string& output) {
    return output.empty() || output.back() == '/' || output.back() == '\\';
}

// The file the response ends in.
std::string finalFileOf(const std::string& output, const std::string& fileName) {
    return namesFolder(output) ? output + fileName : output;
}

// The file a report of a response that could not be put in place names: as
// the game named it, whether it was refused at the start or at the end.
std::string reportedFinalFile(const std::string& output, const std::string& fileName) {
    return withoutDoubleSlashes(GameFolder + finalFileOf(output, fileName));
}

// Sleeps on the main thread, the window kept alive, when many downloads began
// in the last half minute; this machine's own server never waits.
void waitBetweenStarts() {
    Game_Download& d = CurrentDownload;
    std::rotate(d.StartHistory.rbegin(), d.StartHistory.rbegin() + 1, d.StartHistory.rend());
    const int32_t now = SystemState.PlayTimeSeconds;
    d.StartHistory[0] = now;
    const int32_t recent = now - 30;
    int32_t wait = 0;
    if (d.StartHistory[1] >= recent) wait += 200;
    if (d.StartHistory[2] >= recent) wait += 200;
    if (d.StartHistory[4] >= recent) wait += 1000;
    if (d.StartHistory[5] >= recent) wait += 1000;
    if (wait > 0) Sys_Wait(wait);
}

void takeProgress(const DownloadTransfer& t) {
    Game_Download& d = CurrentDownload;
    d.ReceivedBytes = t.receivedBytes.load();
    d.TotalBytes = t.totalBytes.load();
    d.BytesPerSecond = t.bytesPerSecond.load();
    d.ElapsedSeconds = t.elapsedSeconds.load();
    d.RemainingSeconds = t.remainingSeconds.load();
    d.Result = t.result.load();
    const int32_t status = t.httpStatus.load();
    if (status != kNoHttpStatus) Game_RuntimeState.LastHttpStatus = status;
}

// The response becomes text on the main thread, where the codes in it may
// read the game's values. A text too long for a string has one outcome
// whether it was too long as it arrived (and was never held whole) or only
// once converted and expanded: the download is done (Result 1), the string
// keeps its text, and the store's own report says the text was too long.
void deliverText(const DownloadTransfer& transfer) {
    Game_Download& d = CurrentDownload;
    if (transfer.textTooLong) {
        d.ReceivedText.clear();
        ReportStringTooLong(d.TargetId);
        return;
    }
    const std::vector<uint8_t>& response = transfer.response;
    const auto zero = std::find(response.begin(), response.end(), uint8_t{0});
    d.ReceivedText.assign(response.begin(), zero);
    if (d.ConvertCodePage) d.ReceivedText = CodePageToUtf8(d.ReceivedText.c_str(), GameLocaleName());
    d.ReceivedText = ExpandTextCodes(d.EventContext[0], d.EventContext[1], d.EventContext[2], false, false,
                                     nullptr, nullptr, false, d.ReceivedText);
    Variables.SetVariableString(d.TargetId, nullptr, d.ReceivedText);
}

void reportWorkerFailure(const DownloadTransfer& t) {
    Game_Download& d = CurrentDownload;
    switch (t.failure) {
        case DownloadFailure::TemporaryFile:
            d.FailMessage = LocalizedText("ネット接続エラー：一時ファイルが作成できませんでした");
            d.FailDetail = t.failDetail;
            break;
        case DownloadFailure::FinalCopy:
            d.FailMessage = kFinalCopyFailedMessage;
            d.FailDetail = reportedFinalFile(d.OutputText, d.FileName);
            break;
        case DownloadFailure::None:
            break;
    }
    ReportDownloadFailure(d.FailMessage, d.FailDetail, d.FailExtra);
}

}  // namespace

void ForgetDownloadBusyFlag(const int32_t* flag) {
    if (flag && CurrentDownload.BusyFlag == flag) CurrentDownload.BusyFlag = nullptr;
}

bool StartDownload(const std::string& url, const std::string& output, bool textOnly, int32_t targetId,
                   int32_t* busy, bool isPost, const std::string& postText, bool convertCodePage) {
    Game_Download& d = CurrentDownload;
    if (d.Running) return false;
    d.Running = true;
    if (busy) {
        d.BusyFlag = busy;
        *busy = 1;
    }
    d.TextOnly = textOnly;
    d.Url = url;
    d.IsPost = isPost;
    d.PostText = postText;
    d.ConvertCodePage = convertCodePage;
    if (IsRefusedDownloadHost(url)) {
        ReportDownloadFailure(LocalizedText("公式サイトのURLには接続できません"), urlLine(url),
                              ErrorLocationText());
        return true;
    }
    d.IsLocalhost = isLocalhostUrl(url);
    if (output.find(':') != std::string::npos || output.find("..") != std::string::npos ||
        !IsSafeRelativePath(output)) {
        refuseOutput();
        return true;
    }
    d.OutputFolder = output;
    if (const size_t slash = d.OutputFolder.find('/'); slash != std::string::npos)
        d.OutputFolder[slash] = '\\';
    std::string fileName;
    if (!fileNameOfUrl(url, &fileName)) {
        ReportDownloadFailure(LocalizedText("URLにファイル名が指定されていません"), urlLine(url), "");
        return true;
    }
    // The file is named in the normal form of every written name and decided
    // on by the rules of every writer, before anything is fetched. The URL's
    // name is tested only where it names the file; the path guard decides on
    // the output text, which the command has tested. The folders of the
    // output are made as the transfer would make them, also for text. A name
    // that cannot be made fails as its temporary file would. What stands at
    // the name (a folder, a link, a file this user may not write) is decided
    // on as the transfer ends, after the request went: the report of a copy
    // that failed at the end.
    ScriptWrite target;
    if (textOnly) {
        const ScriptWrite folders = ResolveScriptWrite(output);
        if (folders.refusal != WriteRefusal::Outside) MakeFolders(folders.folders, GameFolder);
    } else {
        const bool intoFolder = namesFolder(output);
        if (intoFolder && !IsSafeDownloadFileName(fileName)) {
            ReportDownloadFailure(LocalizedText(kOutsideFolderMessage), urlLine(url), ErrorLocationText());
            return true;
        }
        target = intoFolder ? ResolveScriptWriteIn(output, fileName) : ResolveScriptWrite(output);
        if (target.refusal == WriteRefusal::Outside) {
            ReportDownloadFailure(LocalizedText(kOutsideFolderMessage), urlLine(url), ErrorLocationText());
            return true;
        }
        if (const char* refused = ProtectedWriteMessage(target.refusal)) {
            ReportDownloadFailure(LocalizedText(refused), target.name, ErrorLocationText());
            return true;
        }
        MakeWrittenFolders(target);
        if (!IsMakeableDownloadFileName(fileName)) {
            ReportDownloadFailure(LocalizedText("ネット接続エラー：一時ファイルが作成できませんでした"),
                                  GameFolder + fileName + "_tmp", "");
            return true;
        }
        if (target.path.empty() || IsEngineOrProgramFile(target.path)) {
            ReportDownloadFailure(kFinalCopyFailedMessage, reportedFinalFile(output, fileName), "");
            return true;
        }
    }
    // The network library is loaded by the first download that passes the
    // refusals, not at start.
    if (!Curl_Library()) {
        ReportDownloadFailure(noNetworkLibraryMessage(), OptionalLibrary_Failure(OptionalLibrary::Curl),
                              urlLine(url));
        return true;
    }
    d.FileName = fileName;
    d.OutputText = output;
    d.TargetId = targetId;
    d.ReceivedBytes = d.TotalBytes = d.BytesPerSecond = d.ElapsedSeconds = d.RemainingSeconds = 0;
    d.StartMilliseconds = Sys_GetMilliseconds();
    if (!d.IsLocalhost) waitBetweenStarts();
    d.Result = 0;
    d.FailMessage.clear();
    d.FailDetail.clear();
    d.FailExtra.clear();
    d.ReceivedText.clear();

    DownloadRequest request;
    request.url = url;
    request.isPost = isPost;
    if (isPost) splitPostText(postText, &request.contentType, &request.body);
    request.proxy = proxyText();
    request.caFile = environmentText("SSL_CERT_FILE");
    request.caPath = environmentText("SSL_CERT_DIR");
    request.textOnly = textOnly;
    request.keepText = targetId > 0;
    request.isLocalhost = d.IsLocalhost;
    d.FinalPath = withoutDoubleSlashes(GameFolder + output);
    if (!textOnly) request.finalPath = target.path;
    d.TempPath = GameFolder + fileName + "_tmp";
    request.tempPath = d.TempPath;
    request.startMilliseconds = d.StartMilliseconds;
    request.startHistory = d.StartHistory;
    d.Transfer = StartDownloadWorker(std::move(request));
    d.Transfer->playSeconds.store(SystemState.PlayTimeSeconds);
    return true;
}

void PollDownload() {
    Game_Download& d = CurrentDownload;
    bool ended = false;
    if (d.Transfer) {
        // The end is seen first, so the progress taken after it is final.
        ended = d.Transfer->finished.load();
        takeProgress(*d.Transfer);
        d.Transfer->playSeconds.store(SystemState.PlayTimeSeconds);
    }
    DownloadStatusValues[0] = d.ReceivedBytes;
    DownloadStatusValues[1] = d.TotalBytes == kUnknownDownloadLength ? -1 : d.TotalBytes;
    DownloadStatusValues[2] = d.BytesPerSecond;
    DownloadStatusValues[3] = d.ElapsedSeconds;
    DownloadStatusValues[4] = d.RemainingSeconds;
    DownloadStatusValues[5] = d.Result;
    if (!d.Running || !ended) return;

    std::unique_ptr<DownloadTransfer> transfer = std::move(d.Transfer);
    if (transfer->thread.joinable()) transfer->thread.join();
    d.TempPath = transfer->request.tempPath;
    if (d.Result != 1) {
        reportWorkerFailure(*transfer);
        return;
    }
    if (d.TargetId > 0) deliverText(*transfer);
    d.Running = false;
    releaseBusyFlag();
}

void AbortDownload() {
    Game_Download& d = CurrentDownload;
    // A worker that has ended leaves its result to the next poll.
    if (!d.Transfer || d.Transfer->finished.load()) return;
    StopDownloadWorker(*d.Transfer);
    d.Transfer.reset();
    d.TotalBytes = -1;
    d.ReceivedBytes = -1;
    d.Result = -1;
    DownloadStatusValues[5] = -1;
    d.Running = false;
    releaseBusyFlag();
}

void ReportDownloadFailure(const std::string& message, const std::string& detail, const std::string& extra) {
    if (!message.empty() || !detail.empty() || !extra.empty()) ReportError(true, message, detail, extra);
    resetAsFailed();
}

void ApplyNetDownloadFolder() {
    bool found = false;
    const std::string folder = Fil_ResolvePlainPath(DataPath + "_NetDownloadData", &found);
    struct stat status;
    // A link could lead anywhere; what it leads to is not the game's to move.
    if (!found || !GameFiles_StatName(folder, &status) || !S_ISDIR(status.st_mode)) return;
    const std::string dataFolder = DataPath.substr(0, DataPath.size() - 1);
    if (MoveFolderContents(folder.c_str(), dataFolder.c_str())) GameFiles_RemoveFolder(folder);
}
