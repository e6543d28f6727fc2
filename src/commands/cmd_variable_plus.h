// Variable operation+ command: positions, character and game-state information.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Variable operation+ (124).
bool CmdVariableOperationPlus(Game_EventInterpreter& interpreter, const EventCommand& command);
