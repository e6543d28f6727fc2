// Party operation command: the player's followers and their graphics.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Party operation (270).
bool CmdPartyOperation(Game_EventInterpreter& interpreter, const EventCommand& command);
