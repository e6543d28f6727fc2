#include "map/game_event.h"

void Game_Event::ChoosePage(int32_t appearanceOnly) {
    int32_t chosen = -1;
    for (int32_t p = static_cast<int32_t>(source.pages.size()) - 1; p >= 0; --p) {
        if (source.pages[static_cast<size_t>(p)].ConditionsMet(id)) {
            chosen = p;
            break;
        }
    }
    if (appearanceOnly || chosen == pageIndex) return;
    pageIndex = chosen;
    if (chosen < 0) {
        commands.clear();
        trigger = 0;
        startRequest = 0;
        return;
    }
    const EventPage& page = source.pages[static_cast<size_t>(chosen)];
    commands = page.commands;
    trigger = page.trigger;
    startRequest = trigger == 1 ? 1 : 0;
}
