#include "screen/message_window.h"

#include "screen/game_runtime_state.h"

// Window images and text arrive with the message window itself.
void LoadKeyWaitCursor(Game_MessageWindow&) {}

void CloseMessageWindow(Game_MessageWindow&) {
    Game_RuntimeState.MessageOpen = 0;
}

void UpdateMessageWindow(Game_MessageWindow&) {}
void DrawMessageWindow(Game_MessageWindow&) {}
