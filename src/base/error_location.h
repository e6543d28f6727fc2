// Where in the game's scripts the running command is, for error texts.
#pragma once

#include <cstdint>
#include <string>

#include "base/link_record.h"

// The command being executed: map event ID (-1 none), common event ID (-1 none), line.
struct CommandLocation {
    int32_t mapEventId = -1;
    int32_t commonEventId = -1;
    int32_t line = 0;
};
extern CommandLocation RunningCommandLocation;

// "処理地点:【...】" for the second line of a report.
std::string ErrorLocationText();
// The place a text that ErrorLocationText made lately names, in English
// words whatever the language, for a desktop without a face for the report's
// Japanese; empty for any other text. A report may name a place other than
// the running one (a transfer's names the transfer command), so the text
// itself is looked up.
std::string EnglishErrorLocationTextOf(const std::string& text);

// What the location reaches in the interpreter, which alone knows the chain
// of calls: locationText builds the text, in English words or in the
// language's. Unconnected, the text is empty.
struct ErrorInterpreterLinksRecord {
    std::string (*locationText)(bool english) = [](bool) { return std::string(); };
};
#define ERROR_INTERPRETER_LINKS_ENTRIES(X) X(locationText)
ENGINE_LINK_RECORD(ErrorInterpreterLinksRecord, ERROR_INTERPRETER_LINKS_ENTRIES)
extern ErrorInterpreterLinksRecord ErrorInterpreterLinks;
