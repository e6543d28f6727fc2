// The one download that scripts can run: its start with the checks and the
// waits that spare servers, the poll once per frame that delivers the result,
// the abort, and the start-up move of the files earlier downloads left in the
// data folder. The transfer itself runs on the worker (download_worker.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "download/download_worker.h"

struct Game_Download {
    bool Running = false;  // set and cleared on the main thread only
    bool IsPost = false;
    std::string FileName;  // taken from the URL
    bool TextOnly = false;
    int32_t Result = -1;  // -1 failed, stopped or never started; 0 running; 1 done
    int32_t ReceivedBytes = 0;
    int32_t TotalBytes = 0;  // kUnknownDownloadLength when none was announced
    int32_t BytesPerSecond = 0;
    int32_t StartMilliseconds = 0;
    int32_t ElapsedSeconds = 0;
    int32_t RemainingSeconds = 0;
    int32_t TargetId = 0;   // string variable that receives the text; 0 or less: none
    std::string FinalPath;  // GameFolder + OutputText
    std::string Url;
    int32_t* BusyFlag = nullptr;  // 1 while running; null when none
    // Play-time seconds of the latest starts, newest first.
    std::array<int32_t, 6> StartHistory{-100, -100, -100, -100, -100, -100};
    std::string TempPath;
    std::string PostText;
    bool ConvertCodePage = false;  // received text is in the game's code page
    bool IsLocalhost = false;
    // Map event, common event and map of the command, for the received text's codes.
    std::array<int32_t, 3> EventContext{};
    std::string FailMessage;
    std::string FailDetail;
    std::string FailExtra;
    std::string ReceivedText;
    std::string OutputText;    // a folder ending in "/" or "\", or a file path
    std::string OutputFolder;  // OutputText after the checks, its first "/" made "\"
    // The worker's state while a transfer exists.
    std::unique_ptr<DownloadTransfer> Transfer;
};

extern Game_Download CurrentDownload;
// Received bytes, total size (-1 unknown), speed, seconds running, seconds
// left, and the result (0 running, 1 done, -1 failed or stopped).
extern std::array<int32_t, 6> DownloadStatusValues;

// Starts a transfer of the URL. False, with nothing changed, while one runs.
// True when it started, or when it was refused (reported, and the record left
// reset). textOnly: nothing is written to disk. targetId > 0: the string
// variable that receives the response as text. busy: set to 1 now and to 0
// when the transfer ends. convertCodePage: the text is in the game's code page.
bool StartDownload(const std::string& url, const std::string& output, bool textOnly, int32_t targetId,
                   int32_t* busy, bool isPost, const std::string& postText, bool convertCodePage);
// Once per frame: publishes the progress, and once the worker has ended
// delivers the text, or reports the failure and resets.
void PollDownload();
// Stops a running transfer and waits for its worker; its result is dropped.
// Nothing when none runs: a transfer whose worker has ended is delivered by
// the next poll.
void AbortDownload();
// The interpreter that holds this busy flag goes away: the end of the
// transfer leaves the flag alone.
void ForgetDownloadBusyFlag(const int32_t* flag);
// Reports the texts that are not empty, then resets the record as failed.
void ReportDownloadFailure(const std::string& message, const std::string& detail, const std::string& extra);

// At start-up: the files that downloads left in "_NetDownloadData" inside the
// data folder are moved over the data folder, and the emptied folder goes.
void ApplyNetDownloadFolder();
