// The one way command handlers read their arguments: short commands from
// damaged or hand-made data read 0 and the empty text past their end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/event_command.h"

inline int32_t CommandInt(const EventCommand& command, size_t index) {
    return index < command.ints.size() ? command.ints[index] : 0;
}

inline const std::string& CommandText(const EventCommand& command, size_t index) {
    static const std::string empty;
    return index < command.texts.size() ? command.texts[index] : empty;
}
