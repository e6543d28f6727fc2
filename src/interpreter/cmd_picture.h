// Picture command: show, move, erase and change pictures.
#pragma once

#include <cstdint>
#include <string>

struct EventCommand;
class Game_EventInterpreter;

// Picture (150).
bool CmdPicture(Game_EventInterpreter& interpreter, const EventCommand& command);

// The watch lines of an operation on pictures first..last (either order):
// one line for each watched number in the range while the debug window is
// open. A delay of 1 or more is named after the operation.
void LogPictureOperation(int32_t first, int32_t last, const std::string& operation, int32_t delay);
// One watch line for picture `number`, with the place of the running command.
std::string PictureWatchLine(int32_t number, const std::string& operation);
