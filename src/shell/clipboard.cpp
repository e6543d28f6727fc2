/*
 * Puts UTF-8 text on the clipboard, refusing null or empty text.
 */
#include "shell/clipboard.h"

#include "platform/system/system_services.h"

bool SetClipboardText(const char* utf8) {
    if (!utf8 || !*utf8) return false;
    return Clip_SetText(utf8);
}
