#include "interpreter/cmd_variable_plus.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Variable operation+ is not connected yet: it does nothing.
bool CmdVariableOperationPlus(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
