#include "interpreter/cmd_save.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Save slots are not connected yet: the script goes on at once.
bool CmdSaveLoad(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdReadSaveData(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdWriteSaveData(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
