// The choice window. Only what the runtime shell calls exists so far.
#pragma once

#include <cstdint>

#include "screen/message_text.h"

struct Game_ChoiceWindow {
    MessageText text;
    uint8_t active = 0;
    int32_t cursorSplitCount = 1;  // vertical split of the cursor image
};

// Loads the window skin from system database type 10.
void LoadWindowSkin(Game_ChoiceWindow& window);
// Closes the window, storing the chosen branch into the waiting interpreter.
void CloseChoiceWindow(Game_ChoiceWindow& window);
// Once per frame; ChoiceCursor is -1 while no choice is open.
void UpdateChoiceWindow(Game_ChoiceWindow& window);
void DrawChoiceWindow(Game_ChoiceWindow& window);
