#include "interpreter/cmd_picture.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Pictures are not connected yet: the command does nothing.
bool CmdPicture(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
