// Screen commands: tone and flash, transitions, shake and scroll.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Screen tone and flash (151).
bool CmdScreenTone(Game_EventInterpreter& interpreter, const EventCommand& command);
// Transition setting (160).
bool CmdTransitionSetting(Game_EventInterpreter& interpreter, const EventCommand& command);
// Prepare transition (161).
bool CmdPrepareTransition(Game_EventInterpreter& interpreter, const EventCommand& command);
// Run transition (162).
bool CmdRunTransition(Game_EventInterpreter& interpreter, const EventCommand& command);
// What 162 and a load by command do: captures the screen when no capture is
// held, then starts the transition; false, starting nothing, while one runs.
bool StartPreparedTransition();
// Shake screen (280).
bool CmdShakeScreen(Game_EventInterpreter& interpreter, const EventCommand& command);
// Scroll screen (281).
bool CmdScrollScreen(Game_EventInterpreter& interpreter, const EventCommand& command);
