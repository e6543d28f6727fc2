// The message window: it opens the text that the show-message command left
// in Game_RuntimeState, reveals it over the following frames, shows the
// key-wait cursor, and on the decide or cancel key closes and releases the
// waiting interpreter. It draws the text and the key-wait cursor only.
#pragma once

#include <cstdint>

#include "platform/system/sys.h"
#include "screen/message_text.h"

struct Game_MessageWindow {
    MessageText Text;
    uint8_t Open = 0;
    uint8_t CursorVisible = 0;
    KitHandle CursorImage = -1;  // the key-wait cursor, -1 none
    int32_t LaidOut = 0;         // 1 after a message was opened and laid out
    int32_t StartDelay = 0;      // frames left before the text starts
    int32_t CursorCounter = 0;
    int32_t CursorFrames = 1;  // vertical frames of the cursor image
    int32_t CursorWidth = 0;   // size of the whole cursor image
    int32_t CursorHeight = 0;
    uint8_t CursorLoaded = 0;
};

// Loads the key-wait cursor from system database type 10, data 0.
void LoadKeyWaitCursor(Game_MessageWindow& window);
// Closes the window, clears the pending message and releases a waiting interpreter.
void CloseMessageWindow(Game_MessageWindow& window);
// Places the text by the window position of SystemState.
void LayoutMessageWindow(Game_MessageWindow& window);
void UpdateMessageWindow(Game_MessageWindow& window);
void DrawMessageWindow(Game_MessageWindow& window);
