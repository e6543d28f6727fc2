#include "interpreter/cmd_download.h"

#include "data/event_command.h"
#include "interpreter/game_event_interpreter.h"

// Downloads are not connected yet: the script goes on at once.
bool CmdDownload(Game_EventInterpreter&, const EventCommand&) {
    return true;
}
