// Engine error reports: three lines (message, location, detail) written to
// "Game_ErrorLog.txt", shown over the game screen and added to the debug log.
// Every subsystem reports through ReportError; the panel and its wait belong
// to the shell, which connects them through ErrorPanelLinks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <source_location>
#include <string>

#include "base/link_record.h"

// The three lines of the last report, joined by LF.
extern std::string LastErrorText;

// The debug window's log: whole lines ending in CR LF, and whether it grew
// since the window last showed it.
extern std::u16string DebugLogText;
extern int32_t DebugLogChanged;

// The line that ends each report in "Game_ErrorLog.txt".
constexpr char kErrorLogSeparator[] = "--------------------";

// Appends the text and one CR LF to "Game_ErrorLog.txt" in the game folder.
void AppendErrorLog(const std::string& text);
// Appends an entry, each line with its CR LF and then the separator's, in one
// write: a process ended while it wrote leaves the entry whole or absent, and
// no other entry lands inside it.
void AppendErrorLogEntry(std::initializer_list<std::string> lines);
// Deletes "Game_ErrorLog.txt"; a missing file is no error, and one without
// its owner's write bit stays, as no removal takes such a file (the reports
// of the run are then lost to it).
void RemoveErrorLog();
// The one way to add to the debug log: the UTF-8 line and one CR LF.
void AppendDebugLog(const std::string& utf8Line);

// Reports a problem and holds the engine until the player acknowledges the
// panel (decide or left click, either held for eleven polls, F11 or F12).
// Silent while the scene is being rebuilt or no scene runs. With flushSaves
// the pending slot writes are written first. When the window closes during
// the report every interpreter stops and SceneIndex becomes -1. After a
// termination signal nobody answers: the report goes to the logs and
// standard error without a wait, and the game runs on to the frame's end.
void ReportError(bool flushSaves, std::string message, std::string location, std::string detail);

// What ReportError reaches in the shell. show is what ReportError does: true
// when the report was made, false when it was silent. Unconnected, a report
// is dropped.
struct ErrorPanelLinksRecord {
    bool (*show)(bool flushSaves, std::string message, std::string location,
                 std::string detail) = [](bool, std::string, std::string, std::string) { return false; };
};
#define ERROR_PANEL_LINKS_ENTRIES(X) X(show)
ENGINE_LINK_RECORD(ErrorPanelLinksRecord, ERROR_PANEL_LINKS_ENTRIES)
extern ErrorPanelLinksRecord ErrorPanelLinks;

// A stop of the start-up: the text goes to the error log, then to a message
// box (printed to stderr when headless), before the caller ends the process.
// The box is the caller's: one per cause and run, as every box.
void ReportStartupStop(const std::string& text, const std::string& caption,
                       std::source_location place = std::source_location::current());
// A failure that ends the process: reported as ReportError does while a
// scene runs, and as a start-up stop where ReportError would be silent, so
// that the player always learns why the game ended.
void ReportFatalError(const std::string& message,
                      std::source_location place = std::source_location::current());
