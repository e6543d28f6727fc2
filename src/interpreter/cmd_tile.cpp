#include "interpreter/cmd_tile.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Tile commands are not connected yet: the script goes on at once.
bool CmdChangeTileFlags(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdChangeTileset(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdSetMapTiles(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
