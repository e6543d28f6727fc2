/*
 * Carries out the string operation. CmdStringOperation decodes slot 2 into a source kind and an
 * operation: kind 0 is the expanded command text, kind 1 a string variable at slot 3, kind 2 that
 * slot either direct or through a numeric variable, and kind 3 a text-input field. It reads a head
 * text from the target when the operation builds on it, computes a result, and writes head plus
 * the expanded result. StringCommand bundles the interpreter, command and decoded flags, so the
 * cutting helpers can hand the remainder back to the source variable. File, folder and Base64
 * operations end early, writing nothing, when their helper returns no text.
 */
#include "commands/cmd_string.h"

#include <algorithm>

#include "base/error_location.h"
#include "base/error_report.h"
#include "base/escaped_text.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "commands/command_shell_links.h"
#include "commands/string_file_operations.h"
#include "data/event_command.h"
#include "data/game_basic_data.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "state/game_runtime_state.h"
#include "texts/localized_text.h"
#include "variables/variable_ids.h"

namespace {

// The remove, replace and cut-at-search operations substitute this token for each backslash of the
// head before searching it.
const std::string kBackslashToken("\x01\x02\x01", 3);

// Values 0–15 come from flag bits 8–11. Codes 12 and 13 have no name but copy the source like
// kAssign. Codes 100 and 101 are internal numbers that operationOf gives the second set.
enum Operation {
    kAssign = 0,
    kAppend = 1,
    kFirstLine = 2,
    kCutFirstLine = 3,
    kCutFirstCharacter = 4,
    kReadFile = 5,
    kWriteFile = 6,
    kListFolder = 7,
    kRemoveAll = 8,
    kReplaceAll = 9,
    kCutAfterSearch = 10,
    kCutBeforeSearch = 11,
    kBase64 = 14,
    kAppendToo = 15,
    // The second operation set (flag bit 18).
    kDecodeEscapes = 100,
    kTakeLastCharacter = 101,
};

// Carries the decoded flags alongside the interpreter and command, so helpers can resolve the
// target and write back to the source.
struct StringCommand {
    Game_EventInterpreter& in;
    const EventCommand& command;
    int32_t flags = 0;
    int32_t sourceKind = 0;
    int32_t operation = 0;

    // With flag bit 0x10, slot 1 is read as a variable and its value is the target ID. Each call
    // reads it again.
    int32_t targetId() { return (flags & 0x10) ? in.ReadVariable(command.ints[1]) : command.ints[1]; }
    std::string expand(const std::string& text) {
        return ExpandTextCodes(in.eventId, in.commonId, in.mapId, false, text);
    }

    // The variable the source was read from gets the rest of a cut. Cutting
    // a line decides an indirect source as reading did; cutting a character
    // decides it by whether position 3 names a text.
    void writeBackSource(const std::string& rest, bool byStringProbe) {
        // Source kinds 0 and 3 have no variable to write back to, so they are left alone.
        const int32_t position3 = command.ints[3];
        if (sourceKind == 1) {
            in.WriteVariableString(position3, rest);
        } else if (sourceKind == 2) {
            // A source kind 2 that reads as "<<ERROR>>" is taken as indirect when cutting a
            // character.
            bool indirect = byStringProbe ? in.ReadVariableString(position3) == "<<ERROR>>"
                                          : IsNumericVariableId(position3);
            in.WriteVariableString(indirect ? in.ReadVariable(position3) : position3, rest);
        }
    }
};

// For example, flags 0x40100 set bit 18 with operation 1 and give kTakeLastCharacter. Flags
// 0x40500 give kAssign, because only 0 and 1 map in the second set.
int32_t operationOf(int32_t flags) {
    const int32_t operation = (flags >> 8) & 15;
    if (!(flags & 0x40000)) return operation;
    if (operation == 0) return kDecodeEscapes;
    if (operation == 1) return kTakeLastCharacter;
    return kAssign;
}

// These operations start from the target's current text as head. All others start from an empty
// head, so the stored value is only the expanded result.
bool takesHeadText(int32_t operation) {
    switch (operation) {
        case kAppend:
        case kWriteFile:
        case kRemoveAll:
        case kReplaceAll:
        case kCutAfterSearch:
        case kCutBeforeSearch:
        case kAppendToo:
            return true;
        default:
            return false;
    }
}

std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The first line; operation 3 gives the rest back to the source variable.
std::string firstLine(StringCommand& c, std::string source) {
    // Carriage returns are dropped first, so "a\r\nb" gives line "a" and rest "b".
    source = withoutCarriageReturns(std::move(source));
    // With no line feed the whole source is the line and the rest is empty.
    const int32_t lineFeed = EscapedFind(source, "\n", 0);
    if (c.operation == kCutFirstLine)
        c.writeBackSource(lineFeed < 0 ? std::string() : source.substr(static_cast<size_t>(lineFeed) + 1),
                          false);
    return lineFeed < 0 ? source : source.substr(0, static_cast<size_t>(lineFeed));
}

std::string cutFirstCharacter(StringCommand& c, const std::string& source) {
    // PreparedCharBytes gives the byte length of the character at position 0, or a negative value
    // when no character starts there.
    int32_t length = PreparedCharBytes(source, 0);
    if (length < 0) {
        ReportError(
            true,
            LocalizedText(
                "【文字列操作】処理に失敗しました。ファイル読み込み時の文字コードが違う可能性があります("
                "内部処理はUTF-8)"),
            source, ErrorLocationText());
        // A byte that starts no character is cut alone.
        length = 1;
    }
    size_t n = std::min(static_cast<size_t>(length), source.size());
    // An empty source cuts nothing and writes an empty rest back.
    if (n == 0 && !source.empty()) n = 1;
    c.writeBackSource(source.substr(n), true);
    return source.substr(0, n);
}

// The loop leaves last at the start of the final character. For "a" followed by a two-byte
// character, last ends at 1, so the result is the two-byte character and "a" is written back. An
// empty source writes back an empty text and returns empty.
std::string takeLastCharacter(StringCommand& c, const std::string& source) {
    size_t last = 0;
    size_t p = 0;
    while (p < source.size()) {
        last = p;
        const int32_t length = PreparedCharBytes(source, p);
        // A byte that starts no character counts as one.
        p += length < 1 ? 1 : static_cast<size_t>(length);
    }
    c.writeBackSource(source.substr(0, last), true);
    return source.substr(last);
}

void removeAll(std::string& head, const std::string& source) {
    // For example, removing "ab" from "aabb" leaves "ab" after the first pass and "" after the
    // second.
    if (source.empty()) return;
    // Each search starts again from the front: a removal can join a new occurrence.
    for (int32_t at = EscapedFind(head, source, 0); at >= 0; at = EscapedFind(head, source, 0))
        head.erase(static_cast<size_t>(at), source.size());
}

void replaceAll(std::string& head, const std::string& source, const std::string& replacement) {
    // For example, head "aaa" with source "aa" and replacement "b": a match at 0 gives "b", the
    // search resumes at 2 and finds nothing, and the tail gives "ba".
    if (source.empty()) return;
    std::string out;
    size_t from = 0;
    // The search goes on after each replacement, in the text as it was.
    for (int32_t at = EscapedFind(head, source, 0); at >= 0;
         at = EscapedFind(head, source, static_cast<int32_t>(from))) {
        out.append(head, from, static_cast<size_t>(at) - from);
        out += replacement;
        from = static_cast<size_t>(at) + source.size();
        // EscapedFind takes a 32-bit start, so the search stops once the position no longer fits.
        if (from > static_cast<size_t>(INT32_MAX)) break;
        // A text this long is refused by the store anyway.
        if (static_cast<int64_t>(out.size()) > CeilingInForce(LowerableCeiling::StringBytes)) break;
    }
    // The min keeps the tail's start within head when a break left from past its end.
    out.append(head, std::min(from, head.size()), std::string::npos);
    head = std::move(out);
}

// Operation 10 keeps the text before the first match and operation 11 the text after it. With no
// match the head becomes the literal "<<NotFound>>".
void cutAtSearch(std::string& head, const std::string& found, bool keepBefore) {
    const std::string search = withoutCarriageReturns(found);
    const int32_t at = EscapedFind(head, search, 0);
    if (at < 0) {
        head = "<<NotFound>>";
    } else if (keepBefore) {
        head.resize(static_cast<size_t>(at));
    } else {
        head.erase(0, static_cast<size_t>(at) + search.size());
    }
}

std::string readSource(StringCommand& c) {
    const int32_t position3 = c.command.ints[3];
    switch (c.sourceKind) {
        case 0:
            return c.expand(CommandText(c.command, 0));
        case 1:
            return c.in.ReadVariableString(position3);
        case 2:
            return c.in.ReadVariableString(IsNumericVariableId(position3) ? c.in.ReadVariable(position3)
                                                                          : position3);
        // Kinds above 3 read no text.
        default:
            return {};
    }
}

}  // namespace

bool CmdStringOperation(Game_EventInterpreter& in, const EventCommand& command) {
    // Fewer than four integers ends the command without a write.
    if (!CommandHasInts(command, 4)) return true;
    StringCommand c{in, command};
    c.flags = command.ints[2];
    c.sourceKind = c.flags & 15;
    c.operation = operationOf(c.flags);
    // A second field waits on its line until the open one is done.
    if (c.sourceKind == 3 && Game_RuntimeState.TextInputOpen != 0) return false;

    std::string head = takesHeadText(c.operation) ? in.ReadVariableString(c.targetId()) : std::string();
    std::string source;
    if (c.sourceKind == 3) {
        CommandShellLinks.openTextInput(in, in.ReadVariable(command.ints[3]), (c.flags & 0x1000) != 0,
                                        (c.flags & 0x2000) != 0, c.targetId(), head);
        // The head has been handed to the input field, so only the expanded result is stored
        // below.
        head.clear();
    } else {
        source = readSource(c);
    }

    std::string result;
    switch (c.operation) {
        case kAssign:
        case kAppend:
        // Codes 12 and 13 copy the source like assignment.
        case 12:
        case 13:
        case kAppendToo:
            result = source;
            break;
        case kFirstLine:
        case kCutFirstLine:
            result = firstLine(c, source);
            break;
        case kCutFirstCharacter:
            result = cutFirstCharacter(c, source);
            break;
        case kReadFile: {
            std::optional<std::string> text = ReadTextFileOrInformation(in, command, source);
            // With no text, the target keeps its value.
            if (!text) return true;
            result = *text;
            break;
        }
        case kWriteFile:
            // Returns before the write below, so the target is unchanged.
            WriteTextFile(command, source, head);
            return true;
        case kListFolder: {
            std::optional<std::string> list = ListFolder(source);
            if (!list) return true;
            result = *list;
            break;
        }
        case kRemoveAll:
            // The edited head carries the outcome; result stays empty.
            head = ReplaceAll(std::move(head), "\\", kBackslashToken);
            removeAll(head, source);
            break;
        case kReplaceAll:
            head = ReplaceAll(std::move(head), "\\", kBackslashToken);
            replaceAll(head, source, c.expand(CommandText(command, 1)));
            break;
        case kCutAfterSearch:
        case kCutBeforeSearch:
            head = ReplaceAll(std::move(head), "\\", kBackslashToken);
            cutAtSearch(head, source, c.operation == kCutAfterSearch);
            break;
        case kBase64: {
            std::optional<std::string> text = ReadFileAsBase64(source);
            if (!text) return true;
            result = *text;
            break;
        }
        case kDecodeEscapes:
            result = EscapedDecode(source);
            break;
        case kTakeLastCharacter:
            result = takeLastCharacter(c, source);
            break;
        default:
            break;
    }

    // Only the result is expanded; the head is stored as read.
    const std::string stored = head + c.expand(result);
    const int32_t target = c.targetId();
    if (IsNumericVariableId(target)) {
        // A numeric target receives the leading integer of the combined text.
        in.WriteVariable(target, LeadingInteger(stored));
    } else {
        in.WriteVariableString(target, stored);
    }
    return true;
}
