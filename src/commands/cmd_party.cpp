/*
 * Runs the party-operation command by unpacking the operation (low four bits of the word at index
 * 1) and the party-wide flag (next four bits), checking the member number for operations 0 to 2,
 * and building a name for operations 1 to 3; all four values then go to PartyOperation.
 */
#include "commands/cmd_party.h"

#include "base/error_location.h"
#include "base/error_report.h"
#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "map/party_operation.h"
#include "texts/localized_text.h"

namespace {

// The literal-backslash token becomes "\" and a run of backslashes one.
std::string singleBackslashes(const std::string& name) {
    static const std::string token("\x01\x02\x01", 3);
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (name.compare(i, token.size(), token) == 0) {
            c = '\\';
            // Moving past all but the token's last character, which the loop's own increment then
            // skips.
            i += token.size() - 1;
        }
        // A backslash that follows one already written is dropped, so a, three backslashes, b
        // becomes a, one backslash, b; a token counts as a backslash for this too.
        if (c == '\\' && !out.empty() && out.back() == '\\') continue;
        out += c;
    }
    return out;
}

}  // namespace

bool CmdPartyOperation(Game_EventInterpreter& in, const EventCommand& command) {
    const int32_t flags = CommandInt(command, 1);
    const int32_t operation = flags & 0xF;
    const int32_t partyWide = (flags >> 4) & 0xF;
    int32_t member = 0;
    // Operations 0 to 2 name one follower, read through a variable; a number outside 1..6 reports
    // the error and ends the command without running the operation.
    if (operation <= 2) {
        member = in.ReadVariable(CommandInt(command, 2));
        if (member < 1) {
            ReportError(true, LocalizedText("キャラ操作エラー：「0」人目以下の値が指定されました"),
                        LocalizedText("この指定は「1」人目以上でなければなりません"), ErrorLocationText());
            return true;
        }
        if (member > 6) {
            ReportError(true, LocalizedText("キャラ操作エラー：「7」人目以上の値が指定されました"),
                        LocalizedText("この指定は「6」人目以下でなければなりません"), ErrorLocationText());
            return true;
        }
    }
    std::string name;
    if (operation >= 1 && operation <= 3) {
        if (flags & 0x100) {
            // Bit 8 of the word takes the name from the string variable given at index 3 instead
            // of from the command's own text.
            name = in.ReadVariableString(CommandInt(command, 3));
            // "<<ERROR>>" here means index 3 did not name a string variable, so its value is read
            // as a variable holding the ID of the string variable to use.
            if (name == "<<ERROR>>") name = in.ReadVariableString(in.ReadVariable(CommandInt(command, 3)));
        } else {
            name = CommandText(command, 0);
        }
        name = singleBackslashes(name);
    }
    PartyOperation(operation, partyWide, member, name);
    return true;
}
