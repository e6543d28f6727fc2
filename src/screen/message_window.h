// The message window. Only what the runtime shell calls exists so far.
#pragma once

#include "platform/handles.h"
#include "screen/message_text.h"

struct Game_MessageWindow {
    MessageText texts[2];
    KitHandle keyWaitCursor = -1;
};

// Loads the key-wait cursor image from system database type 10.
void LoadKeyWaitCursor(Game_MessageWindow& window);
// Closes the window, clears the pending message and releases a waiting interpreter.
void CloseMessageWindow(Game_MessageWindow& window);
void UpdateMessageWindow(Game_MessageWindow& window);
void DrawMessageWindow(Game_MessageWindow& window);
