// Command 122, the string operation: a text from the command, a string
// variable or the player's typing, put through one operation (assign,
// append, cut lines and characters, remove, replace, cut at a search, or a
// file and game-information operation) and stored in a string variable or,
// read as a number, in a numeric one. Yielding; false only while another
// text-input field is open.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

bool CmdStringOperation(Game_EventInterpreter& interpreter, const EventCommand& command);
