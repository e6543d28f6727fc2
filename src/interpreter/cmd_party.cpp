#include "interpreter/cmd_party.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Party operations are not connected yet: the script goes on at once.
bool CmdPartyOperation(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
