// Tile commands: tile flags, the tile set and the map tiles.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Change tile flags (240).
bool CmdChangeTileFlags(Game_EventInterpreter& interpreter, const EventCommand& command);
// Change tile set (241).
bool CmdChangeTileset(Game_EventInterpreter& interpreter, const EventCommand& command);
// Set map tiles (242).
bool CmdSetMapTiles(Game_EventInterpreter& interpreter, const EventCommand& command);
