// Download command: starts, waits for and stops a network download.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Download (260).
bool CmdDownload(Game_EventInterpreter& interpreter, const EventCommand& command);
