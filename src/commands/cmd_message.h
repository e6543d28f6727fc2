// Message and choice commands: show a message or choices, close the two windows.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// Show message (101).
bool CmdShowMessage(Game_EventInterpreter& interpreter, const EventCommand& command);
// Show choices (102).
bool CmdShowChoices(Game_EventInterpreter& interpreter, const EventCommand& command);
// Close the choice window (104).
bool CmdCloseChoiceWindow(Game_EventInterpreter& interpreter, const EventCommand& command);
// Close the message window (105).
bool CmdCloseMessageWindow(Game_EventInterpreter& interpreter, const EventCommand& command);
