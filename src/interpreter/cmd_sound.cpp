#include "interpreter/cmd_sound.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Sound commands are not connected yet: they do nothing.
bool CmdSound(Game_EventInterpreter&, const EventCommand&) {
    return true;
}

bool CmdSynthesizedVoice(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
