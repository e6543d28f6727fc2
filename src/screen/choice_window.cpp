#include "screen/choice_window.h"

#include "screen/game_runtime_state.h"

// The skin arrives with the choice window itself.
void LoadWindowSkin(Game_ChoiceWindow&) {}

void CloseChoiceWindow(Game_ChoiceWindow& window) {
    window.active = 0;
}

void UpdateChoiceWindow(Game_ChoiceWindow& window) {
    if (!window.active) Game_RuntimeState.ChoiceCursor = -1;
}

void DrawChoiceWindow(Game_ChoiceWindow&) {}
