/*
 * Starts map-event pages and common events as the single child of the calling interpreter, and
 * reserves events to start later. CmdCallEvent splits on the target number it reads: below 500000
 * it goes to callMapEvent. Otherwise the number, made relative where asked, indexes
 * CommonEventList, and callCommonEvent copies the arguments into the callee's self slots, replaces
 * the caller's child and records where a returned value goes. CmdCallCommonEventByName finds the
 * index through CommonEventNameIndex or by loading a ".common" file. That load appends to
 * CommonEventList and so must repoint running interpreters at their moved command lists. Both
 * paths refuse a call that nestingAllows forbids.
 */
#include "commands/cmd_call.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "data/common_event.h"
#include "data/game_basic_data.h"
#include "interpreter/command_args.h"
#include "interpreter/common_event_compiler.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/interpreter_location.h"
#include "interpreter/text_codes.h"
#include "interpreter/wrap_arithmetic.h"
#include "map/game_map.h"
#include "map/map_operations.h"
#include "texts/localized_text.h"
#include "variables/game_variables.h"

// Growing the list moves the records; their command lists move with their
// commands in place, so the command being executed stays where it is.
static_assert(std::is_nothrow_move_constructible_v<CommonEvent>);

namespace {

// Targets at or above this name common events; the index is the number modulo this base, e.g.
// 500003 calls common event 3.
constexpr int32_t kCommonEventIdBase = 500000;
constexpr int32_t kRelativeCommonEventBase = 600000;
// Compared with the caller's depth counter; a depth above it refuses a numbered call.
constexpr int32_t kCommonDepthLimit = 500;

int32_t commonEventCount() {
    return static_cast<int32_t>(CommonEventList.size());
}

// 600,000 and above count from the caller's own common event (600,100 is the
// caller itself), kept within the list. With no common events at all the
// number is 0, which the caller then finds missing.
int32_t applyRelativeCommonId(const Game_EventInterpreter& in, int32_t id) {
    if (id < kRelativeCommonEventBase) return id;
    // E.g. in common event 7, 600102 gives 9 and 600099 gives 6; a result below 0 or past the last
    // event is clamped to the nearer end.
    const int64_t n = int64_t{in.commonId} + (int64_t{id} - 600100);
    return static_cast<int32_t>(std::clamp<int64_t>(n, 0, std::max(commonEventCount() - 1, 0)));
}

int32_t nestingOf(const Game_EventInterpreter& in) {
    int32_t levels = 0;
    // Counts this interpreter and each parent above it, so a top-level interpreter has nesting 1
    // and its child 2.
    for (const Game_EventInterpreter* p = &in; p; p = p->parent)
        ++levels;
    return levels;
}

// A call deeper than the engine allows is refused with the report of the
// common-event depth limit.
bool nestingAllows(const Game_EventInterpreter& in, const std::string& callee) {
    if (nestingOf(in) < kMaxCallNesting) return true;
    ReportError(
        true,
        LocalizedText("【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは呼び出されませ"
                      "んでした。"),
        callee, ErrorLocationText());
    return false;
}

std::string commonEventLabel(int32_t n) {
    return FormatText(LocalizedText("コモンイベント %d [%s]"), n,
                      CommonEventList[static_cast<size_t>(n)].name.c_str());
}

Game_EventInterpreter& freshChild(Game_EventInterpreter& in) {
    // Only one child exists at a time: any earlier child is dropped before the new one is made.
    in.children.clear();
    in.children.emplace_back();
    return in.children.front();
}

int32_t selfId(int32_t n, int32_t slot) {
    // Computed in 64 bits and then narrowed; e.g. event 4, slot 1 gives 15000401. Number arguments
    // take slots from 0 and text arguments slots from 5.
    return static_cast<int32_t>(15000000 + int64_t{n} * 100 + slot);
}

// Arguments, the child and the return value of a call of common event n.
void callCommonEvent(Game_EventInterpreter& in, const EventCommand& command, int32_t n) {
    // Bits 0–3 count the number arguments and bits 4–7 the text arguments; bit 12+j marks text j
    // as given literally; bit 24 asks for a return value.
    const int32_t flags = CommandInt(command, 2);
    const int32_t numbers = flags & 0x0F;
    const int32_t texts = (flags >> 4) & 0x0F;
    for (int32_t i = 0; i < numbers; ++i)
        Variables.SetVariable(selfId(n, i), in.ReadVariable(CommandInt(command, 3 + static_cast<size_t>(i))));
    for (int32_t j = 0; j < texts; ++j) {
        std::string value;
        // A literal text is command text 1+j, with codes expanded in the caller's context;
        // otherwise it is read from the string variable whose ID follows the number arguments.
        if (flags & (1 << (12 + j)))
            value = ExpandTextCodes(in.eventId, in.commonId, in.mapId, false, false, nullptr, nullptr, false,
                                    CommandText(command, 1 + static_cast<size_t>(j)));
        else
            value = in.ReadVariableString(CommandInt(command, 3 + static_cast<size_t>(numbers + j)));
        Variables.SetVariableString(selfId(n, 5 + j), nullptr, std::move(value));
    }

    Game_EventInterpreter& child = freshChild(in);
    // The child runs the common event's own command list under the caller's event ID, one level
    // deeper, and takes over the caller's main and parallel flags.
    child.LoadCommandList(&CommonEventList[static_cast<size_t>(n)].commands, in.eventId, n);
    child.depth = in.depth + 1;
    child.isMain = in.isMain;
    child.parent = &in;
    child.isParallel = in.isParallel;

    // Both are cleared first, so a call without a return, or to a callee whose return slot is -1,
    // leaves no return pending from an earlier call.
    in.returnTarget = 0;
    in.returnSource = 0;
    const int32_t returnSlot = CommonEventList[static_cast<size_t>(n)].returnSlot;
    if (!(flags & (1 << 24)) || returnSlot == -1) return;
    // The return target follows the text-argument IDs, and three ranges are rewritten. From map
    // event 12, 1100003 becomes 1000123 and 9190004 becomes 9100124. Targets 1600000 to 1699999
    // name a self slot of the caller's common event.
    int32_t target = CommandInt(command, 3 + static_cast<size_t>(numbers + texts));
    if (target >= 1600000 && target <= 1699999) {
        target = selfId(in.commonId, target % 100);
    } else if (target >= 9190000 && target <= 9199999) {
        target = static_cast<int32_t>(9100000 + int64_t{in.eventId} * 10 + target % 10);
    } else if (target >= 1100000 && target <= 1199999) {
        // Without a calling map event there is nowhere to store, so the error is reported and no
        // return is recorded.
        if (in.eventId == -1) {
            ReportError(true,
                        FormatText(LocalizedText("マップEvのセルフ変数に格納しようとしましたが、呼出元マップ"
                                                 "Evがありませんでした => %d"),
                                   target),
                        ErrorLocationText(), "");
            return;
        }
        target = static_cast<int32_t>(1000000 + int64_t{in.eventId} * 10 + target % 10);
    }
    in.returnTarget = target;
    in.returnSource = selfId(n, returnSlot);
}

void reportMissingInTestPlay(const std::string& detail) {
    // Outside test play a missing target is ignored without a report.
    if (TestPlay) ReportError(true, LocalizedText("【テストプレイ専用エラー】"), detail, "");
}

void callMapEvent(Game_EventInterpreter& in, const EventCommand& command, int32_t target) {
    // -1 means the calling event itself.
    if (target == -1) target = in.eventId;
    int32_t page;
    const int32_t pageArgument = CommandInt(command, 2);
    // From data version 323, a page argument below 999999 is the page number itself. Otherwise the
    // page is read from the variable one past the argument, less one, with wrapping arithmetic.
    // Older data always reads the page from a variable.
    if (LoadedBasicData.DataVersion >= 323)
        page = pageArgument < 999999 ? pageArgument : WrapSub(in.ReadVariable(WrapAdd(pageArgument, 1)), 1);
    else
        page = in.ReadVariable(pageArgument);
    // The nesting check comes before the page's commands are copied.
    if (!nestingAllows(in, "Ev" + std::to_string(target))) return;
    std::vector<EventCommand> commands;
    if (!MapEventPageCommands(target, page, commands)) {
        reportMissingInTestPlay(
            FormatText(LocalizedText("存在しないマップEv%d,ページ%dを呼び出そうとしました"),
                       in.ReadVariable(CommandInt(command, 1)), page));
        return;
    }
    Game_EventInterpreter& child = freshChild(in);
    // The commands are moved into the child first and the list pointer then set to that
    // child-owned copy, so the copy lives exactly as long as the child.
    child.ownList = std::move(commands);
    child.LoadCommandList(&child.ownList, target, -1);
    child.parent = &in;
    child.isParallel = in.isParallel;
}

// Every interpreter that runs a list of CommonEventList, by index, so that
// it can be pointed at the same list after the list has grown.
std::vector<std::pair<Game_EventInterpreter*, size_t>> interpretersInCommonEvents() {
    std::vector<std::pair<Game_EventInterpreter*, size_t>> found;
    Game_EventInterpreter::ForEachInterpreter([&](Game_EventInterpreter& interpreter) {
        // Matching uses the address of each record's commands member, which changes when the list
        // reallocates; the recorded index does not.
        for (size_t k = 0; k < CommonEventList.size(); ++k)
            if (interpreter.list == &CommonEventList[k].commands) found.emplace_back(&interpreter, k);
    });
    return found;
}

// Loads a ".common" file into the common events (once per name); the index
// of its first common event, or -1.
int32_t insertCommonFile(const std::string& name) {
    // A name loaded before returns its recorded first index without reading the file again; a
    // failed load is not recorded and is tried again next time.
    const auto inserted = InsertedCommonFiles.find(name);
    if (inserted != InsertedCommonFiles.end()) return inserted->second;
    if (!IsSafeRelativePath(name)) return -1;
    const int32_t first = commonEventCount();
    // Running interpreters are found before the load, while their list pointers still match the
    // records.
    const auto running = interpretersInCommonEvents();
    const int32_t count = LoadExtraCommonEvents(CommonEventList, GameFolder + name, first);
    // Repointed before the failure check, so the pointers match whatever the load left in the
    // list.
    for (const auto& [interpreter, index] : running)
        interpreter->list = &CommonEventList[index].commands;
    if (count == -1) return -1;
    Variables.EnsureCommonEventRows(CommonEventList.size());
    InsertedCommonFiles[name] = first;
    // Each new event's name enters the name index, replacing an earlier event of the same name;
    // the loop also stops at the list's end.
    for (int32_t i = first; i < first + count && i < commonEventCount(); ++i)
        CommonEventNameIndex[CommonEventList[static_cast<size_t>(i)].name] = i;
    // The whole common-event list is compiled again after each successful load.
    CompileCommonEvents();
    return first;
}

}  // namespace

bool CmdCallEvent(Game_EventInterpreter& in, const EventCommand& command) {
    int32_t target = in.ReadVariable(CommandInt(command, 1));
    if (target < kCommonEventIdBase) {
        callMapEvent(in, command, target);
        return true;
    }
    // The relative number is resolved first and the base stripped after; e.g. 500003 gives 3.
    const int32_t n = applyRelativeCommonId(in, target) % kCommonEventIdBase;
    if (n < 0 || n >= commonEventCount()) {
        reportMissingInTestPlay(FormatText(LocalizedText("存在しないコモンEv%dを呼び出そうとしました"),
                                           in.ReadVariable(CommandInt(command, 1)) % kCommonEventIdBase));
        return true;
    }
    // Two limits apply: the caller's depth counter here, and the parent-chain nesting in
    // nestingAllows.
    if (in.depth > kCommonDepthLimit) {
        ReportError(
            true,
            LocalizedText("【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは呼び出さ"
                          "れませんでした。"),
            commonEventLabel(n), ErrorLocationText());
        return true;
    }
    if (!nestingAllows(in, commonEventLabel(n))) return true;
    callCommonEvent(in, command, n);
    return true;
}

bool CmdReserveEvent(Game_EventInterpreter& in, const EventCommand& command) {
    const int32_t target = in.ReadVariable(CommandInt(command, 1));
    // A common event is only recorded in ReservedCommonEvent, without a range check here; a map
    // event goes to RequestMapEventStart.
    if (target >= kCommonEventIdBase)
        ReservedCommonEvent = applyRelativeCommonId(in, target) % kCommonEventIdBase;
    else
        RequestMapEventStart(target);
    return true;
}

bool CmdCallCommonEventByName(Game_EventInterpreter& in, const EventCommand& command) {
    const int32_t flags = CommandInt(command, 2);
    std::string name = CommandText(command, 0);
    // Flag bit 8 expands text codes in the name, using the current map's ID instead of the
    // interpreter's.
    if (flags & (1 << 8))
        name = ExpandTextCodes(in.eventId, in.commonId, CurrentMap.MapId, true, false, nullptr, nullptr,
                               false, std::move(name));
    int32_t n;
    // Any name containing ".common" is treated as a file to load; only a main interpreter may load
    // one, and the event called is the first one the file added.
    if (name.find(".common") != std::string::npos) {
        if (in.isMain == 0) {
            ReportError(true,
                        LocalizedText("【エラー】並列イベント中では.commonファイルの読み込みはできません。"),
                        ErrorLocationText(), "");
            return true;
        }
        if (TestPlay)
            ReportError(
                true,
                LocalizedText("【テストプレイ専用メッセージ】.commonファイル読み込み機能は2.00でサポート対"
                              "象外になりました。"),
                LocalizedText("正常動作は保証できませんのでご了承ください"), ErrorLocationText());
        n = insertCommonFile(name);
        if (n < 0) return true;
    } else {
        const auto found = CommonEventNameIndex.find(name);
        // An unknown name ends the command without a report.
        if (found == CommonEventNameIndex.end()) return true;
        n = found->second;
    }
    if (n < 0 || n >= commonEventCount()) return true;
    if (in.depth > kCommonDepthLimit)
        ReportError(true,
                    LocalizedText("コモン挿入：500階層以上呼び出そうとしています！処理を見直してください。"),
                    ErrorLocationText(), "");
    if (!nestingAllows(in, commonEventLabel(n))) return true;
    callCommonEvent(in, command, n);
    return true;
}
