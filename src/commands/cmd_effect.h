// Effect command: flashes, shakes, colour cycles and opacity changes of characters and pictures.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Effect (290).
bool CmdEffect(Game_EventInterpreter& interpreter, const EventCommand& command);
