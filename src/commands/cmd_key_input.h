// Key input commands: waiting for or reading keys, simulated input and the
// switches of the input devices.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Key input (123).
bool CmdKeyInput(Game_EventInterpreter& interpreter, const EventCommand& command);
// Automatic key input (125).
bool CmdAutoKeyInput(Game_EventInterpreter& interpreter, const EventCommand& command);
// Key input control (126).
bool CmdKeyInputControl(Game_EventInterpreter& interpreter, const EventCommand& command);
// The run loop's turn of an interpreter that waits on a key-input command:
// reads the keys, and ends the wait once one counts.
void UpdateKeyInputWait(Game_EventInterpreter& interpreter);
