// One line of an event script, as stored in map event pages and common events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/move_route.h"

// The cell generation at which a compiled command's `resolved` pointers were
// taken. A copy starts at 0, which is never current: its pointers to literals
// still point into the source's integers.
struct ResolvedAt {
    uint32_t generation = 0;

    ResolvedAt() = default;
    ResolvedAt(const ResolvedAt&) noexcept {}
    ResolvedAt(ResolvedAt&&) noexcept = default;
    ResolvedAt& operator=(const ResolvedAt&) noexcept {
        generation = 0;
        return *this;
    }
    ResolvedAt& operator=(ResolvedAt&&) noexcept = default;
};

struct EventCommand {
    std::vector<int32_t> ints = {0};  // element 0 is the command code; -1 ends a list
    uint8_t indent = 0;               // nesting level in the editor's tree
    std::vector<std::string> texts;
    std::vector<MoveRoute> routes;  // none, or exactly one read from a file
    // Filled by the common-event compiler; empty in a command read from a file.
    std::vector<int32_t> block;
    std::vector<int32_t*> resolved;
    ResolvedAt resolvedAt;

    // Reads the data-file form from DataReader. Damaged data throws the
    // loaders' integer exception.
    bool Read();
};

// Replaces the list with count commands read from DataReader and sets the
// last one's code to the end code. A count below 1 or beyond the bytes left
// is damage. The list grows as commands are read, so a damaged count
// allocates no more than the bytes hold.
void ReadEventCommandList(std::vector<EventCommand>& commands, int32_t count);
