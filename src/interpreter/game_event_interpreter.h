// The interpreter that runs one event command list. Only the fields that the
// variable store, the system variables and the error location read exist so
// far; the run loop and the commands extend this record.
#pragma once

#include <cstdint>
#include <vector>

struct EventCommand;

class Game_EventInterpreter {
  public:
    uint8_t isMain = 0;
    int32_t depth = 0;
    int32_t line = 0;  // -1 after the end of a list
    int32_t mapId = 0;
    int32_t eventId = 0;                              // -1 none once a list was cleared or loaded
    int32_t commonId = 0;                             // -1 none, as above
    std::vector<Game_EventInterpreter> children;      // the called event, at most one
    Game_EventInterpreter* parent = nullptr;          // the caller; null for a root
    const std::vector<EventCommand>* list = nullptr;  // null while idle
};
