#include "commands/cmd_download.h"

#include <array>
#include <cstdint>
#include <string>

#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "base/token_conversion.h"
#include "data/event_command.h"
#include "data/game_basic_data.h"
#include "download/download_guard.h"
#include "download/game_download.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "texts/localized_text.h"

namespace {

// A download as the command reads it.
struct DownloadCommandOrder {
    // Map event, common event and map of the command: the received text's
    // codes are expanded for them.
    std::array<int32_t, 3> owner{};
    std::string url;
    std::string writtenUrl;  // the URL as the command holds it, codes unexpanded
    std::string output;
    bool textOnly = false;
    int32_t target = 0;  // string variable of the received text; 0 or less: none
    int32_t* busy = nullptr;
    bool post = false;
    std::string body;
    bool convertText = true;  // the received text is in the game's code page
};

constexpr int32_t kTextOnlyBit = 1 << 0;
constexpr int32_t kWaitBit = 1 << 1;
constexpr int32_t kUrlKeepsUtf8Bit = 1 << 1;
constexpr int32_t kEncodeQueryBit = 1 << 2;
constexpr int32_t kPostBit = 1 << 4;
constexpr int32_t kBodyKeepsUtf8Bit = 1 << 5;
constexpr int32_t kEncodeBodyBit = 1 << 6;
constexpr int32_t kTextKeepsUtf8Bit = 1 << 8;

std::string expandedValues(const Game_EventInterpreter& interpreter, const std::string& text) {
    return ExpandTextCodes(interpreter.eventId, interpreter.commonId, interpreter.mapId, true, false, nullptr,
                           nullptr, false, text);
}

// A common event's own self variable (1,600,000-1,699,999) as the absolute ID
// of this common event's cell, which stays valid after the event has ended.
int32_t absoluteTarget(const Game_EventInterpreter& interpreter, int32_t target) {
    if (target >= 1600000 && target <= 1699999) return 15000000 + interpreter.commonId * 100 + target % 100;
    return target;
}

// The owner is written only while no transfer runs: a running worker's text
// belongs to the event that started it.
void startDownload(const DownloadCommandOrder& order) {
    if (CurrentDownload.Running) {
        ReportError(true,
                    LocalizedText("前のインターネット接続が未終了です、以下のURLに接続できませんでした"),
                    UrlForLog(order.writtenUrl), "");
        return;
    }
    CurrentDownload.EventContext = order.owner;
    StartDownload(order.url, order.output, order.textOnly, order.target, order.busy, order.post, order.body,
                  order.convertText);
}

}  // namespace

bool CmdDownload(Game_EventInterpreter& interpreter, const EventCommand& command) {
    const int32_t flags = CommandInt(command, 1);
    const bool hasOptions = command.ints.size() >= 4;
    const int32_t options = hasOptions ? CommandInt(command, 3) : 0;
    const bool utf8Game = LoadedBasicData.utf8Flag != 0;

    DownloadCommandOrder order;
    order.owner = {interpreter.eventId, interpreter.commonId, interpreter.mapId};
    order.writtenUrl = CommandText(command, 0);
    order.url = expandedValues(interpreter, order.writtenUrl);
    order.output = TokensToText(expandedValues(interpreter, CommandText(command, 1)));
    order.busy = (flags & kWaitBit) ? &interpreter.waitDownload : nullptr;
    order.target = absoluteTarget(interpreter, CommandInt(command, 2));
    order.textOnly = (flags & kTextOnlyBit) != 0;
    if (!(hasOptions && (options & kUrlKeepsUtf8Bit) && utf8Game))
        order.url = Utf8ToCodePage(order.url.c_str(), GameLocaleName());
    order.convertText = !(hasOptions && (options & kTextKeepsUtf8Bit) && utf8Game);
    if (hasOptions && (options & kEncodeQueryBit)) {
        const size_t query = order.url.find('?');
        if (query != std::string::npos)
            order.url = order.url.substr(0, query + 1) + UrlFormEncode(order.url.substr(query + 1));
    }
    if (hasOptions && (options & kPostBit) && command.texts.size() >= 3) {
        order.post = true;
        order.body = TokensToText(expandedValues(interpreter, CommandText(command, 2)));
        if (!((options & kBodyKeepsUtf8Bit) && utf8Game))
            order.body = Utf8ToCodePage(order.body.c_str(), GameLocaleName());
        if (options & kEncodeBodyBit) order.body = UrlFormEncode(order.body);
    }
    if (order.target == -4 || order.target == -1) return true;
    if (!IsSafeRelativePath(order.output)) {
        ReportError(
            true,
            LocalizedText("エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
            order.output, ErrorLocationText());
        return true;
    }
    startDownload(order);
    return true;
}
