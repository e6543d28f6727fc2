#include "shell/error_report.h"

#include <cstdio>

std::string LastErrorText;

// Until the report panel and the error log exist, reports go to stderr.
void ReportError(bool, std::string message, std::string location, std::string detail) {
    LastErrorText = message + "\n" + location + "\n" + detail;
    std::fprintf(stderr, "%s\n%s\n%s\n", message.c_str(), location.c_str(), detail.c_str());
}
