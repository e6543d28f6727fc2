// Where in the game's scripts the running command is, for error texts.
#pragma once

#include <cstdint>
#include <string>

// The command being executed: map event ID (-1 none), common event ID (-1 none), line.
struct CommandLocation {
    int32_t mapEventId = -1;
    int32_t commonEventId = -1;
    int32_t line = 0;
};
extern CommandLocation RunningCommandLocation;

// "処理地点:【...】" for the second line of a report.
std::string ErrorLocationText();

// Builds that text; the interpreter connects it, as only it knows the chain
// of calls. Without it the text is empty.
extern std::string (*ErrorLocationSource)();
