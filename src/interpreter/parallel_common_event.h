// A slot of the current map for one common event whose trigger is parallel:
// it holds the interpreter that runs the common event while its condition
// holds.
#pragma once

#include <cstdint>
#include <vector>

#include "interpreter/game_event_interpreter.h"

struct ParallelCommonEvent {
    int32_t commonEvent = 0;                          // index into CommonEventList
    std::vector<Game_EventInterpreter> interpreters;  // at most one, while it runs

    // Starts the slot's interpreter (idle; the frame loads the list) when the
    // trigger and condition say so, or stops it.
    void Refresh();
};
