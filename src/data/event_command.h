// One line of an event script, as stored in map event pages and common events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/move_route.h"

struct EventCommand {
    std::vector<int32_t> ints = {0};  // element 0 is the command code; -1 ends a list
    uint8_t indent = 0;               // nesting level in the editor's tree
    std::vector<std::string> texts;
    std::vector<MoveRoute> routes;  // none, or exactly one read from a file
    // Filled by the common-event compiler; empty in a command read from a file.
    std::vector<int32_t> block;
    std::vector<int32_t*> resolved;

    // Reads the data-file form from DataReader. Damaged data throws the
    // loaders' integer exception.
    bool Read();
};

// Replaces the list with count commands read from DataReader and sets the
// last one's code to the end code. A count below 1 or beyond the bytes left
// is damage. The list grows as commands are read, so a damaged count
// allocates no more than the bytes hold.
void ReadEventCommandList(std::vector<EventCommand>& commands, int32_t count);
