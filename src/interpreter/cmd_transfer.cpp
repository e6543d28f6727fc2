#include "interpreter/cmd_transfer.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Transfers are not connected yet: the script goes on at once.
bool CmdTransfer(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
