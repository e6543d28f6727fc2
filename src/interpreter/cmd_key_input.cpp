#include "interpreter/cmd_key_input.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Key input is not connected yet: the commands do nothing, and a key wait
// ends at once instead of holding the script.
bool CmdKeyInput(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdAutoKeyInput(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdKeyInputControl(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

void Game_EventInterpreter::UpdateKeyInputWait() {
    waitKey = 0;
}
