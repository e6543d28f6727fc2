#include "interpreter/cmd_debug_text.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// The debug window commands are not connected yet: they do nothing.
bool CmdDebugText(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdClearDebugText(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
