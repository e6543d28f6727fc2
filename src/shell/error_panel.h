// The error report's panel over the game screen and the wait for the player
// to acknowledge it: what ReportError does once the shell is connected.
#pragma once

#include <cstdint>
#include <string>

// Writes the report to "Game_ErrorLog.txt" and the debug log, shows the
// panel and waits (see ReportError). Silent, and false, while the scene is
// being rebuilt or no scene runs.
bool ShowErrorReport(bool flushSaves, std::string message, std::string location, std::string detail);

// What the reports of this run that nobody could acknowledge have written:
// without a display they pass at once, so the run keeps to a budget.
struct UnansweredReportRecord {
    std::string last;          // the lines of the last report written
    bool repeatNoted = false;  // its repeats were said to be left out
    bool limitNoted = false;   // the run wrote as many as it may, and said so
    int32_t written = 0;
};
extern UnansweredReportRecord UnansweredReports;

// The input poll of the report's wait; tests replace it.
extern void (*ReportErrorPollInput)();
