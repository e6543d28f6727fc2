/*
 * Fallbacks used while no window is connected: each clears the owner's waitMessage, so the script
 * never waits for a window.
 */
#include "interpreter/script_message_links.h"

#include "interpreter/game_event_interpreter.h"

void ShowNoMessage(Game_EventInterpreter& owner, const std::string&, int32_t) {
    owner.waitMessage = 0;
}

void ShowNoChoices(Game_EventInterpreter& owner, const ChoiceRequest&) {
    owner.waitMessage = 0;
}
