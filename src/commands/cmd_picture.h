// Picture command: show, move, erase and change pictures.
#pragma once

#include <cstdint>
#include <string>

struct EventCommand;
class Game_EventInterpreter;

// Picture (150).
bool CmdPicture(Game_EventInterpreter& interpreter, const EventCommand& command);
