// System control command: engine-wide switches and settings.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// System control operations (10001).
bool CmdSystemControl(Game_EventInterpreter& interpreter, const EventCommand& command);
