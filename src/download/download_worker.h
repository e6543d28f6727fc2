// The download worker: one thread per transfer. It performs the HTTP or HTTPS
// request on libcurl and writes the response as it arrives to a new temporary
// file beside the final one, renamed over it once whole; only a response
// that goes to a string variable is also held in memory. It touches nothing but its
// own DownloadTransfer: the main thread reads the progress through atomics and
// takes the rest only once the worker has finished.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/size_limits.h"

// The total size the status shows as unknown (-1) when the server announces none.
constexpr int32_t kUnknownDownloadLength = 100000000;
// The status of a transfer that has not opened its request yet.
constexpr int32_t kNoHttpStatus = INT32_MIN;

// Everything the worker needs, fixed by the main thread before it starts.
struct DownloadRequest {
    std::string url;
    bool isPost = false;
    std::string contentType;  // POST only
    std::string body;         // POST only
    // Empty for the system's proxy settings, "NO" for none, else "host:port".
    std::string proxy;
    // Certificate authorities to trust; empty for the system's store.
    std::string caFile;
    std::string caPath;
    bool textOnly = false;     // no file is written
    bool keepText = false;     // the response goes to a string variable
    bool isLocalhost = false;  // no waits for the server's sake
    std::string tempPath;      // absolute; the worker puts the name it made here
    std::string finalPath;     // absolute; where the response ends up
    int32_t startMilliseconds = 0;
    // Play-time seconds of the latest starts, newest first.
    std::array<int32_t, 6> startHistory{};
};

// What the main thread reports when a transfer fails; other failures are silent.
enum class DownloadFailure { None, TemporaryFile, FinalCopy };

struct DownloadTransfer {
    DownloadRequest request;

    // The main thread's play-time seconds, refreshed every frame.
    std::atomic<int32_t> playSeconds{0};
    std::atomic<bool> abortRequested{false};

    // Progress, written by the worker.
    std::atomic<int32_t> receivedBytes{0};
    std::atomic<int32_t> totalBytes{0};
    std::atomic<int32_t> bytesPerSecond{0};
    std::atomic<int32_t> elapsedSeconds{0};
    std::atomic<int32_t> remainingSeconds{0};
    std::atomic<int32_t> result{0};  // 0 running, 1 done, -1 failed
    std::atomic<int32_t> httpStatus{kNoHttpStatus};
    // Set last, after everything below.
    std::atomic<bool> finished{false};

    // The worker's own until finished is set.
    DownloadFailure failure = DownloadFailure::None;
    // The temporary file's path for its failure; the main thread names the
    // final file itself, as the game named it.
    std::string failDetail;
    std::vector<uint8_t> response;  // kept only for keepText
    // The text for the string passed what a string holds (or what memory
    // holds): it was let go, and the string gets the outcome of a text too
    // long for it.
    bool textTooLong = false;

    // Wakes the worker's waits and its network wait when an abort comes.
    std::mutex wakeLock;
    std::condition_variable wake;
    // libcurl's multi handle: made before the thread starts, closed by the
    // worker under wakeLock as it ends.
    void* network = nullptr;
    std::thread thread;

    DownloadTransfer() = default;
    DownloadTransfer(const DownloadTransfer&) = delete;
    DownloadTransfer& operator=(const DownloadTransfer&) = delete;
    // Stops a worker that still runs and waits for it.
    ~DownloadTransfer();
};

// Starts the worker on a new transfer. A worker that cannot start leaves a
// transfer that has already finished with result -1. The caller has loaded
// libcurl (Curl_Library).
std::unique_ptr<DownloadTransfer> StartDownloadWorker(DownloadRequest request);
// Asks the worker to stop at its next check, wakes it and waits for it.
void StopDownloadWorker(DownloadTransfer& transfer);
