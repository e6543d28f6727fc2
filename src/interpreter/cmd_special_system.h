// Special system command: engine-wide switches and settings.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Special system operations (10001).
bool CmdSpecialSystem(Game_EventInterpreter& interpreter, const EventCommand& command);
