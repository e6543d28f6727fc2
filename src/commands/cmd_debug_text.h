// Test-play tools of the scripts: command 106 writes a line to the debug
// window's log, shows a message box, or watches a picture number or a
// variable; command 107 clears the log. Both are inline commands.
#pragma once

#include <cstdint>

struct EventCommand;
class Game_EventInterpreter;

bool CmdDebugText(Game_EventInterpreter& interpreter, const EventCommand& command);
bool CmdClearDebugText(Game_EventInterpreter& interpreter, const EventCommand& command);
