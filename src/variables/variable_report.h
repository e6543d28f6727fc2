// Reports of the variable store and the databases: every one goes through
// ReportError with the flush flag, and its texts through the message lookup.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/string_utils.h"

// The message of a key in the current language, filled like printf.
std::string FormatLocalized(const char* key, ...);

// Reports three lines through ReportError with the flush flag set.
void ReportVariableError(std::string line1, std::string line2, std::string line3);

// Reports a text longer than any string holds, which is not stored at id.
void ReportStringTooLong(int32_t id);

// Sees every report of this subsystem before ReportError does; tests use it
// to read what was reported without the blocking panel.
extern std::function<void(const std::string&, const std::string&, const std::string&)> VariableReportObserver;
