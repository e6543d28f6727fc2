// The arguments of an event command by position: element 0 of the integers
// is the command code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct EventCommand;

// 0 past the end of the list.
int32_t CommandInt(const EventCommand& command, size_t index);
// The empty text past the end of the list.
const std::string& CommandText(const EventCommand& command, size_t index);
// True when the command holds at least `count` integers, the code included.
// A shorter list is damaged data: it is reported, and the handler does not
// run the command.
bool CommandHasInts(const EventCommand& command, size_t count);
