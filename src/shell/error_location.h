// Where in the game's scripts the running command is, for error texts.
#pragma once

#include <string>

std::string ErrorLocationText();

class Game_EventInterpreter;

// The chain of interpreters of a called event, one "Ev.. Common.. line.." item
// per level. Upward: the given interpreter, then its callers (" <- " CR LF
// between items). Downward: from the outermost caller down through the first
// child of each level (" -> " CR LF). Empty for a null interpreter.
std::string InterpreterCallStackText(const Game_EventInterpreter* interpreter, bool upward);
