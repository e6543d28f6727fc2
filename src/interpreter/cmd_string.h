// String operation command, with its file and game-information forms and the text-input field.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// String operation (122).
bool CmdStringOperation(Game_EventInterpreter& interpreter, const EventCommand& command);
