#include "shell/error_report.h"

#include <cstdio>

#include "platform/fil.h"
#include "shell/paths.h"

std::string LastErrorText;

namespace {

std::string errorLogPath() { return Fil_ResolvePlainPath(GameFolder + "Game_ErrorLog.txt"); }

bool appendTo(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    std::string line = text + "\r\n";
    bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

void AppendErrorLog(const std::string& text) {
    std::string path = errorLogPath();
    if (appendTo(path, text)) return;
    // A log that cannot be appended to is started afresh; if that fails too the text is lost.
    std::remove(path.c_str());
    appendTo(path, text);
}

void RemoveErrorLog() { std::remove(errorLogPath().c_str()); }

// Until the report panel and the error log exist, reports go to stderr.
void ReportError(bool, std::string message, std::string location, std::string detail) {
    LastErrorText = message + "\n" + location + "\n" + detail;
    std::fprintf(stderr, "%s\n%s\n%s\n", message.c_str(), location.c_str(), detail.c_str());
}
