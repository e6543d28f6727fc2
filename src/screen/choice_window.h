// The choice window: it opens the choices that the show-choices command left
// in Game_RuntimeState, draws the window skin, a blinking cursor over the
// current line and the lines themselves, moves the cursor over the enabled
// choices, and on decide, cancel, a special key or a click writes the branch
// result into the waiting interpreter and releases it. A choice whose line
// has no height in the layout is disabled.
#pragma once

#include <cstdint>

#include "screen/message_text.h"
#include "screen/window_skin.h"

struct Game_ChoiceWindow {
    MessageText Text;
    int32_t FadeIn = 0;  // 1: the frame fades in
    uint8_t Open = 0;
    Game_WindowSkin Skin;
    int32_t CursorCounter = 0;
    int32_t Alpha = 0;  // frame opacity
    int32_t BlinkCounter = 0;
    int32_t CursorAlpha = 0;
    int32_t Cursor = 0;  // the current choice, or the result value at close
    int32_t Visible = 0;
    int32_t X = 0;  // window position in game pixels
    int32_t Y = 0;
    int32_t Width = 0;  // size of the choice text
    int32_t Height = 0;
    int32_t OpenDelay = 0;  // frames before the window reacts and shows its text
    int32_t CloseTimer = 0;
};

// Loads the window skin and the choice cursor from system database type 10.
void LoadWindowSkin(Game_ChoiceWindow& window);
// Closes the window, storing the chosen branch into the waiting interpreter.
void CloseChoiceWindow(Game_ChoiceWindow& window);
// Once per frame; ChoiceCursor is -1 while no choice is open.
void UpdateChoiceWindow(Game_ChoiceWindow& window);
void DrawChoiceWindow(Game_ChoiceWindow& window);

// The rectangle of the window frame and of choice line i, in game pixels.
struct ChoiceRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
ChoiceRect ChoiceFrameRect(const Game_ChoiceWindow& window);
ChoiceRect ChoiceLineRect(const Game_ChoiceWindow& window, int32_t line);
