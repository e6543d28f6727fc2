/*
 * Positional reads of a command's integers and texts that never index past the end of either list,
 * plus the length check handlers call before they run a command.
 */
#include "interpreter/command_arguments.h"

#include "data/event_command.h"
#include "shell/error_location.h"
#include "shell/error_report.h"
#include "variables/variable_report.h"

int32_t CommandInt(const EventCommand& command, size_t index) {
    return index < command.ints.size() ? command.ints[index] : 0;
}

const std::string& CommandText(const EventCommand& command, size_t index) {
    // A function-local static gives a reference that stays valid after the call returns.
    static const std::string kEmpty;
    return index < command.texts.size() ? command.texts[index] : kEmpty;
}

bool CommandHasInts(const EventCommand& command, size_t count) {
    if (command.ints.size() >= count) return true;
    // CommandInt at index 0 gives the code, or 0 for an empty list, so the report always has a
    // code to show.
    ReportError(true,
                FormatLocalized("【イベントコマンド】 コード%d の数値が%d個しかありません（%d個必要です）",
                                CommandInt(command, 0), static_cast<int>(command.ints.size()),
                                static_cast<int>(count)),
                ErrorLocationText(), "");
    return false;
}
