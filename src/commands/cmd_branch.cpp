/*
 * Runs branch and case commands through a per-indent result slot reached by BranchResultAtIndent.
 * A branch on numbers or strings tests its conditions in order and stores the 1-based number of
 * the first that holds, or 0 when none does. Each case command after it compares that number with
 * its own: on a match it sets the slot to kCaseEntered and enters its body, otherwise it moves
 * past that body. A branch end resets the slot to kCaseEntered. The compiled numeric branch does
 * not use the cases and jumps straight to the line stored in its block.
 */
#include "commands/cmd_branch.h"

#include <string>

#include "base/escaped_text.h"
#include "interpreter/command_args.h"
#include "interpreter/compiled_cells.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "interpreter/value_comparison.h"

namespace {

// Left in the slot once a body is entered or a branch ends, so a later case at the same indent
// compares its number against this instead of a condition number.
constexpr int32_t kCaseEntered = -100;

}  // namespace

// Block layout read here: b[1] is the condition count, and only the first four are tested; b[2..5]
// are comparison kinds; b[6..9] are the line to take when condition j holds; b[10] is the line
// when none holds. Cells 2j and 2j+1 hold the two sides of condition j.
void RunCompiledBranch(Game_EventInterpreter& in, EventCommand& c) {
    // Set before any jump, so the slot reads as entered whichever line is taken.
    in.BranchResultAtIndent() = kCaseEntered;
    RefreshCompiledCells(c, in.commonId);
    const std::vector<int32_t>& b = c.block;
    const int32_t count = b[1];
    for (int32_t j = 0; j < count && j < 4; ++j) {
        const int32_t left = ReadCompiledCell(in, c, 2 * static_cast<size_t>(j));
        const int32_t right = ReadCompiledCell(in, c, 2 * static_cast<size_t>(j) + 1);
        if (CompareValues(b[2 + static_cast<size_t>(j)], left, right)) {
            in.line = b[6 + static_cast<size_t>(j)];
            return;
        }
    }
    in.line = b[10];
}

bool CmdBranchOnNumbers(Game_EventInterpreter& in, const EventCommand& command) {
    // The compiled path needs all eleven block entries and this command to be the one executing;
    // passing in.currentCommand supplies the non-const command that RunCompiledBranch takes.
    if (command.block.size() >= 11 && in.currentCommand == &command) {
        RunCompiledBranch(in, *in.currentCommand);
        return true;
    }
    // The low four bits of argument 1 give the condition count. Each condition takes three
    // arguments from argument 2 on: the left variable, the right variable or constant, and flags.
    const int32_t count = CommandInt(command, 1) & 0x0F;
    int32_t result = 0;
    for (int32_t j = 0; j < count; ++j) {
        const size_t at = 2 + 3 * static_cast<size_t>(j);
        const int32_t left = in.ReadVariable(CommandInt(command, at));
        const int32_t rightId = CommandInt(command, at + 1);
        const int32_t flags = CommandInt(command, at + 2);
        // Flag bit 4 makes the right side the constant itself, and the low four bits pick the
        // comparison; e.g. flags 0x12 compares with the constant using kind 2.
        const int32_t right = (flags & 0x10) ? rightId : in.ReadVariable(rightId);
        if (CompareValues(flags & 0x0F, left, right)) {
            result = j + 1;
            break;
        }
    }
    // Written even when nothing matched, so no number from an earlier branch stays in the slot.
    in.BranchResultAtIndent() = result;
    return true;
}

bool CmdBranchOnStrings(Game_EventInterpreter& in, const EventCommand& command) {
    const int32_t count = CommandInt(command, 1) & 0x0F;
    int32_t result = 0;
    for (int32_t j = 0; j < count; ++j) {
        // Each condition word holds the left string variable in bits 0–23, a right-side selector
        // in bits 24–27 and the comparison in bits 28–31. A nonzero selector reads the right
        // variable from the arguments after all condition words; otherwise the j-th command text
        // is used.
        const uint32_t word = static_cast<uint32_t>(CommandInt(command, 2 + static_cast<size_t>(j)));
        const std::string left = in.ReadVariableString(static_cast<int32_t>(word & 0xFFFFFF));
        std::string right =
            ((word >> 24) & 0x0F) != 0
                ? in.ReadVariableString(CommandInt(command, 2 + static_cast<size_t>(count + j)))
                : CommandText(command, static_cast<size_t>(j));
        // Text codes are expanded on the right side whether it came from a variable or from the
        // command text.
        right = ExpandTextCodes(in.eventId, in.commonId, in.mapId, false, false, nullptr, nullptr, false,
                                std::move(right));
        bool holds = false;
        switch (word >> 28) {
            case 0:
                holds = left == right;
                break;
            case 1:
                holds = left != right;
                break;
            case 2:
                // Kinds 2 and 3 look for the right text anywhere in the left or only at its start;
                // any other kind never holds.
                holds = EscapedFind(left, right, 0) >= 0;
                break;
            case 3:
                holds = EscapedFind(left, right, 0) == 0;
                break;
            default:
                break;
        }
        if (holds) {
            result = j + 1;
            break;
        }
    }
    in.BranchResultAtIndent() = result;
    return true;
}

bool CmdCaseStart(Game_EventInterpreter& in, const EventCommand& command) {
    const std::vector<int32_t>& b = command.block;
    // A block starting with 2 always jumps to b[1] less one, without looking at the slot.
    if (b.size() >= 2 && b[0] == 2) {
        in.line = b[1] - 1;
        return true;
    }
    int32_t& result = in.BranchResultAtIndent();
    if (result == CommandInt(command, 1)) {
        result = kCaseEntered;
        return true;
    }
    // A miss jumps the same way when a target is stored; otherwise the interpreter skips forward
    // at this indent.
    if (b.size() >= 2)
        in.line = b[1] - 1;
    else
        in.SkipToNextAtIndent();
    return true;
}

// Matches as CmdCaseStart does, but a miss always skips forward at the indent.
bool CmdCaseStartNoJump(Game_EventInterpreter& in, const EventCommand& command) {
    int32_t& result = in.BranchResultAtIndent();
    if (result == CommandInt(command, 1))
        result = kCaseEntered;
    else
        in.SkipToNextAtIndent();
    return true;
}

bool CmdBranchEnd(Game_EventInterpreter& in, const EventCommand&) {
    in.BranchResultAtIndent() = kCaseEntered;
    return true;
}
