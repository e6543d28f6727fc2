// Transfer command: moves the player or an event to a map position.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Transfer (130).
bool CmdTransfer(Game_EventInterpreter& interpreter, const EventCommand& command);
