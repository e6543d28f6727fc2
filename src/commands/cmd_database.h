// Database commands: 250 reads and writes single cells, names and counts;
// 251 exchanges a run of entries with a CSV file; 252 inserts, removes and
// copies entries of the variable database. All are inline commands.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

bool CmdDatabaseOperation(Game_EventInterpreter& interpreter, const EventCommand& command);
bool CmdDatabaseCsv(Game_EventInterpreter& interpreter, const EventCommand& command);
bool CmdDatabaseInsertExtract(Game_EventInterpreter& interpreter, const EventCommand& command);
