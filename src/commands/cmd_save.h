// Save-data commands: save and load, and reading and writing single values of a slot.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Save and load (220).
bool CmdSaveLoad(Game_EventInterpreter& interpreter, const EventCommand& command);
// Read save data (221).
bool CmdReadSaveData(Game_EventInterpreter& interpreter, const EventCommand& command);
// Write save data (222).
bool CmdWriteSaveData(Game_EventInterpreter& interpreter, const EventCommand& command);
