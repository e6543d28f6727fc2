// Copies of the texts the game shows to the clipboard, as plain text, when
// the player's "Game.ini" switches them on: every shown message, and with F2
// the highlighted choice or else the text picture under the mouse cursor.
#pragma once

#include <string>

// The show-message command's copy of the message it expanded.
void CopyShownMessage(const std::string& text);
// The F2 copy.
void CopyTextToClipboard();
