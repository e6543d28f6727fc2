#include "interpreter/cmd_string.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// String operations are not connected yet: the script goes on at once.
bool CmdStringOperation(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

// The text-input field is not connected yet: there is no box to draw.
void DrawTextInputBox(Game_EventInterpreter&) {}
