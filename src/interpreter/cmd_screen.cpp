/*
 * Handlers for screen tone, transition setting, preparing and running transitions, screen shake
 * and screen scroll; each returns true at once and reads neither the interpreter nor the command,
 * so none of them changes any state.
 */
#include "interpreter/cmd_screen.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Screen commands are not connected yet: the script goes on at once.
bool CmdScreenTone(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdTransitionSetting(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdPrepareTransition(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdRunTransition(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdShakeScreen(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdScrollScreen(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
