#include "shell/clipboard.h"

#include <string>

#include "base/escaped_text.h"
#include "platform/system_services.h"
#include "screen/game_runtime_state.h"
#include "shell/engine_globals.h"

bool SetClipboardText(const char* utf8) {
    if (!utf8 || !*utf8) return false;
    return Clip_SetText(utf8);
}

// The text picture under the mouse cursor, the copy's second source, is not
// read yet: the picture list holds no text pictures so far.
void CopyTextToClipboard() {
    if (SelectedText_to_ClipBoard_F2 < 1 || ClipBoard_Use < 1) return;
    const int32_t index = Game_RuntimeState.ChoiceCursorIndex;
    if (index < 0 || index > 9) return;
    const std::string chosen = EscapedDecode(Game_RuntimeState.ChoiceTexts[static_cast<size_t>(index)]);
    SetClipboardText(EscapedDecode(chosen).c_str());
}
