// The running interpreter and its place in the game's scripts, for error
// texts (ErrorInterpreterLinks) and the call-stack system string.
#pragma once

#include <string>

class Game_EventInterpreter;

// The interpreter whose command is being executed; null between commands.
extern Game_EventInterpreter* RunningInterpreter;

// "処理地点:【マップEv .. コモンEv .. 行 .. 】" of the running interpreter (or
// of RunningCommandLocation when none runs), with the chain of its callers;
// in the language's words, or in English ones whatever the language.
std::string RunningInterpreterLocationText(bool english);

// The chain of interpreters of a called event, one "Ev.. Common.. line.." item
// per level. Upward: the given interpreter, then its callers (" <- " CR LF
// between items). Downward: from the outermost caller down through the first
// child of each level (" -> " CR LF). Empty for a null interpreter.
std::string InterpreterCallStackText(const Game_EventInterpreter* interpreter, bool upward);
