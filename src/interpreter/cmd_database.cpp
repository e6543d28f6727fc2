#include "interpreter/cmd_database.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Database commands are not connected yet: they do nothing.
bool CmdDatabaseOperation(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdDatabaseCsv(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdDatabaseInsertExtract(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
