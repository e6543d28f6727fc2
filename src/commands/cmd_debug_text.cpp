/*
 * Handles the debug-text command and the command that clears the debug log. A text starting with
 * "MessageBox:" shows its expanded rest in a message box and then also logs the whole text.
 * "PictureWatch:" and "ValWatch:" add a number to, or remove it from, the picture or variable
 * watch set and return without logging. Any other text goes to the debug log with the command's
 * place appended. Logging and clearing act only while DebugWindowOpen is 1, and every watch change
 * sets DebugLogChanged.
 */
#include "commands/cmd_debug_text.h"

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/escaped_text.h"
#include "base/string_utils.h"
#include "base/token_conversion.h"
#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "platform/window/message_box.h"
#include "screen/pictures/picture_watch.h"
#include "variables/variable_ids.h"
#include "variables/variable_report.h"

namespace {

// Compares only the first length characters, and each caller passes its prefix's own length. A
// text shorter than the prefix fails the compare.
bool startsWith(const std::string& text, const char* prefix, size_t length) {
    return text.compare(0, length, prefix) == 0;
}

// Expands text codes as seen from the interpreter's map event, common event and map.
std::string expand(Game_EventInterpreter& in, const std::string& text) {
    return ExpandTextCodes(in.eventId, in.commonId, in.mapId, false, text);
}

// A line of the debug log, only while the window exists.
void logLine(const std::string& line) {
    if (DebugWindowOpen == 1) AppendDebugLog(BackslashTokensToText(line));
}

// "ON=n" starts watching n, "OFF=n" and anything else stop; n may hold codes.
struct WatchRequest {
    bool start = false;
    int32_t number = 0;
};

// Example: "ON=12" gives start with 12, while "OFF=12" and a bare "12" both give stop with 12. The
// prefix is cut before the rest is expanded, so codes in the number are expanded but the prefix
// itself is never read as a code. LeadingInteger then takes the number from the expanded rest.
WatchRequest readWatch(Game_EventInterpreter& in, std::string rest) {
    WatchRequest request;
    if (startsWith(rest, "ON=", 3)) {
        request.start = true;
        rest.erase(0, 3);
    } else if (startsWith(rest, "OFF=", 4)) {
        rest.erase(0, 4);
    }
    request.number = LeadingInteger(expand(in, rest));
    return request;
}

void watchPicture(Game_EventInterpreter& in, const std::string& rest) {
    const WatchRequest request = readWatch(in, rest);
    if (request.start) {
        PictureWatchSet.insert(request.number);
        logLine(FormatLocalized("# 開始 ﾋﾟｸﾁｬ番号監視 %d", request.number));
    } else {
        PictureWatchSet.erase(request.number);
        logLine(FormatLocalized("# 終了 ﾋﾟｸﾁｬ番号監視 %d", request.number));
    }
    DebugLogChanged = 1;
}

void watchVariable(Game_EventInterpreter& in, const std::string& rest) {
    const WatchRequest request = readWatch(in, rest);
    int32_t id = request.number;
    // The watch list holds absolute IDs, made as a write makes them.
    if (id >= 1600000 && id < 1700000) {
        id = 15000000 + in.commonId * 100 + (id - 1600000) % 100;
    } else if (id >= 1100000 && id < 1200000) {
        // A map event self variable needs a calling map event. With eventId -1 the error is
        // reported and the function returns: nothing is watched or logged, and DebugLogChanged is
        // left as it was.
        if (in.eventId == -1) {
            ReportError(
                true,
                FormatLocalized(
                    "マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d",
                    id),
                ErrorLocationText(), "");
            return;
        }
        // Example: map event 7 watching 1100003 gives 1000000 + 70 + 3 = 1000073. Only the last
        // digit is kept.
        id = 1000000 + in.eventId * 10 + (id - 1100000) % 10;
    } else if (id >= 9190000 && id < 9200000) {
        // The same shape for this range: event 2 watching 9190004 gives 9100000 + 20 + 4 =
        // 9100024.
        id = 9100000 + in.eventId * 10 + (id - 9190000) % 10;
    }
    if (request.start) {
        ValWatchList.insert(id);
        logLine(FormatLocalized("# 開始 変数監視=> %d", id));
    } else {
        ValWatchList.erase(id);
        logLine(FormatLocalized("# 停止 変数監視=> %d", id));
    }
    DebugLogChanged = 1;
}

// The text, then where the command stands, as one entry of the log.
void logDebugText(Game_EventInterpreter& in, const std::string& text) {
    // When the window is closed nothing is expanded or built.
    if (DebugWindowOpen != 1) return;
    // Line breaks become CR LF pairs before the text is decoded and converted.
    const std::string lines = ReplaceAll(expand(in, text), "\n", "\r\n");
    std::string place = " -->[";
    // Each ID part is added only when it is not -1. The line number is always added last.
    if (RunningCommandLocation.mapEventId != -1)
        place += FormatText("MapEv%d/", RunningCommandLocation.mapEventId);
    if (RunningCommandLocation.commonEventId != -1)
        place += FormatLocalized("ｺﾓﾝ%d/", RunningCommandLocation.commonEventId);
    place += FormatLocalized("%d行]", RunningCommandLocation.line);
    // Only the text is escape-decoded, not the place. Both parts are converted and appended
    // together as one entry.
    AppendDebugLog(BackslashTokensToText(EscapedDecode(lines)) + BackslashTokensToText(place));
}

}  // namespace

// Prefixes are matched exactly and in this order. The message box form falls through to
// logDebugText, so the whole text, prefix included, is also logged.
bool CmdDebugText(Game_EventInterpreter& in, const EventCommand& command) {
    const std::string& text = CommandText(command, 0);
    if (startsWith(text, "MessageBox:", 11)) {
        // The game waits inside the box until it is closed.
        const std::string shown = expand(in, text.substr(11));
        ShowGameMessageBox(shown.c_str(), "Message");
    } else if (startsWith(text, "PictureWatch:", 13)) {
        watchPicture(in, text.substr(13));
        return true;
    } else if (startsWith(text, "ValWatch:", 9)) {
        watchVariable(in, text.substr(9));
        return true;
    }
    logDebugText(in, text);
    return true;
}

// While the window is closed the log is kept and DebugLogChanged is not touched.
bool CmdClearDebugText(Game_EventInterpreter&, const EventCommand&) {
    if (DebugWindowOpen == 1) {
        DebugLogText.clear();
        DebugLogChanged = 1;
    }
    return true;
}
