/*
 * Writes engine reports to the game folder's error log and to the debug window's log, and hands
 * on-screen reports to the shell through ErrorPanelLinks. Every error-log write goes through
 * appendBytes, which appends and, if that fails, rewrites the file with the same bytes.
 * ReportFatalError tries the panel first and falls back to ReportStartupStop, which logs the text
 * and then shows a message box.
 */
#include "base/error_report.h"

#include "base/paths.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/window/message_box.h"
#include "texts/localized_text.h"

namespace {

// Resolved on every call from GameFolder, so each write follows the game folder in force at that
// moment.
std::string errorLogPath() {
    return Fil_ResolvePlainPath(GameFolder + "Game_ErrorLog.txt");
}

bool appendTo(const std::string& path, const std::string& bytes) {
    return GameFiles_Append(path, bytes.data(), bytes.size());
}

// Every line break of the file is one CR LF, those inside a text included.
std::string logLine(const std::string& text) {
    return WithCrLfLineEnds(text) + "\r\n";
}

void appendBytes(const std::string& bytes) {
    const std::string path = errorLogPath();
    if (appendTo(path, bytes)) return;
    // A log that cannot be appended to is started afresh; if that fails too the text is lost.
    GameFiles_WriteAll(path, bytes.data(), bytes.size());
}

}  // namespace

void AppendErrorLog(const std::string& text) {
    appendBytes(logLine(text));
}

void AppendErrorLogEntry(std::initializer_list<std::string> lines) {
    std::string bytes;
    // The whole entry is built before any write: {"a", "b"} becomes "a\r\nb\r\n", then the
    // separator and its CR LF, all in one append.
    for (const std::string& line : lines)
        bytes += logLine(line);
    appendBytes(bytes + logLine(kErrorLogSeparator));
}

void RemoveErrorLog() {
    GameFiles_Remove(errorLogPath());
}

void AppendDebugLog(const std::string& utf8Line) {
    DebugLogText += Utf8ToWide(utf8Line.c_str());
    DebugLogText += u"\r\n";
    DebugLogChanged = 1;
}

void ReportError(bool flushSaves, std::string message, std::string location, std::string detail) {
    ErrorPanelLinks.show(flushSaves, std::move(message), std::move(location), std::move(detail));
}

void ReportStartupStop(const std::string& text, const std::string& caption, std::source_location place) {
    AppendErrorLogEntry({text});
    ShowMessageBox(text.c_str(), caption.c_str(), MessageBoxButtons::Ok, place);
}

void ReportFatalError(const std::string& message, std::source_location place) {
    if (ErrorPanelLinks.show(true, message, "", "")) return;
    ReportStartupStop(message, LocalizedText("エラー"), place);
}
