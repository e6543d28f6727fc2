// Variable operation command: one or two operands combined by a calculation
// and applied to one target, or a run of targets, by an assignment.
#pragma once

#include <cstdint>

struct EventCommand;
class Game_EventInterpreter;

// Variable operation (121); always true.
bool CmdVariableOperation(Game_EventInterpreter& interpreter, const EventCommand& command);

// The clamps of script arithmetic: to ±2,000,000,000, and with the option
// set to ±999,999.
int32_t ClampToTwoBillion(int64_t value);
int32_t ClampToSixDigits(uint8_t option, int32_t value);

// The compiled forms of the command (a command whose block was filled by the
// common-event compiler), on the command's cells.
void RunCompiledVariableOperation(Game_EventInterpreter& interpreter, EventCommand& command);
