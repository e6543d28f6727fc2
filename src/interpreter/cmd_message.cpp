#include "interpreter/cmd_message.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// The message and choice windows are not connected yet: the script goes on at once.
bool CmdShowMessage(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdShowChoices(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdCloseChoiceWindow(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdCloseMessageWindow(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
