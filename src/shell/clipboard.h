// Clipboard text.
#pragma once

bool SetClipboardText(const char* utf8);
