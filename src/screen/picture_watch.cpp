/*
 * Builds the debug log line for a watched picture. It returns an empty string unless the debug
 * window is open and the picture's number is in PictureWatchSet. The line shows the action word,
 * the number and where the running command stands.
 */
#include "screen/picture_watch.h"

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/string_utils.h"
#include "interpreter/picture_world.h"
#include "screen/picture_list.h"
#include "texts/localized_text.h"

std::string LogPictureWatch(const Game_Picture& picture, int32_t kind) {
    if (DebugWindowOpen != 1 || PictureWatchSet.count(picture.number) == 0) return "";
    static const char* const kKinds[] = {"New", "Move", "Delete"};
    // A kind outside 0 to 2 leaves the word empty, so the line shows only "/" and the "D" text.
    std::string word = kind >= 0 && kind <= 2 ? LocalizedText(kKinds[kind]) : "";
    word += "/";
    word += LocalizedText("D");
    std::string line = FormatText(LocalizedText("# PictureWatch=> %d <%s>"), picture.number, word.c_str());
    line += "\r\n    ";
    line += " -->[";
    const CommandLocation& at = RunningCommandLocation;
    // Map and common event ids of −1 are omitted; the line number is always written.
    if (at.mapEventId != -1) line += FormatText("MapEv%d/", at.mapEventId);
    if (at.commonEventId != -1) line += FormatText(LocalizedText("ｺﾓﾝ%d/"), at.commonEventId);
    line += FormatText(LocalizedText("%d行]"), at.line);
    return line;
}
