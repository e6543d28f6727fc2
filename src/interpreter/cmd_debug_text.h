// Debug text commands: lines for the debug window, message boxes and watches.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Debug text (106).
bool CmdDebugText(Game_EventInterpreter& interpreter, const EventCommand& command);
// Clear debug text (107).
bool CmdClearDebugText(Game_EventInterpreter& interpreter, const EventCommand& command);
