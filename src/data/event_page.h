// One page of a map event: its graphic, start conditions, route and commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/event_command.h"
#include "data/move_route.h"

struct EventPage {
    int32_t graphicTile = -1;  // tile used as the graphic; -1 none
    std::string graphicName;   // character image file
    std::u16string graphicNameWide;
    uint8_t direction = 2;
    uint8_t pattern = 1;
    uint8_t opacity = 255;
    uint8_t blend = 0;
    // 0 action key, 1 autorun, 2 parallel, 3 player touch, 4 event touch.
    uint8_t trigger = 0;
    // Bit 0: the condition is in use; high nibble: the comparison.
    uint8_t conditionFlags[4] = {0x20, 0x20, 0x20, 0x20};
    int32_t conditionLeft[4] = {0, 0, 0, 0};   // variable call IDs
    int32_t conditionRight[4] = {0, 0, 0, 0};  // values or variable call IDs
    MoveRoute route;                           // byte 4 holds the page's option bits
    int32_t commandCount = 0;
    std::vector<EventCommand> commands = std::vector<EventCommand>(1);
    // 0 the shadow image, 1 and 2 the trigger extents, 3 a page-choice option.
    std::vector<uint8_t> extraBytes = std::vector<uint8_t>(3, 0);

    // Reads the page in place from DataReader; damaged data throws the
    // loaders' integer exception.
    bool Read();
    // True when every start condition in use holds for the map event eventId
    // that owns the page (defined with the variable decoder it reads, in
    // interpreter/page_conditions.cpp).
    bool ConditionsMet(int32_t eventId) const;
};
