/*
 * Builds the test-play watch lines for pictures. Each entry point first checks that the debug
 * window is open and that a picture number is in PictureWatchSet. PictureWatchLine then formats
 * the number, the operation word and the place of the running command. LogPictureWatch returns its
 * line to the caller, while LogPictureOperation writes one line for each watched number of a range
 * straight to the debug log.
 */
#include "screen/pictures/picture_watch.h"

#include <algorithm>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/string_utils.h"
#include "base/token_conversion.h"
#include "screen/pictures/picture_list.h"
#include "texts/localized_text.h"

std::string LogPictureWatch(const Game_Picture& picture, int32_t kind) {
    if (DebugWindowOpen != 1 || PictureWatchSet.count(picture.number) == 0) return "";
    static const char* const kKinds[] = {"New", "Move", "Delete"};
    // A kind outside 0 to 2 leaves the word empty, so the line still shows "/" and the D text.
    std::string word = kind >= 0 && kind <= 2 ? LocalizedText(kKinds[kind]) : "";
    word += "/";
    word += LocalizedText("D");
    return PictureWatchLine(picture.number, word);
}

void LogPictureOperation(int32_t first, int32_t last, const std::string& operation, int32_t delay) {
    if (DebugWindowOpen != 1 || PictureWatchSet.empty()) return;
    // Either order works: first 7 and last 3 give lo 3 and hi 7, and watched numbers 3 to 7 each
    // get a line.
    const int32_t lo = std::min(first, last), hi = std::max(first, last);
    for (int32_t watched : PictureWatchSet) {
        if (watched < lo || watched > hi) continue;
        std::string name = operation;
        if (!operation.empty() && delay >= 1)
            name += "(" + std::string(LocalizedText("D")) + std::to_string(delay) + ")";
        AppendDebugLog(BackslashTokensToText(PictureWatchLine(watched, name)));
    }
}

std::string PictureWatchLine(int32_t number, const std::string& operation) {
    std::string line = FormatText(LocalizedText("# PictureWatch=> %d <%s>"), number, operation.c_str());
    line += "\r\n    ";
    line += " -->[";
    const CommandLocation& at = RunningCommandLocation;
    // An id of -1 means no map event or no common event, and that part is left out; a line from
    // neither shows only the line number.
    if (at.mapEventId != -1) line += FormatText("MapEv%d/", at.mapEventId);
    if (at.commonEventId != -1) line += FormatText(LocalizedText("ｺﾓﾝ%d/"), at.commonEventId);
    line += FormatText(LocalizedText("%d行]"), at.line);
    return line;
}
