/*
 * Checks that a command carries enough integers before a handler reads them; a short list is
 * reported with the command's code, the count it holds and the count needed, and the check fails.
 */
#include "interpreter/command_args.h"

#include "base/error_location.h"
#include "base/error_report.h"
#include "variables/variable_report.h"

bool CommandHasInts(const EventCommand& command, size_t count) {
    if (command.ints.size() >= count) return true;
    ReportError(true,
                FormatLocalized("【イベントコマンド】 コード%d の数値が%d個しかありません（%d個必要です）",
                                CommandInt(command, 0), static_cast<int>(command.ints.size()),
                                static_cast<int>(count)),
                ErrorLocationText(), "");
    return false;
}
