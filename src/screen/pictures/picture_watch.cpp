#include "screen/pictures/picture_watch.h"

#include "base/engine_state.h"
#include "interpreter/cmd_picture.h"
#include "interpreter/script_picture_links.h"
#include "screen/pictures/picture_list.h"
#include "texts/localized_text.h"

std::string LogPictureWatch(const Game_Picture& picture, int32_t kind) {
    if (DebugWindowOpen != 1 || PictureWatchSet.count(picture.number) == 0) return "";
    static const char* const kKinds[] = {"New", "Move", "Delete"};
    std::string word = kind >= 0 && kind <= 2 ? LocalizedText(kKinds[kind]) : "";
    word += "/";
    word += LocalizedText("D");
    return PictureWatchLine(picture.number, word);
}
