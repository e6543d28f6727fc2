// Clipboard text, and the F2 copy of the text the player points at.
#pragma once

bool SetClipboardText(const char* utf8);

// F2: the highlighted entry of an open choice window goes to the clipboard as
// plain text, when "Game.ini" allows the copy.
void CopyTextToClipboard();
