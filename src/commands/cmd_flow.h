// Flow, wait and move-route commands: ending and erasing the running event,
// returning to the title, ending the game, freezing the screen, waiting,
// move routes and movement during events.
#pragma once

struct EventCommand;
class Game_EventInterpreter;

// End event (172).
bool CmdEndEvent(Game_EventInterpreter& interpreter, const EventCommand& command);
// Erase event (173).
bool CmdEraseEvent(Game_EventInterpreter& interpreter, const EventCommand& command);
// Return to title (174).
bool CmdReturnToTitle(Game_EventInterpreter& interpreter, const EventCommand& command);
// End game (175).
bool CmdEndGame(Game_EventInterpreter& interpreter, const EventCommand& command);
// Freeze screen (177).
bool CmdFreezeScreen(Game_EventInterpreter& interpreter, const EventCommand& command);
// Unfreeze screen (178).
bool CmdUnfreezeScreen(Game_EventInterpreter& interpreter, const EventCommand& command);
// Wait (180).
bool CmdWait(Game_EventInterpreter& interpreter, const EventCommand& command);
// Move route (201).
bool CmdMoveRoute(Game_EventInterpreter& interpreter, const EventCommand& command);
// Wait for move routes (202).
bool CmdWaitForMoveRoutes(Game_EventInterpreter& interpreter, const EventCommand& command);
// Movement during events on (230) and off (231).
bool CmdMovementDuringEventsOn(Game_EventInterpreter& interpreter, const EventCommand& command);
bool CmdMovementDuringEventsOff(Game_EventInterpreter& interpreter, const EventCommand& command);
