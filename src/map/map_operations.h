// What the event commands and the interpreter do to the map as the map's own
// operations: its events by name and ID, their erasing, pages and start,
// the transfer, the tile flags, tile set and tile images, the alternate tile
// graphics, and the names a character is drawn with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/event_command.h"

class Game_Character;
class Game_EventInterpreter;

// The ID of the current map's event of that name (the last one in the map's
// event list); -1 when none.
int32_t MapEventIdByName(const std::string& name);
// The name of the current map's event of that ID; "<<NotFound>>" when none.
std::string MapEventNameById(int32_t id);
// Starts erasing the map event over fade frames; false when it is not on the map.
bool EraseMapEvent(int32_t eventId, int32_t fade);
// The commands of page page of the map event (a negative page: the current
// page, chosen again first); false when the event or page is missing.
bool MapEventPageCommands(int32_t eventId, int32_t page, std::vector<EventCommand>& commands);
// Sets the start request of the map event when it has commands and is not being erased.
void RequestMapEventStart(int32_t eventId);
// Loads the first map event that asked to start into the interpreter.
bool StartRequestedMapEvent(Game_EventInterpreter& interpreter);
// The list of map event eventId ended in the main interpreter: true when the
// event is on the current map (it has been turned back).
bool MapEventListEnded(int32_t eventId);
// The player, a follower or a map event still runs a forced route.
bool AnyForcedRouteRuns();

// A transfer waits while another is pending or a screen transition runs.
bool TransferBusy();
// Keeps the running command's location for an out-of-map placement report.
void NoteTransferLocation();
// The player's transfer to a map and a half-tile position at the end of the frame.
void RequestTransfer(int32_t mapId, int32_t x, int32_t y);

// Tile flag t := value (a number outside the table changes nothing); a
// negative t restores the tile set's flags.
void ChangeTileFlags(int32_t tile, int32_t value);
// The map takes tile set n; false when there is no such tile set.
bool ChangeTileset(int32_t n);
// The current map's tile image 0 (the tile set) to 31 (autotiles).
std::string TileFileName(int32_t index);
// The map setting table of the alternate tile graphics: emptied, or entry
// index set (the lists grow to it); a set asks for the tile graphics to be
// built again.
void ClearMapSettings();
void SetMapSetting(int32_t index, const std::string& name, int32_t a, int32_t b, int32_t c, int32_t d);

// The chip file name, then each overlay's name after a line feed; for a map
// event drawn as a tile "<TILE>" and the tile number.
std::string CharacterImageNames(const Game_Character& character);
