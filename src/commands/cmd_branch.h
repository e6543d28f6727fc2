// Branches and cases: a branch command stores the number of the first
// condition that holds, the case commands after it at its indent enter the
// matching body, and the branch end closes it.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Branch on numbers (111).
bool CmdBranchOnNumbers(Game_EventInterpreter& interpreter, const EventCommand& command);
// Branch on strings (112).
bool CmdBranchOnStrings(Game_EventInterpreter& interpreter, const EventCommand& command);
// Case (401) and else case (420).
bool CmdCaseStart(Game_EventInterpreter& interpreter, const EventCommand& command);
// Case (402) and else case (421) without a compiled jump.
bool CmdCaseStartNoJump(Game_EventInterpreter& interpreter, const EventCommand& command);
// Branch end (499).
bool CmdBranchEnd(Game_EventInterpreter& interpreter, const EventCommand& command);

// The compiled form of a branch on numbers.
void RunCompiledBranch(Game_EventInterpreter& interpreter, EventCommand& command);
