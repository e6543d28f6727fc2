/*
 * Copies game texts to the clipboard when the Game.ini switches allow it. CopyShownMessage copies
 * a decoded message. CopyTextToClipboard copies the choice under the cursor, or else the last
 * picture in the list that has info value 8 of 1 or more, is a text picture and was last drawn
 * with some opacity.
 */
#include "shell/shown_text_clipboard.h"

#include "base/escaped_text.h"
#include "screen/pictures/picture_info.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_text.h"
#include "shell/clipboard.h"
#include "shell/game_ini.h"
#include "state/game_runtime_state.h"

void CopyShownMessage(const std::string& text) {
    if (ClipBoard_Use < 1 || MainText_to_ClipBoard < 1) return;
    SetClipboardText(EscapedDecode(text).c_str());
}

void CopyTextToClipboard() {
    if (SelectedText_to_ClipBoard_F2 < 1 || ClipBoard_Use < 1) return;
    const int32_t cursor = Game_RuntimeState.ChoiceCursor;
    std::string chosen;
    // Cursor values 0 to 9 index ChoiceTexts; any other value, such as a negative one, falls
    // through to the pictures.
    if (cursor >= 0 && cursor <= 9) {
        chosen = EscapedDecode(Game_RuntimeState.ChoiceTexts[static_cast<size_t>(cursor)]);
    } else {
        std::vector<Game_Picture>& pictures = Game_PictureList.pictures;
        auto found = pictures.rbegin();
        for (; found != pictures.rend(); ++found)
            if (GetPictureInfo(*found, 8) >= 1 && found->textFlag == 1 && found->lastDrawOpacity >= 1) break;
        if (found == pictures.rend()) return;
        chosen = EscapedDecode(TextPictureSource(*found));
    }
    SetClipboardText(EscapedDecode(chosen).c_str());
}
