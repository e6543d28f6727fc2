#include "interpreter/cmd_special_system.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Special system operations are not connected yet: the script goes on at once.
bool CmdSpecialSystem(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
