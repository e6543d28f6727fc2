// The compiler rewrites each common event's commands in place: runs of lines
// that do nothing become one jump, loops, breaks, continues, branches, cases
// and label jumps get their target lines, and the most frequent arithmetic
// and database commands get fast codes on pre-resolved integer cells.
#include "interpreter/common_event_compiler.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "data/common_event.h"
#include "interpreter/cmd_loop.h"
#include "interpreter/command_args.h"
#include "interpreter/compiled_cells.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables/game_variables.h"
#include "variables/variable_ids.h"

namespace {

// Type and field numbers must be below this to compile, and a division form needs both operands
// below it.
constexpr int32_t kLiteralLimit = 1000000;
// Operands at or above this keep their command plain.
constexpr int32_t kDatabaseIdBase = 1000000000;
// A variable operation with this target keeps its plain form.
constexpr int32_t kVariableDbTarget = 1100000000;

using List = std::vector<EventCommand>;

int32_t codeOf(const EventCommand& c) {
    return CommandInt(c, 0);
}

void setCode(EventCommand& c, int32_t code) {
    // Only reached for lines whose code already matched, so ints holds at least the code.
    c.ints[0] = code;
}

int32_t signedIndent(const EventCommand& c) {
    // The indent byte is read as signed, so 255 compares as -1, below 0.
    return static_cast<int8_t>(c.indent);
}

bool startsWith(const std::string& text, const char* prefix) {
    // rfind starting from position 0 only matches at the start of the text.
    return text.rfind(prefix, 0) == 0;
}

void clearCompiled(EventCommand& c) {
    c.block.clear();
    c.resolved.clear();
    c.resolvedAt.generation = 0;
}

// Every compiled form goes back to its plain command first, so that a second
// compile builds the same forms as the first (a branch that no longer
// compiles must not leave its cases jumping). The first line of a skip run
// keeps its code: it is skippable either way.
void revertToPlain(List& list) {
    for (EventCommand& c : list) {
        if (c.ints.empty()) continue;
        const int32_t code = c.ints[0];
        if (code >= 111000 && code <= 111006)
            setCode(c, 111);
        else if (code >= 210000 && code < 211000)
            setCode(c, 121);
        else if (code >= 250000 && code <= 250199)
            setCode(c, 250);
        else if (code == 420000)
            setCode(c, 420);
        else if (code == 171000)
            setCode(c, 171);
        else if (code == 176000)
            setCode(c, 176);
        else if (code == 179000)
            setCode(c, 179);
        else if (code == 498000 || code == 498001)
            setCode(c, 498);
        // Skip-run lines keep their block; compileSkipRuns rewrites the block of any line that
        // still starts a run.
        if (code != 103000) clearCompiled(c);
    }
}

// 103 and 103000 lines are always skippable; outside test play 107 lines and 106 lines that do not
// start with "MessageBox:" are too.
bool skippable(const EventCommand& c) {
    const int32_t code = codeOf(c);
    if (code == 103 || code == 103000) return true;
    if (TestPlay) return false;
    return code == 107 || (code == 106 && !startsWith(CommandText(c, 0), "MessageBox:"));
}

void compileSkipRuns(List& list) {
    const int32_t size = static_cast<int32_t>(list.size());
    int32_t i = 0;
    while (i < size) {
        if (!skippable(list[i])) {
            ++i;
            continue;
        }
        int32_t last = i;
        while (last + 1 < size && skippable(list[last + 1]))
            ++last;
        if (last + 1 < size && last > i) {
            setCode(list[i], 103000);
            list[i].block = {last};
        }
        i = last + 1;
    }
}

int32_t topOf(const std::vector<int32_t>& stack) {
    return stack.empty() ? -1 : stack.back();
}

void popOf(std::vector<int32_t>& stack) {
    if (!stack.empty()) stack.pop_back();
}

// Forward pass with a stack of open loop start lines over a -1 bottom: a continue inside a loop
// gets its start line now and its end line from the backward pass.
void compileLoopStarts(List& list) {
    std::vector<int32_t> starts{-1};
    for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
        EventCommand& c = list[i];
        const int32_t code = codeOf(c);
        if (IsLoopStartCode(code)) {
            starts.push_back(i);
        } else if (IsLoopEndCode(code)) {
            // An unmatched end can pop the bottom; topOf still reads -1 from the empty stack.
            popOf(starts);
        } else if (code == 176 && topOf(starts) != -1) {
            c.block = {topOf(starts), 0};
            setCode(c, 176000);
        }
    }
}

// Backward pass with a stack of loop end lines: each start meets the nearest open end below it, so
// starts and ends pair by nesting.
void compileLoopEnds(List& list) {
    std::vector<int32_t> ends{-1};
    for (int32_t i = static_cast<int32_t>(list.size()) - 1; i >= 0; --i) {
        EventCommand& c = list[i];
        const int32_t code = codeOf(c);
        if (IsLoopEndCode(code)) {
            ends.push_back(i);
        } else if (code == 170) {
            const int32_t end = topOf(ends);
            popOf(ends);
            if (end != -1) {
                // An endless loop's end jumps back to its start line.
                list[end].block = {i};
                setCode(list[end], 498000);
            }
        } else if (code == 171) {
            // A break inside a loop jumps straight to the loop end.
            if (topOf(ends) != -1) {
                c.block = {topOf(ends)};
                setCode(c, 171000);
            }
        } else if (code == 179 || code == 179000) {
            const int32_t end = topOf(ends);
            // A counted loop without its end keeps its plain form.
            if (CommandInt(c, 1) == 0 && end != -1) {
                c.block = {end};
                setCode(c, 179000);
            }
            // The end is paired even when the start stays plain: it becomes 498001 pointing back
            // at the start.
            popOf(ends);
            if (end != -1) {
                list[end].block = {i};
                setCode(list[end], 498001);
            }
        } else if (code == 176000) {
            // A continue whose loop has no end, or which the forward pass did not mark, goes back
            // to plain 176.
            if (topOf(ends) != -1 && c.block.size() == 2) {
                c.block[1] = topOf(ends);
            } else {
                setCode(c, 176);
                c.block.clear();
            }
        }
    }
}

// A jump compiles only when its label name has no backslash; block is {1, target, n} followed by n
// (first, second) operation pairs, so two operations give seven entries. A missing label leaves
// the block empty.
void compileLabelJump(List& list, int32_t line) {
    EventCommand& c = list[line];
    c.block.clear();
    if (c.texts.empty() || c.texts[0].find('\\') != std::string::npos) return;
    const LabelJump jump =
        FindLabel(list, line, c.texts[0], [](const EventCommand& label) { return CommandText(label, 0); });
    if (jump.target < 0) return;
    c.block = {1, jump.target, static_cast<int32_t>(jump.operations.size())};
    for (const auto& [first, second] : jump.operations) {
        c.block.push_back(first);
        c.block.push_back(second);
    }
}

// The first line after line with the same indent, or -1.
int32_t nextAtIndent(const List& list, int32_t line) {
    const int32_t indent = signedIndent(list[line]);
    for (int32_t i = line + 1; i < static_cast<int32_t>(list.size()); ++i)
        if (signedIndent(list[i]) == indent) return i;
    return -1;
}

// A case already given a block by its branch is left alone; any other gets {1, next line at its
// indent}, and a 420 becomes 420000, which the dispatcher runs itself.
void compileCase(List& list, int32_t line) {
    EventCommand& c = list[line];
    if (!c.block.empty()) return;
    const int32_t next = nextAtIndent(list, line);
    if (next < 0) return;
    c.block = {1, next};
    if (codeOf(c) == 420) setCode(c, 420000);
}

// block[1] holds the condition count, block[2..5] each condition's kind, block[6..9] each
// condition's case line and block[10] the line taken when the compare fails. More than four
// conditions, unresolved cells, six or more cases or no 499 end leave the branch plain.
void compileBranch(List& list, int32_t line, int32_t commonIndex) {
    EventCommand& c = list[line];
    c.block.clear();
    c.resolved.clear();
    const int32_t count = CommandInt(c, 1) & 0x0F;
    if (count > 4) return;
    c.block.assign(12, 0);
    c.block[1] = count;
    if (!ResolveCompiledCells(c, commonIndex)) {
        clearCompiled(c);
        return;
    }
    std::vector<int32_t> block = std::move(c.block);
    c.block.clear();
    for (int32_t j = 0; j < count; ++j)
        block[2 + j] = CommandInt(c, 4 + 3 * static_cast<size_t>(j)) & 0x0F;

    const int32_t indent = signedIndent(c);
    std::vector<int32_t> caseLines;
    std::vector<bool> slotHasCase(6, false);
    int32_t slots = 0;
    int32_t end = -1;
    // Only lines at the branch's own indent count; a lower indent ends the scan.
    for (int32_t i = line + 1; i < static_cast<int32_t>(list.size()) && slots < 6; ++i) {
        const int32_t at = signedIndent(list[i]);
        if (at < indent) break;
        if (at != indent) continue;
        const int32_t code = codeOf(list[i]);
        if (code == 499) {
            end = i;
            break;
        }
        if (code == 401) {
            block[6 + std::min(slots, 5)] = i;
            slotHasCase[static_cast<size_t>(std::min(slots, 5))] = true;
            caseLines.push_back(i);
            ++slots;
        } else if (code == 420 || code == 420000) {
            caseLines.push_back(i);
            ++slots;
        }
    }
    if (slots >= 6 || end < 0) {
        clearCompiled(c);
        return;
    }
    // Each case gets {2, end} and plain code 420, so compileCase, which reaches these later lines
    // in the same pass, leaves them alone.
    for (int32_t caseLine : caseLines) {
        if (codeOf(list[caseLine]) == 420000) setCode(list[caseLine], 420);
        list[caseLine].block = {2, end};
    }
    // A condition without its case (damaged data) leaves the branch.
    for (int32_t j = 0; j < count; ++j)
        if (!slotHasCase[static_cast<size_t>(j)]) block[6 + static_cast<size_t>(j)] = end;
    // The failing target is the first 420 or 499 at the branch's indent.
    block[10] = end;
    for (int32_t i = line + 1; i < end; ++i) {
        const int32_t code = codeOf(list[i]);
        if (signedIndent(list[i]) == indent && (code == 420 || code == 499)) {
            block[10] = i;
            break;
        }
    }
    block[0] = 1;
    c.block = std::move(block);
    // A single condition becomes 111000 + its kind, the fast compare the dispatcher runs itself:
    // kind 3 gives 111003. Branches with more conditions keep code 111 with the block.
    if (count == 1) setCode(c, 111000 + c.block[2]);
}

// Compiles only when ints[4] has its low byte and bit 16 clear and both operands are numeric
// variable ids below kDatabaseIdBase; bits 8 to 11 pick the assignment and bits 12 to 15 the
// calculation.
void compileVariableOperation(EventCommand& c, int32_t commonIndex) {
    c.block.clear();
    c.resolved.clear();
    if (c.ints.size() < 5) return;
    const int32_t target = c.ints[1];
    const int32_t operand1 = c.ints[2];
    const int32_t operand2 = c.ints[3];
    const int32_t flags = c.ints[4];
    if (target == kVariableDbTarget || (flags & 0xFF) != 0 || (flags & 0x10000) != 0) return;
    if (!IsNumericVariableId(operand1) || !IsNumericVariableId(operand2)) return;
    if (operand1 >= kDatabaseIdBase || operand2 >= kDatabaseIdBase) return;
    c.block.assign(8, 0);
    if (!ResolveCompiledCells(c, commonIndex)) {
        c.resolved.clear();
        return;
    }
    const int32_t assignment = (flags >> 8) & 0x0F;
    const int32_t calculation = (flags >> 12) & 0x0F;
    c.block[1] = assignment;
    c.block[2] = calculation;
    // block[0] is 2 for an add or subtract whose second operand is 0, else 1.
    c.block[0] = (calculation == 0 || calculation == 1) && operand2 == 0 ? 2 : 1;
    if (assignment < 4 && calculation < 3) {
        // Assignment 2 with calculation 1 gives 210021: target minus (operand 1 - operand 2).
        setCode(c, 210000 + 10 * assignment + calculation);
    } else if (assignment == 4 && operand1 < kLiteralLimit && operand2 < kLiteralLimit) {
        // Division compiles only with both operands literal and a divisor that cannot be 0; the
        // sum is taken in 64 bits so it cannot overflow.
        if (calculation == 0 && int64_t{operand1} + operand2 != 0) setCode(c, 210040);
        if (calculation == 1 && operand1 != operand2) setCode(c, 210041);
    }
}

// Type, data and field given by name become numbers (the numbers stay in
// the command). False when a data or field name is missing: nothing more
// is done for the command.
bool resolveDatabaseNames(EventCommand& c, int32_t selector) {
    // Bits 16, 17 and 18 of ints[4] mark a type, data or field given by name in texts[1], texts[2]
    // and texts[3]; each name found writes its number into ints[1], ints[2] or ints[3]. A bit is
    // cleared only when the integers it checks are not -3.
    if (c.ints.size() < 5 || selector < 0 || selector > 2) return true;
    int32_t& flags = c.ints[4];
    const DbNameRow& names = DbNameIndex[selector];
    if ((flags & (1 << 16)) && c.texts.size() >= 2) {
        const auto type = names.typeMaps.find(c.texts[1]);
        if (type != names.typeMaps.end()) {
            c.ints[1] = type->second;
            if (CommandInt(c, 2) != -3 && CommandInt(c, 3) != -3) flags &= ~(1 << 16);
        }
    }
    const int32_t type = c.ints[1];
    if (type < 0 || type >= kLiteralLimit || c.texts.size() < 2) return true;
    const size_t t = static_cast<size_t>(type);
    // Data names are looked up only for selectors 1 and 2.
    if (selector != 0 && (flags & (1 << 17))) {
        if (t >= names.dataMaps.size()) return false;
        const auto data = names.dataMaps[t].find(CommandText(c, 2));
        if (data == names.dataMaps[t].end()) return false;
        if (c.ints.size() > 2) c.ints[2] = data->second;
        if (CommandInt(c, 3) != -3) flags &= ~(1 << 17);
    }
    if (flags & (1 << 18)) {
        if (t >= names.fieldMaps.size()) return false;
        const auto field = names.fieldMaps[t].find(CommandText(c, 3));
        if (field == names.fieldMaps[t].end()) return false;
        if (c.ints.size() > 3) c.ints[3] = field->second;
        if (CommandInt(c, 2) != -3) flags &= ~(1 << 18);
    }
    return true;
}

// Compiles only with a literal, non-negative type, data and field, data given by number, no low
// flag bits and a number field (code 1000 to 1999); block becomes {1, column, operation, bits 12
// to 15 of ints[4], in range}.
void compileDatabaseOperation(EventCommand& c, int32_t commonIndex) {
    const int32_t selector = (CommandInt(c, 4) >> 8) & 0x0F;
    if (!resolveDatabaseNames(c, selector)) return;
    Database* db = DatabaseBySelector(selector);
    if (!db) return;
    c.block.clear();
    c.resolved.clear();
    if (c.ints.size() < 6) return;
    const int32_t type = c.ints[1];
    const int32_t data = c.ints[2];
    const int32_t field = c.ints[3];
    const int32_t flags = c.ints[4];
    const int32_t value = c.ints[5];
    if (!IsNumericVariableId(value) || value >= kDatabaseIdBase) return;
    if (type >= kLiteralLimit || field >= kLiteralLimit || type < 0 || data < 0 || field < 0) return;
    if ((flags & 0x0F) != 0 || (flags & (1 << 17)) != 0) return;
    const int32_t count = db->DataCount(type);
    // The field is checked against FieldCount before fieldCodes is indexed.
    if (count < 0 || field >= db->FieldCount(type)) return;
    const int32_t fieldCode = db->types[static_cast<size_t>(type)].fieldCodes[static_cast<size_t>(field)];
    if (fieldCode < 1000 || fieldCode > 1999) return;
    c.block = {1, fieldCode - 1000, (flags >> 4) & 0x0F, (flags >> 12) & 0x0F, 0};
    if (!ResolveCompiledCells(c, commonIndex)) {
        clearCompiled(c);
        return;
    }
    // Bits 12 to 15 pick the code: 0 gives 250100, which writes the cell, and 1 gives 250101,
    // which reads it.
    setCode(c, 250100 + c.block[3]);
    // Data below the current count lets 250100 skip its count growth; selector 0 always keeps the
    // check.
    c.block[4] = selector != 0 && data < count ? 1 : 0;
}

// Order matters: loop starts are marked before the backward pass fills each continue's end line,
// and a branch comes before its cases, so their blocks are set before compileCase reaches them.
void compileList(List& list, int32_t commonIndex) {
    revertToPlain(list);
    compileSkipRuns(list);
    compileLoopStarts(list);
    compileLoopEnds(list);
    for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
        EventCommand& c = list[i];
        switch (codeOf(c)) {
            case 106:
                // Outside test play a 106 line that does not start with "MessageBox:" becomes 103.
                if (!TestPlay && !c.texts.empty() && !startsWith(c.texts[0], "MessageBox:")) setCode(c, 103);
                break;
            case 213:
                compileLabelJump(list, i);
                break;
            case 401:
            case 420:
                compileCase(list, i);
                break;
            case 111:
                compileBranch(list, i, commonIndex);
                break;
            case 121:
                compileVariableOperation(c, commonIndex);
                break;
            case 250:
                compileDatabaseOperation(c, commonIndex);
                break;
            default:
                break;
        }
    }
}

// In test play a variable watch needs every value to pass through the
// ordinary reads and writes, so nothing is compiled.
bool variableWatchUsed() {
    if (!TestPlay) return false;
    for (const CommonEvent& event : CommonEventList)
        for (const EventCommand& c : event.commands)
            if (codeOf(c) == 106 && !c.texts.empty() && startsWith(c.texts[0], "ValWatch:")) return true;
    return false;
}

}  // namespace

// Compiles every common event, passing its index so cells resolve against it; in test play with a
// "ValWatch:" line it shows a title notice, pumps messages, waits and compiles nothing.
void CompileCommonEvents() {
    if (variableWatchUsed()) {
        Win_SetTitle(
            LocalizedText("* ValWatch機能が使われているためコモンイベント高速化「オフ」で起動します。"));
        Win_ProcessMessage();
        Sys_Wait(400);
        return;
    }
    for (size_t k = 0; k < CommonEventList.size(); ++k) {
        // Window messages are pumped every 40 events so the window keeps responding during a long
        // compile.
        if (k % 40 == 0) Win_ProcessMessage();
        compileList(CommonEventList[k].commands, static_cast<int32_t>(k));
    }
}
