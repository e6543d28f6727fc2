#include "commands/cmd_message.h"

#include "commands/command_shell_links.h"
#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "screen/window_requests.h"

namespace {

constexpr int32_t kMessageDelayVariable = 9000010;  // system variable 10
constexpr int32_t kMessagePrefixString = 9900026;   // system strings 26 and 27
constexpr int32_t kMessageSuffixString = 9900027;
constexpr int32_t kShowChoicesCode = 102;

// The index of the branch result at the running command's indent.
int32_t resultSlot(Game_EventInterpreter& in) {
    return static_cast<int32_t>(&in.BranchResultAtIndent() - in.branchResults.data());
}

// Sets up the choices of a show-choices command; false when every choice
// expands to nothing, which decides the choice at once as cancel would.
bool showChoices(Game_EventInterpreter& in, const EventCommand& command) {
    const int32_t flags = CommandInt(command, 1);
    const int32_t cancel = (flags >> 4) & 0xF;
    ChoiceRequest request;
    request.count = flags & 0xF;
    request.cancelIndex = cancel - 2;
    request.specialKeys = (flags >> 8) & 0xF;
    request.resultSlot = resultSlot(in);
    bool anyText = false;
    for (size_t j = 0; j < command.texts.size(); ++j) {
        std::string choice = ExpandTextCodes(in.eventId, in.commonId, in.mapId, false, command.texts[j]);
        anyText = anyText || !choice.empty();
        request.lines += choice + "\n";
        // Choices past the tenth have no place of their own.
        if (j < request.texts.size()) request.texts[j] = std::move(choice);
    }
    in.waitMessage = 1;
    if (!anyText) {
        request.lines.clear();
        request.decided = true;
        in.BranchResultAtIndent() = cancel;
        RequestChoices(in, request);
        in.waitMessage = 0;
        return false;
    }
    RequestChoices(in, request);
    return true;
}

}  // namespace

bool CmdShowMessage(Game_EventInterpreter& in, const EventCommand& command) {
    if (WindowTextPending()) return false;
    const std::string prefix = in.ReadVariableString(kMessagePrefixString);
    const std::string suffix = in.ReadVariableString(kMessageSuffixString);
    const std::string text = ExpandTextCodes(in.eventId, in.commonId, in.mapId, false, true, &prefix, &suffix,
                                             true, CommandText(command, 0));
    in.waitMessage = 1;
    CommandShellLinks.showMessage(in, text, in.ReadVariable(kMessageDelayVariable));
    in.lineDone = 1;
    // Choices right after the message open with it, as part of this command.
    const size_t next = static_cast<size_t>(in.line) + 1;
    if (in.list && in.line >= 0 && next < in.list->size() &&
        CommandInt((*in.list)[next], 0) == kShowChoicesCode) {
        in.line += 1;
        SetChoicesWithMessage(true);
        if (!showChoices(in, (*in.list)[next])) SetChoicesWithMessage(false);
    }
    return true;
}

bool CmdShowChoices(Game_EventInterpreter& in, const EventCommand& command) {
    if (WindowTextPending()) return false;
    SetChoicesWithMessage(false);
    showChoices(in, command);
    return true;
}

bool CmdCloseChoiceWindow(Game_EventInterpreter&, const EventCommand&) {
    RequestChoiceClose();
    return true;
}

bool CmdCloseMessageWindow(Game_EventInterpreter&, const EventCommand&) {
    RequestMessageClose();
    return true;
}
