// Download command: starts a network download of a file or a text, and may
// make the interpreter wait for its end.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Download (260).
bool CmdDownload(Game_EventInterpreter& interpreter, const EventCommand& command);
