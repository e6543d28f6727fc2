// Database commands: cell operations, CSV exchange, and inserting and extracting data.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Database operation (250).
bool CmdDatabaseOperation(Game_EventInterpreter& interpreter, const EventCommand& command);
// Database CSV (251).
bool CmdDatabaseCsv(Game_EventInterpreter& interpreter, const EventCommand& command);
// Database insert and extract (252).
bool CmdDatabaseInsertExtract(Game_EventInterpreter& interpreter, const EventCommand& command);
