// The game's common events: numbered command lists any event can call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CommonEvent {
    int32_t id = 0;
    std::string name;
};

// Indexed by common-event ID; one default record with ID 0 at program start.
extern std::vector<CommonEvent> CommonEventList;
