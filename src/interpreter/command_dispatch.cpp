// The dispatcher: executes the running list from the current line, inline
// commands and the compiled fast codes back to back, until a command yields.
#include <algorithm>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/string_utils.h"
#include "interpreter/command_args.h"
#include "interpreter/compiled_cells.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/script_command_links.h"
#include "interpreter/script_map_links.h"
#include "interpreter/script_scene_links.h"
#include "interpreter/value_comparison.h"
#include "interpreter/wrap_arithmetic.h"
#include "platform/system/sys.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/database_startup.h"

namespace {

// Marks the branch result at the current indent as a case already entered; a 420000 case compares
// that result with its own number in ints[1].
constexpr int32_t kCaseEntered = -100;

// t, x, y: target, operand 1 and operand 2 of fast code 210000 + 10 × s + k.
// False for the codes of the family that do nothing.
inline bool fastVariableCode(int32_t code, int32_t t, int32_t x, int32_t y, int32_t& result) {
    // s picks how the result meets t (0 assign, 1 add, 2 subtract, 3 multiply, 4 divide) and k how
    // x and y combine (0 add, 1 subtract, 2 multiply), all with wrapping; for example 210021 with
    // t = 10, x = 7, y = 3 gives 10 - (7 - 3) = 6.
    switch (code) {
        case 210000:
            result = WrapAdd(x, y);
            return true;
        case 210001:
            result = WrapSub(x, y);
            return true;
        case 210002:
            result = WrapMul(x, y);
            return true;
        case 210010:
            result = WrapAdd(t, WrapAdd(x, y));
            return true;
        case 210011:
            result = WrapAdd(t, WrapSub(x, y));
            return true;
        case 210012:
            result = WrapAdd(t, WrapMul(x, y));
            return true;
        case 210020:
            result = WrapSub(t, WrapAdd(x, y));
            return true;
        case 210021:
            result = WrapSub(t, WrapSub(x, y));
            return true;
        case 210022:
            result = WrapSub(t, WrapMul(x, y));
            return true;
        case 210030:
            result = WrapMul(t, WrapAdd(x, y));
            return true;
        case 210031:
            result = WrapMul(t, WrapSub(x, y));
            return true;
        case 210032:
            result = WrapMul(WrapMul(t, x), y);
            return true;
        case 210040:
        case 210041: {
            // The compiler writes these only with a constant divisor that is not 0.
            const int32_t divisor = code == 210040 ? WrapAdd(x, y) : WrapSub(x, y);
            // A zero divisor writes nothing, so the target keeps its value.
            if (divisor == 0) return false;
            result = WrapDiv(t, divisor);
            return true;
        }
        default:
            return false;
    }
}

// x op y of the database cell codes; false when nothing is written.
bool databaseOperation(int32_t operation, int32_t x, int32_t y, int32_t& result) {
    // x is the value being changed and y the operand: 0 overwrites with y, 1 to 3 add, subtract
    // and multiply with wrapping, and 6 and 7 keep the larger or the smaller value.
    switch (operation) {
        case 0:
            result = y;
            return true;
        case 1:
            result = WrapAdd(x, y);
            return true;
        case 2:
            result = WrapSub(x, y);
            return true;
        case 3:
            result = WrapMul(x, y);
            return true;
        case 4:
            // Division by zero writes nothing, while remainder by zero below writes 0: with x = 7
            // and y = 0, operation 4 leaves the target and operation 5 sets it to 0.
            if (y == 0) return false;
            result = WrapDiv(x, y);
            return true;
        case 5:
            result = y == 0 ? 0 : WrapRem(x, y);
            return true;
        case 6:
            result = std::max(x, y);
            return true;
        case 7:
            result = std::min(x, y);
            return true;
        default:
            return false;
    }
}

// The number cell of a database entry, or null.
int32_t* databaseCell(Database& db, int32_t type, int32_t data, int32_t column) {
    // Any out-of-range type, data or column gives null, so callers read a default or skip the
    // write.
    if (type < 0 || static_cast<size_t>(type) >= db.types.size() || data < 0 || column < 0) return nullptr;
    std::vector<DatabaseDataEntry>& entries = db.types[static_cast<size_t>(type)].entries;
    if (static_cast<size_t>(data) >= entries.size()) return nullptr;
    std::vector<int32_t>& numbers = entries[static_cast<size_t>(data)].numbers;
    return static_cast<size_t>(column) < numbers.size() ? &numbers[static_cast<size_t>(column)] : nullptr;
}

// block[1] is the column, block[2] the operation and block[4] whether the data index was below the
// count at compile time; compiled cell 1 gives the data index and cell 2 the variable side.
void runDatabaseCell(Game_EventInterpreter& in, EventCommand& c) {
    if (c.block.size() < 5) return;
    RefreshCompiledCells(c, in.commonId);
    const int32_t data = ReadCompiledCell(in, c, 1);
    // A negative data index is reported and nothing is read or written.
    if (data < 0) {
        ReportError(true, FormatText(LocalizedText("DB操作：データ番号がマイナスです！ => データ %d"), data),
                    ErrorLocationText(), "");
        return;
    }
    // Bits 8 to 11 of ints[4] pick the database; an unknown selector does nothing.
    Database* db = DatabaseBySelector((CommandInt(c, 4) >> 8) & 0x0F);
    if (!db) return;
    const int32_t type = CommandInt(c, 1);
    const int32_t column = c.block[1];
    const int32_t operation = c.block[2];
    int32_t result = 0;
    // 250100 writes into the database: cell = cell op variable.
    if (CommandInt(c, 0) == 250100) {
        // Writing past the last data entry first grows the count to data + 1, taken in 64 bits and
        // capped at INT32_MAX; with data 5 and a count of 3 the count becomes 6. The cells are
        // then resolved again against the new count.
        if (c.block[4] != 1 && db->DataCount(type) <= data) {
            db->SetDataCount(type, static_cast<int32_t>(std::min<int64_t>(int64_t{data} + 1, INT32_MAX)));
            RefreshCompiledCells(c, in.commonId);
        }
        int32_t* cell = databaseCell(*db, type, data, column);
        if (cell && databaseOperation(operation, *cell, ReadCompiledCell(in, c, 2), result)) *cell = result;
        return;
    }
    // 250101 reads the cell into the variable: variable = variable op cell, with a missing cell
    // read as the field default in resolved[3] when there is one, else 0.
    int32_t* cell = databaseCell(*db, type, data, column);
    const int32_t* fieldDefault = c.resolved.size() > 3 ? c.resolved[3] : nullptr;
    const int32_t value = cell ? *cell : (fieldDefault ? *fieldDefault : 0);
    if (databaseOperation(operation, ReadCompiledCell(in, c, 2), value, result))
        WriteCompiledCell(in, c, 2, result);
}

// Applies 250000 to 250003 to the two resolved cells: assign, add, subtract, and any other code
// multiplies; a missing cell makes it do nothing.
void runCellAssignment(EventCommand& c) {
    if (c.resolved.size() < 2 || !c.resolved[0] || !c.resolved[1]) return;
    int32_t& target = *c.resolved[0];
    const int32_t value = *c.resolved[1];
    switch (CommandInt(c, 0)) {
        case 250000:
            target = value;
            break;
        case 250001:
            target = WrapAdd(target, value);
            break;
        case 250002:
            target = WrapSub(target, value);
            break;
        default:
            target = WrapMul(target, value);
            break;
    }
}

}  // namespace

// Returns true whenever control goes back to the run loop for a scene rebuild, the end of the
// list, a termination request or the step budget; a yielding handler's own result is returned as
// it is.
bool Game_EventInterpreter::ExecuteCommands() {
    // The loop adds 1 before each command, so starting one line back runs the current line first;
    // every jump below likewise sets line to the line just before the first one to run.
    line -= 1;
    if (ScriptSceneLinks.rebuildingScene()) return true;
    for (;;) {
        // Checked before any work, so a run that starts with the budget already spent does
        // nothing.
        if (InterpreterStepCounter >= kInterpreterStepLimit) return true;
        line += 1;
        // A jump or skip of damaged data that leaves the list ends it.
        if (!list || line < 0 || static_cast<size_t>(line) >= list->size()) {
            EndCommandList();
            return true;
        }
        RunningCommandLocation.line = line;
        EventCommand& c = (*list)[static_cast<size_t>(line)];
        currentCommand = &c;
        const int32_t code = c.ints.empty() ? 0 : c.ints[0];
        if (code < 103000) {
            // A plain code with no row does nothing and the loop moves on.
            if (const CommandRow* row = ScriptCommandLinks.findCommandRow(code)) {
                // Returning here leaves line on this command, so a false result runs it again.
                if (row->kind == CommandKind::Yielding) return row->handler(*this, c);
                row->handler(*this, c);
                if (ScriptSceneLinks.rebuildingScene()) return true;
                // The step budget counts commands, not time: after a
                // termination signal each command hands the run back, so that
                // Run ends it once the frame has had its grace. The inline
                // codes are quick, and the budget ends a run of them.
                if (Sys_TerminationRequested()) return true;
            }
        } else if (code >= 210000 && code < 211000) {
            int32_t result;
            // Matching generations mean the resolved pointers are current and are used directly;
            // otherwise the cells are resolved again and read and written through the helpers.
            if (c.resolvedAt.generation == IntCellGeneration) {
                int32_t* const* r = c.resolved.data();
                if (fastVariableCode(code, *r[0], *r[1], *r[2], result)) *r[0] = result;
            } else {
                RefreshCompiledCells(c, commonId);
                if (fastVariableCode(code, ReadCompiledCell(*this, c, 0), ReadCompiledCell(*this, c, 1),
                                     ReadCompiledCell(*this, c, 2), result))
                    WriteCompiledCell(*this, c, 0, result);
            }
        } else if (code >= 111000 && code <= 111006) {
            // The jump targets sit at block[6] and block[10]; a shorter block makes the command a
            // no-op.
            if (c.block.size() >= 11) {
                BranchResultAtIndent() = kCaseEntered;
                int32_t a, b;
                if (c.resolvedAt.generation == IntCellGeneration) {
                    a = *c.resolved[0];
                    b = *c.resolved[1];
                } else {
                    RefreshCompiledCells(c, commonId);
                    a = ReadCompiledCell(*this, c, 0);
                    b = ReadCompiledCell(*this, c, 1);
                }
                // code - 111000 is the compare kind; true lands on the first case line and false
                // on the first 420 or the end line, and the increment runs the line after it. With
                // the branch on 10, its case on 11 and a 420 on 14, true runs 12 and false runs
                // 15.
                line = CompareValues(code - 111000, a, b) ? c.block[6] : c.block[10];
            }
        } else if (!c.block.empty()) {
            const int32_t* b = c.block.data();
            switch (code) {
                case 103000:
                case 179000:
                case 498000:
                    // Skip runs jump to the last skipped line, a 179000 start jumps to its loop
                    // end, and an endless loop end jumps back to the start line, whose start
                    // command is not run again.
                    line = b[0];
                    break;
                case 171000:
                    // A break lands on its loop end, so execution resumes after it, and drops the
                    // innermost loop.
                    line = b[0];
                    PopLoop();
                    break;
                case 176000:
                    // A continue with passes left spends one and restarts the body after the start
                    // line; with none left it leaves past the loop end in block[1] and drops the
                    // loop.
                    if (!loopCounts.empty() && loopCounts.back() > 0) {
                        loopCounts.back() -= 1;
                        line = b[0];
                    } else if (c.block.size() >= 2) {
                        line = b[1];
                        PopLoop();
                    }
                    break;
                case 498001:
                    // With no pass left the counted loop is dropped and execution falls through;
                    // otherwise one pass is spent and the body runs again from after the start
                    // line.
                    if (loopCounts.empty() || loopCounts.back() <= 0) {
                        PopLoop();
                    } else {
                        loopCounts.back() -= 1;
                        line = b[0];
                    }
                    break;
                case 420000:
                    if (c.block.size() >= 2) {
                        // A case whose number equals the branch result is entered and marks the
                        // result; any other case jumps to just before the next command at its
                        // indent, so that command runs next.
                        int32_t& result = BranchResultAtIndent();
                        if (result == CommandInt(c, 1))
                            result = kCaseEntered;
                        else
                            line = b[1] - 1;
                    }
                    break;
                case 250100:
                case 250101:
                    runDatabaseCell(*this, c);
                    break;
                case 250000:
                case 250001:
                case 250002:
                case 250003:
                    runCellAssignment(c);
                    break;
                default:
                    break;
            }
        }
        // Every command, inline or fast, spends one step, so long runs of quick codes still hand
        // control back.
        if (++InterpreterStepCounter >= kInterpreterStepLimit) return true;
    }
}

// Drops the list and the loop indents; a main interpreter at depth 0 also clears eventId when
// mapEventListEnded returns true for it. During a scene rebuild the map links are not asked.
void Game_EventInterpreter::EndCommandList() {
    list = nullptr;
    line = -1;
    loopIndents.clear();
    if (ScriptSceneLinks.rebuildingScene()) return;
    if (isMain == 1 && depth == 0 && eventId >= 0 && ScriptMapLinks.mapEventListEnded(eventId)) eventId = -1;
}

// Moves line to just before the next command at the current command's indent, so the dispatcher's
// increment runs it; with none it stops on the last line and the list then ends. Always returns
// true.
bool Game_EventInterpreter::SkipToNextAtIndent() {
    if (!list || !currentCommand) return true;
    const uint8_t indent = currentCommand->indent;
    const int32_t last = static_cast<int32_t>(list->size()) - 1;
    while (line < last && (*list)[static_cast<size_t>(line) + 1].indent != indent)
        line += 1;
    return true;
}
