// Event calls: a map event's page or a common event run in a child
// interpreter, by number or by name, with arguments and a returned value;
// and the reservation of an event for the main interpreter.
#pragma once

#include <cstdint>

struct EventCommand;
class Game_EventInterpreter;

// Call event (210).
bool CmdCallEvent(Game_EventInterpreter& interpreter, const EventCommand& command);
// Reserve event (211).
bool CmdReserveEvent(Game_EventInterpreter& interpreter, const EventCommand& command);
// Call common event by name (300), loading a ".common" file first when named.
bool CmdCallCommonEventByName(Game_EventInterpreter& interpreter, const EventCommand& command);
