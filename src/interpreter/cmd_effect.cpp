#include "interpreter/cmd_effect.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Effects are not connected yet: the script goes on at once.
bool CmdEffect(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
