#include "download/download_worker.h"

#include <sys/mman.h>
#include <cstdio>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

#include "base/size_limits.h"
#include "download/download_guard.h"
#include "platform/files/game_files.h"
#include "platform/libraries/curl_library.h"
#include "platform/system/sys.h"

namespace {

constexpr const char* kUserAgent = "ZERK RPG EDITOR";
// Reads of this size keep a loopback transfer well above what a frame can notice.
constexpr long kReceiveBufferBytes = 512 * 1024;
// A dead server ends the transfer as the system's internet layer would.
constexpr long kConnectTimeoutSeconds = 60;
constexpr long kStalledSeconds = 60;

// One libcurl set-up for the whole process, before the first worker starts.
void initialiseCurlOnce() {
    static const bool initialised = [] { return Curl().curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialised;
}

struct WorkerState {
    DownloadTransfer& transfer;
    CURL* easy = nullptr;
    bool headersSeen = false;
    bool refused = false;  // a status other than 200, a length too long, an abort
    int64_t received = 0;
    bool textEnded = false;  // a zero byte came: the text for the string is whole
    // A text-only transfer whose text no string can hold has nothing more to
    // receive: it ends there, whole as far as the game is concerned.
    bool textStopped = false;
    // The response is written here as it arrives; null for a text-only request.
    FILE* file = nullptr;
    bool fileFailed = false;
};

// Waits on the engine's clock (a test's virtual clock included); an abort
// ends the wait at once. False when aborted.
bool waitEngineMilliseconds(DownloadTransfer& transfer, int32_t milliseconds) {
    const int64_t end = Sys_GetMicroseconds() + int64_t{milliseconds} * 1000;
    std::unique_lock<std::mutex> lock(transfer.wakeLock);
    while (!transfer.abortRequested.load()) {
        const int64_t left = end - Sys_GetMicroseconds();
        if (left <= 0) return true;
        transfer.wake.wait_for(lock, std::chrono::microseconds(std::min<int64_t>(left, 2000)));
    }
    return false;
}

int32_t lengthForStatus(curl_off_t announced) {
    return announced < 0 ? kUnknownDownloadLength : static_cast<int32_t>(announced);
}

void updateProgress(WorkerState& state) {
    DownloadTransfer& t = state.transfer;
    const int32_t received = static_cast<int32_t>(state.received);
    const int32_t elapsed = static_cast<int32_t>(
        (static_cast<uint32_t>(Sys_GetMilliseconds()) - static_cast<uint32_t>(t.request.startMilliseconds)) /
        1000);
    const int32_t perSecond = received / std::max(1, elapsed);
    t.receivedBytes.store(received);
    t.elapsedSeconds.store(elapsed);
    t.bytesPerSecond.store(perSecond);
    const int32_t total = t.totalBytes.load();
    if (total != kUnknownDownloadLength)
        t.remainingSeconds.store((total - received) / std::max(1, perSecond));
}

// Large responses are asked to live in huge pages: filling tens of megabytes
// of fresh memory page by page costs more than receiving them over loopback.
void reserveResponse(std::vector<uint8_t>& response, size_t bytes) {
    response.reserve(bytes);
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(response.data()) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end =
        (reinterpret_cast<uintptr_t>(response.data()) + response.capacity()) & ~(kHugePage - 1);
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// Frees the memory itself (clearing would keep it), here on the worker.
void releaseResponse(DownloadTransfer& t) {
    std::vector<uint8_t>().swap(t.response);
}

// The response has begun: the status and length are known.
bool onHeaders(WorkerState& state) {
    DownloadTransfer& t = state.transfer;
    long status = 0;
    Curl().curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
    t.httpStatus.store(static_cast<int32_t>(status));
    if (status != 200) return false;
    curl_off_t announced = -1;
    Curl().curl_easy_getinfo(state.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > kMaxDownloadBytes) return false;
    t.totalBytes.store(lengthForStatus(announced));
    t.receivedBytes.store(0);
    // Nothing may throw through libcurl, which calls this.
    try {
        if (announced > 0 && t.request.keepText)
            reserveResponse(t.response, static_cast<size_t>(std::min<int64_t>(
                                            announced, CeilingInForce(LowerableCeiling::StringBytes))));
    } catch (const std::bad_alloc&) {
        return false;
    }
    t.result.store(0);
    // A pause before the body, as the engine always made.
    return waitEngineMilliseconds(t, 500);
}

// Adds what the chunk holds of the text. A text that no string can hold is
// let go as soon as it passes the ceiling (the file, when there is one, is
// still written whole): false then.
bool holdText(WorkerState& state, const char* data, size_t bytes) {
    DownloadTransfer& t = state.transfer;
    const char* zero = static_cast<const char*>(std::memchr(data, 0, bytes));
    const size_t textBytes = zero ? static_cast<size_t>(zero - data) : bytes;
    bool held =
        static_cast<int64_t>(t.response.size() + textBytes) <= CeilingInForce(LowerableCeiling::StringBytes);
    if (held) {
        // A text that memory cannot hold is one that no string can hold.
        try {
            t.response.insert(t.response.end(), data, data + textBytes);
        } catch (const std::bad_alloc&) {
            held = false;
        }
    }
    if (!held) {
        releaseResponse(t);
        t.textTooLong = true;
    }
    state.textEnded = !held || zero != nullptr;
    return held;
}

size_t onData(char* data, size_t size, size_t count, void* user) {
    WorkerState& state = *static_cast<WorkerState*>(user);
    DownloadTransfer& t = state.transfer;
    const size_t bytes = size * count;
    if (t.abortRequested.load()) return CURL_WRITEFUNC_ERROR;
    if (!state.headersSeen) {
        state.headersSeen = true;
        if (!onHeaders(state)) {
            state.refused = true;
            return CURL_WRITEFUNC_ERROR;
        }
    }
    if (state.received + static_cast<int64_t>(bytes) > kMaxDownloadBytes) {
        state.refused = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (state.file && std::fwrite(data, 1, bytes, state.file) != bytes) {
        state.fileFailed = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // Only a response that goes to a string variable is held in memory, and
    // only its text: what follows the first zero byte never reaches the string.
    if (t.request.keepText && !state.textEnded && !holdText(state, data, bytes)) {
        if (t.request.textOnly) {
            state.textStopped = true;
            return CURL_WRITEFUNC_ERROR;
        }
    }
    state.received += static_cast<int64_t>(bytes);
    updateProgress(state);
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<DownloadTransfer*>(user)->abortRequested.load() ? 1 : 0;
}

curl_slist* requestHeaders(const DownloadRequest& request) {
    curl_slist* headers = nullptr;
    headers = Curl().curl_slist_append(
        headers, request.isPost ? ("Content-Type: " + request.contentType).c_str() : "Accept: */*");
    // The body goes at once, as the system's internet layer sends it.
    if (headers && request.isPost) headers = Curl().curl_slist_append(headers, "Expect:");
    return headers;
}

void configure(CURL* easy, const DownloadRequest& request, curl_slist* headers, WorkerState& state) {
    Curl().curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    Curl().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    Curl().curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    Curl().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) Curl().curl_easy_setopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
    if (!request.caPath.empty()) Curl().curl_easy_setopt(easy, CURLOPT_CAPATH, request.caPath.c_str());
    if (request.proxy == "NO") {
        Curl().curl_easy_setopt(easy, CURLOPT_PROXY, "");
    } else if (!request.proxy.empty()) {
        Curl().curl_easy_setopt(easy, CURLOPT_PROXY, request.proxy.c_str());
    }
    Curl().curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (request.isPost) {
        Curl().curl_easy_setopt(easy, CURLOPT_POST, 1L);
        Curl().curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                static_cast<curl_off_t>(request.body.size()));
        Curl().curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    }
    Curl().curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    Curl().curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    Curl().curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);
    Curl().curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
    Curl().curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    Curl().curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    Curl().curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    Curl().curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &state.transfer);
}

// Runs the request to its end; true when a whole 200 response arrived.
bool performRequest(DownloadTransfer& t, FILE* file, bool* fileFailed) {
    CURL* easy = Curl().curl_easy_init();
    curl_slist* headers = requestHeaders(t.request);
    if (!easy || !headers) {
        Curl().curl_slist_free_all(headers);
        if (easy) Curl().curl_easy_cleanup(easy);
        return false;
    }
    WorkerState state{t};
    state.easy = easy;
    state.file = file;
    configure(easy, t.request, headers, state);
    t.httpStatus.store(-1);
    CURLM* multi = static_cast<CURLM*>(t.network);
    CURLcode outcome = CURLE_FAILED_INIT;
    if (Curl().curl_multi_add_handle(multi, easy) == CURLM_OK) {
        int running = 1;
        while (running && !t.abortRequested.load()) {
            if (Curl().curl_multi_perform(multi, &running) != CURLM_OK) break;
            if (running) Curl().curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        int left = 0;
        while (CURLMsg* message = Curl().curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE) outcome = message->data.result;
        Curl().curl_multi_remove_handle(multi, easy);
    }
    const bool received = outcome == CURLE_OK || (outcome == CURLE_WRITE_ERROR && state.textStopped);
    bool complete = received && !state.refused && !t.abortRequested.load();
    if (complete && !state.headersSeen) {
        // An empty body never reaches the data callback.
        state.headersSeen = true;
        complete = onHeaders(state);
    }
    Curl().curl_easy_cleanup(easy);
    Curl().curl_slist_free_all(headers);
    *fileFailed = state.fileFailed;
    return complete;
}

// After the last read, unless the server is this machine: the more starts in
// the last half minute, the longer the pause before the next request can go.
bool waitAfterTransfer(DownloadTransfer& t) {
    if (t.request.isLocalhost) return true;
    int32_t wait = 900;
    const int32_t recent = t.playSeconds.load() - 30;
    const std::array<int32_t, 6>& history = t.request.startHistory;
    if (history[1] >= recent) wait += 100;
    if (history[2] >= recent) wait += 100;
    if (history[4] >= recent) wait += 300;
    if (history[5] >= recent) wait += 400;
    return waitEngineMilliseconds(t, wait);
}

// The temporary file is a new file beside the final one, beneath the game
// folder; the response streams into it and it is renamed over the final file
// only once it is whole and synced. What stands at the final name (a file
// this user may not write, a folder, a link) is decided on only then: the
// request goes first, so a form the game posts reaches its server, and the
// download fails as its final copy.
void runWorker(DownloadTransfer& t) {
    GameFileWrite temporary;
    bool placeable = true;
    if (!t.request.textOnly) {
        if (GameFiles_BeginWriteCheckedAtFinish(t.request.finalPath, &temporary)) {
            const size_t slash = t.request.finalPath.rfind('/');
            t.request.tempPath = t.request.finalPath.substr(0, slash + 1) + temporary.temporaryName;
        } else {
            // The file's folder takes no new file, or is no folder: the
            // response goes nowhere and fails as the final copy. Only where the game folder takes
            // no new file either is it the temporary file that cannot be
            // made, and nothing is sent.
            GameFileWrite probe;
            if (!GameFiles_BeginWriteCheckedAtFinish(t.request.tempPath, &probe)) {
                t.failure = DownloadFailure::TemporaryFile;
                t.failDetail = t.request.tempPath;
                t.result.store(-1);
                return;
            }
            GameFiles_AbandonWrite(&probe);
            placeable = false;
        }
    }
    bool fileFailed = false;
    const bool complete = performRequest(t, temporary.stream, &fileFailed) && waitAfterTransfer(t);
    if (!t.request.keepText || !complete) releaseResponse(t);
    if (!complete || t.abortRequested.load()) {
        GameFiles_AbandonWrite(&temporary);
        if (fileFailed) {
            // A short temporary file must not become the downloaded file.
            t.failure = DownloadFailure::TemporaryFile;
            t.failDetail = t.request.tempPath;
        }
        if (!t.abortRequested.load()) t.result.store(-1);
        return;
    }
    if (t.request.textOnly) {
        t.result.store(1);
        return;
    }
    bool replaced = false;
    if (placeable && IsWritableDownloadTarget(t.request.finalPath)) {
        replaced = GameFiles_FinishWrite(&temporary);
    } else {
        GameFiles_AbandonWrite(&temporary);
    }
    if (!replaced) t.failure = DownloadFailure::FinalCopy;
    t.result.store(replaced ? 1 : -1);
}

void workerThread(DownloadTransfer* transfer) {
    runWorker(*transfer);
    // Closing the network handles takes a while; the worker does it so that
    // the main thread's poll that sees the end stays short.
    {
        std::lock_guard<std::mutex> lock(transfer->wakeLock);
        Curl().curl_multi_cleanup(static_cast<CURLM*>(transfer->network));
        transfer->network = nullptr;
    }
    transfer->finished.store(true);
}

}  // namespace

DownloadTransfer::~DownloadTransfer() {
    StopDownloadWorker(*this);
    if (network) Curl().curl_multi_cleanup(static_cast<CURLM*>(network));
}

std::unique_ptr<DownloadTransfer> StartDownloadWorker(DownloadRequest request) {
    initialiseCurlOnce();
    auto transfer = std::make_unique<DownloadTransfer>();
    transfer->request = std::move(request);
    transfer->network = Curl().curl_multi_init();
    if (transfer->network) {
        try {
            transfer->thread = std::thread(workerThread, transfer.get());
            return transfer;
        } catch (const std::system_error&) {
        }
    }
    transfer->result.store(-1);
    transfer->finished.store(true);
    return transfer;
}

void StopDownloadWorker(DownloadTransfer& transfer) {
    {
        std::lock_guard<std::mutex> lock(transfer.wakeLock);
        transfer.abortRequested.store(true);
        if (transfer.network) Curl().curl_multi_wakeup(static_cast<CURLM*>(transfer.network));
    }
    transfer.wake.notify_all();
    if (transfer.thread.joinable()) transfer.thread.join();
}
