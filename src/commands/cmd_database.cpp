/*
 * Carries out the database commands: reading or writing one cell, CSV import and export of a run
 * of entries, and inserting, removing or copying entries of the variable database.
 * CmdDatabaseOperation reads type, data and field numbers from variables and lets resolveNames
 * replace any of them by a name looked up in DbNameIndex. It then hands them to writeDatabase or
 * readDatabase, which turn the three numbers into a variable call ID with cellId and move values
 * through the interpreter's variable accessors. The CSV and insert commands share readEntryRun for
 * their selector, type, start entry and count. Errors are reported and the command ends; every
 * command returns true.
 */
#include "commands/cmd_database.h"

#include <algorithm>
#include <climits>

#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "base/token_conversion.h"
#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "interpreter/wrap_arithmetic.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables/variable_ids.h"
#include "variables/variable_report.h"

namespace {

// The stored data and field values that select the special forms.
constexpr int32_t kCountForm = -1;
constexpr int32_t kResetForm = -2;
constexpr int32_t kNameForm = -3;

void report(const std::string& line1, const std::string& line2, const std::string& line3) {
    ReportError(true, line1, line2, line3);
}

std::string number(int32_t value) {
    return IntToText(value);
}

std::string expand(Game_EventInterpreter& in, const std::string& text) {
    return ExpandTextCodes(in.eventId, in.commonId, in.mapId, false, text);
}

// The variable call ID of a cell, formed in 32-bit arithmetic that wraps.
int32_t cellId(int32_t selector, int32_t type, int32_t data, int32_t field) {
    // The selector picks the base and must be 0 to 2 to index kBase. E.g. selector 0, type 2, data
    // 3, field 4 gives 1100000000 + 2000000 + 300 + 4 = 1102000304. Selector 1 with type 1000
    // passes 2^31 and comes out as -1994967296.
    static constexpr uint32_t kBase[3] = {1100000000u, 1300000000u, 1000000000u};
    return static_cast<int32_t>(kBase[selector] + static_cast<uint32_t>(type) * 1000000u +
                                static_cast<uint32_t>(data) * 100u + static_cast<uint32_t>(field));
}

// The numeric operators; false when the operator writes nothing. A divisor
// of 0 counts as 1.
bool applyOperator(int32_t op, int32_t current, int32_t value, int32_t& result) {
    // Operators 0 to 7 set, add, subtract, multiply, divide, take the remainder, keep the larger
    // and keep the smaller, with 32-bit wrapping. E.g. current 7 and value 0 under operator 4
    // gives 7.
    switch (op) {
        case 0:
            result = value;
            return true;
        case 1:
            result = WrapAdd(current, value);
            return true;
        case 2:
            result = WrapSub(current, value);
            return true;
        case 3:
            result = WrapMul(current, value);
            return true;
        case 4:
            result = WrapDiv(current, value == 0 ? 1 : value);
            return true;
        case 5:
            result = WrapRem(current, value == 0 ? 1 : value);
            return true;
        case 6:
            result = std::max(current, value);
            return true;
        case 7:
            result = std::min(current, value);
            return true;
        default:
            return false;
    }
}

// The text operators: 0 replaces the receiving text, 1 appends to it.
void writeText(Game_EventInterpreter& in, int32_t op, int32_t target, const std::string& incoming) {
    // Any other operator leaves the text unchanged.
    if (op == 0) in.WriteVariableString(target, incoming);
    if (op == 1) in.WriteVariableString(target, in.ReadVariableString(target) + incoming);
}

const DbNameRow* nameRow(int32_t selector) {
    // Selectors outside 0 to 2 have no name row; lookups through the null row then fail and are
    // reported.
    return selector >= 0 && selector <= 2 ? &DbNameIndex[selector] : nullptr;
}

// Looks a name up in one of a row's per-type maps.
bool findInTypeMaps(const std::vector<std::map<std::string, int32_t>>& maps, int32_t type,
                    const std::string& name, int32_t& out) {
    // A type outside the row's per-type maps finds nothing.
    if (type < 0 || static_cast<size_t>(type) >= maps.size()) return false;
    auto it = maps[type].find(name);
    if (it == maps[type].end()) return false;
    out = it->second;
    return true;
}

bool findTypeName(const DbNameRow* row, const std::string& name, int32_t& type) {
    if (!row) return false;
    auto it = row->typeMaps.find(name);
    if (it == row->typeMaps.end()) return false;
    type = it->second;
    return true;
}

void reportMissingTypeName(const std::string& name) {
    report(LocalizedText("【DB操作】 以下のタイプ名は存在しません"), name, ErrorLocationText());
}

void reportMissingDataName(int32_t type, const std::string& name) {
    report(FormatLocalized("【DB操作】 タイプ%d  には以下のデータ名は存在しません", type), name,
           ErrorLocationText());
}

// The type, data and field named by the command's texts (bits 16 to 18),
// when it asks for names and holds the four texts. False after a report.
bool resolveNames(const EventCommand& command, int32_t flags, int32_t selector, bool withField, int32_t& type,
                  int32_t& data, int32_t& field) {
    // With no name bit set, or fewer than four texts, the numbers read from variables stand
    // unchanged.
    if ((flags & 0xF0000) == 0 || command.texts.size() < 4) return true;
    const DbNameRow* row = nameRow(selector);
    // Type is resolved first because data and field names are looked up in the maps of the type in
    // hand, whether it was named or numbered.
    if (flags & 0x10000) {
        if (!findTypeName(row, command.texts[1], type)) {
            reportMissingTypeName(command.texts[1]);
            return false;
        }
    }
    if (flags & 0x20000) {
        if (!row || !findInTypeMaps(row->dataMaps, type, command.texts[2], data)) {
            reportMissingDataName(type, command.texts[2]);
            return false;
        }
    }
    // Field names are looked up only when the caller asks; readEntryRun passes false.
    if (withField && (flags & 0x40000)) {
        if (!row || !findInTypeMaps(row->fieldMaps, type, command.texts[3], field)) {
            report(FormatLocalized("【DB操作】 タイプ%d データ%d には以下の項目名は存在しません", type, data),
                   command.texts[3], ErrorLocationText());
            return false;
        }
    }
    return true;
}

// Reports each negative number of a cell; true when there was one. A write's
// reports show the type and field numbers themselves.
bool reportNegativeCell(int32_t type, int32_t data, int32_t field, bool withNumbers) {
    auto reportNumber = [&](const char* key, int32_t value) {
        if (withNumbers) {
            report(LocalizedText(key), number(value), ErrorLocationText());
        } else {
            report(LocalizedText(key), ErrorLocationText(), "");
        }
    };
    if (type < 0) reportNumber("DB操作：タイプ番号がマイナスです！", type);
    // The data report always carries its number, for reads and writes alike.
    if (data < 0)
        report(FormatLocalized("DB操作：データ番号がマイナスです！ => データ %d", data), ErrorLocationText(),
               "");
    if (field < 0) reportNumber("DB操作：内容番号がマイナスです！", field);
    // All three are checked, so one cell may give several reports.
    return type < 0 || data < 0 || field < 0;
}

// Returns a type of the variable database to the shape it was loaded with.
void resetVariableDbType(int32_t type) {
    // The type must exist in the shape recorded at load.
    if (type < 0 || static_cast<size_t>(type) >= VariableDbShape.dataCounts.size()) {
        report(FormatLocalized("DB初期化:初期化しようとしたタイプ番号%dがありません", type),
               ErrorLocationText(), "");
        return;
    }
    // The entry count goes back to the loaded count first, then each entry up to that count is
    // reset.
    VariableDb.SetDataCount(type, VariableDbShape.dataCounts[type]);
    const int32_t count = VariableDb.DataCount(type);
    for (int32_t i = 0; i < count; ++i)
        ResetVariableDbEntry(type, i);
}

// Field names may hold "\d[n]", which reads as the field number plus n.
std::string withFieldNumbers(Game_EventInterpreter& in, std::string name, int32_t fieldId) {
    bool haveField = false;
    int32_t field = 0;
    size_t at = 0;
    // E.g. when the field variable holds 5, the name Slot\d[2] becomes Slot7.
    while ((at = name.find("\\d[", at)) != std::string::npos) {
        const size_t close = name.find(']', at);
        if (close == std::string::npos) {
            // Without its bracket the code goes, and the scan moves on.
            name.erase(at, 3);
            continue;
        }
        // The field variable is read once, at the first complete code, and not at all when there
        // is none.
        if (!haveField) {
            field = in.ReadVariable(fieldId);
            haveField = true;
        }
        const int32_t n = LeadingInteger(std::string_view(name).substr(at + 3));
        // The sum wraps in 32 bits.
        const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(field) + static_cast<uint32_t>(n));
        const std::string text = number(value);
        name.replace(at, close - at + 1, text);
        // Scanning resumes after the inserted digits, so they are never read as part of a further
        // code.
        at += text.size();
    }
    return name;
}

void writeDatabase(Game_EventInterpreter& in, const EventCommand& command, int32_t selector, int32_t type,
                   int32_t data, int32_t field) {
    const int32_t flags = command.ints[4];
    // The reset form is recognised by the raw data or field argument and taken only when reading
    // that argument also gives -2. A data argument resets the whole type and a field argument one
    // entry; either way the command then ends without writing.
    if (command.ints[2] == kResetForm || command.ints[3] == kResetForm) {
        // Resets act on the variable database whatever the selector.
        if (in.ReadVariable(command.ints[2]) == kResetForm) {
            resetVariableDbType(type);
        } else if (in.ReadVariable(command.ints[3]) == kResetForm) {
            ResetVariableDbEntry(type, data);
        }
        return;
    }
    // Negative numbers, and selectors above 2, end the write; the selector check keeps cellId's
    // index in range.
    if (reportNegativeCell(type, data, field, true) || selector > 2) return;
    const int32_t id = cellId(selector, type, data, field);
    // The cell's ID decides whether it holds a number or a text, and the source must be of the
    // same kind.
    const bool numberCell = IsNumericVariableId(id);
    // The current value is read once, before the source, and feeds the operator.
    int32_t current = 0;
    std::string currentText;
    if (numberCell) {
        current = in.ReadVariable(id);
    } else {
        currentText = in.ReadVariableString(id);
    }
    const int32_t op = (flags >> 4) & 15;
    const int32_t value = command.ints[5];
    auto writeNumber = [&](int32_t incoming) {
        int32_t result = 0;
        if (applyOperator(op, current, incoming, result)) in.WriteVariable(id, result);
    };
    auto writeCellText = [&](const std::string& incoming) {
        if (op == 0) in.WriteVariableString(id, incoming);
        if (op == 1) in.WriteVariableString(id, currentText + incoming);
    };
    // Source 0: argument 5 is the variable to read. Source 1: argument 5 names a variable whose
    // value is the ID to read. Source 2: the command text, with codes expanded, and only into a
    // text cell. Any other source writes nothing.
    switch (flags & 15) {
        case 0:
            if (numberCell) {
                // A source of the wrong kind is reported and nothing is written.
                if (!IsNumericVariableId(value)) {
                    report(LocalizedText("DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました"),
                           ErrorLocationText(), "");
                    return;
                }
                writeNumber(in.ReadVariable(value));
            } else {
                if (IsNumericVariableId(value)) {
                    report(LocalizedText("DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました"),
                           ErrorLocationText(), number(id));
                    return;
                }
                writeCellText(in.ReadVariableString(value));
            }
            return;
        case 1: {
            const int32_t referred = in.ReadVariable(value);
            if (numberCell) {
                if (!IsNumericVariableId(referred)) {
                    report(
                        LocalizedText("DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"),
                        FormatLocalized("代入先 %d", id), ErrorLocationText());
                    return;
                }
                writeNumber(in.ReadVariable(referred));
            } else {
                if (IsNumericVariableId(referred)) {
                    report(LocalizedText("DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました"),
                           ErrorLocationText(), "");
                    return;
                }
                writeCellText(in.ReadVariableString(referred));
            }
            return;
        }
        case 2:
            if (numberCell) {
                report(LocalizedText("DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました"),
                       ErrorLocationText(), "");
                return;
            }
            writeCellText(expand(in, CommandText(command, 0)));
            return;
        default:
            return;
    }
}

void readDatabase(Game_EventInterpreter& in, const EventCommand& command, int32_t selector, int32_t type,
                  int32_t data, int32_t field) {
    const int32_t flags = command.ints[4];
    // Source bits equal to 1 make argument 5 a variable that holds the target ID; otherwise
    // argument 5 is the target itself.
    const bool indirect = (flags & 15) == 1;
    const int32_t op = (flags >> 4) & 15;
    const int32_t target = indirect ? in.ReadVariable(command.ints[5]) : command.ints[5];
    const bool numericTarget = IsNumericVariableId(target);
    // The target's value, read just before the write.
    auto writeNumber = [&](int32_t incoming) {
        // Reading argument 5, and when indirect the variable it gives, reaches the same variable
        // the write goes to.
        int32_t current = in.ReadVariable(command.ints[5]);
        if (indirect) current = in.ReadVariable(current);
        int32_t result = 0;
        if (applyOperator(op, current, incoming, result)) in.WriteVariable(target, result);
    };
    auto reportNumberByNameIntoText = [] {
        report(LocalizedText("DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"),
               ErrorLocationText(), "");
    };
    Database* db = DatabaseBySelector(selector);
    // A selector with no database ends the read without a report.
    if (!db) return;
    // The special forms are chosen by the raw data and field arguments, not by the values read
    // through them.
    const int32_t storedData = command.ints[2];
    const int32_t storedField = command.ints[3];

    // The name forms: the name itself, or with its bit the number that the
    // name step found.
    auto nameForm = [&](int32_t numberBit, int32_t number, const char* reportKey, auto name) {
        if (flags & numberBit) {
            if (!numericTarget) return reportNumberByNameIntoText();
            return writeNumber(number);
        }
        if (numericTarget) {
            report(FormatLocalized(reportKey, target), ErrorLocationText(), "");
            return;
        }
        writeText(in, op, target, expand(in, name()));
    };
    // Both arguments -3 give the type's name, the field argument alone gives the data name, and
    // the data argument alone gives the field name with its \d[n] codes filled in. Bit 16, 17 or
    // 18 writes the type, data or field number instead, and that needs a number target.
    if (storedData == kNameForm && storedField == kNameForm)
        return nameForm(0x10000, type,
                        "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)",
                        [&] { return db->TypeName(type); });
    if (storedField == kNameForm)
        return nameForm(0x20000, data,
                        "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (データ名を%dに)",
                        [&] { return db->DataName(type, data, 0); });
    if (storedData == kNameForm)
        return nameForm(0x40000, field,
                        "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (項目名を%dに)",
                        [&] { return withFieldNumbers(in, db->FieldName(type, field), storedField); });
    // -1 in the field argument gives the type's field count and in the data argument its data
    // count; a count of -1 is reported as a missing type.
    if (storedField == kCountForm || storedData == kCountForm) {
        int32_t count = 0;
        if (storedField == kCountForm) {
            count = db->FieldCount(type);
        } else {
            count = db->DataCount(type);
            // Ten spare sound entries were added to these types at load.
            if (selector == 1 && type >= 1 && type <= 3) count -= 10;
        }
        if (count == -1) {
            static const char* const kTypeLabels[3] = {"可変DB タイプ%d", "ｼｽﾃﾑDB タイプ%d",
                                                       "ユーザDB タイプ%d"};
            report(LocalizedText("DB読込 ERROR：読み込もうとしたタイプ番号が存在しません "),
                   FormatLocalized(kTypeLabels[selector], type), ErrorLocationText());
            return;
        }
        return writeNumber(count);
    }

    // Only an ordinary cell read checks for negative numbers.
    if (reportNegativeCell(type, data, field, false)) return;
    const int32_t id = cellId(selector, type, data, field);
    // A text cell must go to a text target, expanded and combined by the operator; a number cell
    // must go to a number target.
    if (!IsNumericVariableId(id)) {
        if (numericTarget) {
            report(FormatLocalized(
                       "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (%dを%dに)", id,
                       target),
                   ErrorLocationText(), "");
            return;
        }
        return writeText(in, op, target, expand(in, in.ReadVariableString(id)));
    }
    if (!numericTarget) {
        report(LocalizedText("DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました"),
               FormatLocalized("代入先 %d 代入元 %d", target, id), ErrorLocationText());
        return;
    }
    writeNumber(in.ReadVariable(id));
}

// The part that commands 251 and 252 share: type, data and count, with the
// selector check that the caller gives. False when the command ends.
struct EntryRun {
    int32_t selector = 0;
    int32_t type = 0;
    int32_t data = 0;
    int32_t count = 0;
};

bool readEntryRun(Game_EventInterpreter& in, const EventCommand& command, bool onlyVariableDb,
                  EntryRun& run) {
    // Argument 1's variable gives the type and argument 2's the start entry; argument 5's variable
    // gives the count, which the copy form reads as the source entry.
    run.type = in.ReadVariable(command.ints[1]);
    run.data = in.ReadVariable(command.ints[2]);
    const int32_t flags = command.ints[4];
    run.selector = (flags >> 8) & 15;
    // Insert, extract and copy act only on selector 0.
    if (onlyVariableDb && run.selector != 0) {
        report(LocalizedText("DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません"),
               ErrorLocationText(), "");
        return false;
    }
    // Any selector past 2 ends here, before the callers pick a database by it.
    if (run.selector > 2) {
        report(LocalizedText("DB操作：CSV読み書き　データベース指定がおかしいです"), ErrorLocationText(), "");
        return false;
    }
    int32_t unusedField = 0;
    // Names replace only type and data; the field slot is filled but never read.
    if (!resolveNames(command, flags, run.selector, false, run.type, run.data, unusedField)) return false;
    // Negative numbers are reported; the database operations then meet
    // types or entries that do not exist.
    reportNegativeCell(run.type, run.data, 0, false);
    run.count = in.ReadVariable(command.ints[5]);
    return true;
}

// E.g. 3000000000 becomes 2147483647 and -3000000000 becomes -2147483648.
int32_t clampToInt(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

bool CmdDatabaseOperation(Game_EventInterpreter& in, const EventCommand& command) {
    // A command with fewer than six integer arguments is ignored.
    if (!CommandHasInts(command, 6)) return true;
    int32_t type = in.ReadVariable(command.ints[1]);
    int32_t data = in.ReadVariable(command.ints[2]);
    int32_t field = in.ReadVariable(command.ints[3]);
    const int32_t flags = command.ints[4];
    const int32_t selector = (flags >> 8) & 15;
    // Names resolve before the direction is chosen, so reads and writes both see them; a name not
    // found ends the command.
    if (!resolveNames(command, flags, selector, true, type, data, field)) return true;
    // Bits 12–15 choose a write (0) or a read (1); other values do nothing.
    switch ((flags >> 12) & 15) {
        case 0:
            writeDatabase(in, command, selector, type, data, field);
            break;
        case 1:
            readDatabase(in, command, selector, type, data, field);
            break;
        default:
            break;
    }
    return true;
}

bool CmdDatabaseCsv(Game_EventInterpreter& in, const EventCommand& command) {
    if (!CommandHasInts(command, 6)) return true;
    EntryRun run;
    if (!readEntryRun(in, command, false, run)) return true;
    // A count below 1 does nothing.
    if (run.count < 1) return true;
    Database& db = *DatabaseBySelector(run.selector);
    // The name has its text codes expanded and is then passed through TokensToText.
    const std::string name = TokensToText(expand(in, CommandText(command, 0)));
    // Bits 12–15: 0 imports and 1 exports; other values pass the checks and then do nothing.
    const int32_t operation = (command.ints[4] >> 12) & 15;
    // An export may not replace the engine's own files nor make or replace a
    // program, each refused with its own report. A name of no file is
    // written and fails as such.
    const ScriptWrite target = operation == 1 ? ResolveScriptWrite(name) : ScriptWrite{};
    // An export is checked through ResolveScriptWrite, which also yields the refusal tested next;
    // an import is checked by IsSafeRelativePath alone.
    const bool outside = operation == 1 ? target.refusal == WriteRefusal::Outside : !IsSafeRelativePath(name);
    if (outside) {
        report(LocalizedText("エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
               name, ErrorLocationText());
        return true;
    }
    if (const char* refused = ProtectedWriteMessage(target.refusal)) {
        report(LocalizedText(refused), name, ErrorLocationText());
        return true;
    }
    if (operation == 0) {
        // When the run reaches the type's end, a first pass with the last argument false gives the
        // row count used to grow the type, so the second pass has entries to fill. E.g. 10
        // entries, start 8, count 5: 13 reaches 10, and if 4 rows come back the type grows to 12.
        if (int64_t{run.data} + run.count >= db.DataCount(run.type)) {
            const int32_t rows = db.ImportCsv(name, run.type, run.data, run.count, false);
            if (int64_t{run.data} + rows >= db.DataCount(run.type))
                db.SetDataCount(run.type, clampToInt(int64_t{run.data} + rows));
        }
        // The import proper always runs, after any growth.
        db.ImportCsv(name, run.type, run.data, run.count, true);
    } else if (operation == 1) {
        int32_t count = run.count;
        const int64_t available = int64_t{db.DataCount(run.type)} - run.data;
        // The export is cut to the entries from the start to the end; e.g. 10 entries, start 7,
        // count 5 exports 3.
        if (count >= available) count = clampToInt(available);
        // The folders the name needs are made before the file is written.
        MakeWrittenFolders(target);
        // A file that cannot be written is not reported: the game goes on
        // as after any export.
        db.ExportCsv(name, run.type, run.data, count);
    }
    return true;
}

bool CmdDatabaseInsertExtract(Game_EventInterpreter& in, const EventCommand& command) {
    if (!CommandHasInts(command, 6)) return true;
    EntryRun run;
    if (!readEntryRun(in, command, true, run)) return true;
    // Read before any change, this count bounds all three forms.
    const int32_t existing = VariableDb.DataCount(run.type);
    switch ((command.ints[4] >> 12) & 15) {
        case 0: {
            if (run.count < 1) return true;
            // Insertion is capped at the room left below kMaxVariableDbEntries; e.g. with room 5,
            // a request for 8 inserts 5.
            const int32_t room = kMaxVariableDbEntries - existing;
            const int32_t count = run.count >= room ? room : run.count;
            // Data-name indices move only when the insert succeeds.
            if (InsertVariableDbEntries(run.type, run.data, count))
                ShiftDataNameIndices(0, run.type, run.data, count);
            return true;
        }
        case 1: {
            if (run.count < 1) return true;
            const int64_t available = int64_t{existing} - run.data;
            // Extraction is capped at the entries from the start to the end; e.g. 10 entries,
            // start 6, count 9 removes 4 and shifts the names by -4.
            const int32_t count = run.count >= available ? clampToInt(available) : run.count;
            if (RemoveVariableDbEntries(run.type, run.data, count))
                ShiftDataNameIndices(0, run.type, run.data, clampToInt(-int64_t{count}));
            return true;
        }
        case 2: {
            // In the copy form the count is the source entry, a negative one counting as 0, and
            // the start entry is the destination.
            const int32_t source = std::max(run.count, 0);
            if (existing >= 0 && run.data >= 0 && run.data < kMaxVariableDbEntries && source < existing) {
                // A destination past the end grows the type just enough to hold it; e.g. 5
                // entries, source 2, destination 7: the count becomes 8 and entry 2 is copied to
                // 7.
                if (run.data >= existing) VariableDb.SetDataCount(run.type, run.data + 1);
                VariableDb.CopyDataEntry(run.type, source, run.data);
            } else {
                report(LocalizedText("DB操作：データのコピー　コピー元かコピー先のデータ番号が範囲外です"),
                       ErrorLocationText(), "");
            }
            return true;
        }
        default:
            return true;
    }
}
