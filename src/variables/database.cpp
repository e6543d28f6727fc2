/*
 * Implements cell access, naming and resizing for Database, plus the entry operations on
 * VariableDb. Each read first passes findReadPlace, which checks the database, type, entry and
 * field in turn, reports the first miss and picks a default. Writes check the same bounds
 * themselves and return false on a miss. A field's code picks its storage: code 1000 + k is slot k
 * of an entry's numbers, and 2000 + k is slot k of its texts. Any step that can drop or move
 * number cells calls InvalidateIntCells first, because NumberCellRef hands out raw pointers into
 * those lists.
 */
#include "variables/database.h"

#include <algorithm>
#include <type_traits>

#include "base/error_location.h"
#include "base/size_limits.h"
#include "texts/localized_text.h"
#include "variables/variable_report.h"

// The engine builds them in this order before start-up.

namespace {

// Codes 1000 to 1999 mark number fields, stored in numbers[code - 1000]; FieldKind's code / 1000
// gives 1 for them.
bool isNumberCode(int32_t code) {
    return code >= 1000 && code <= 1999;
}
// Codes 2000 to 2999 mark text fields, stored in texts[code - 2000]; FieldKind's code / 1000 gives
// 2 for them.
bool isTextCode(int32_t code) {
    return code >= 2000 && code <= 2999;
}

// Shared by reads and writes when the variable database holds no types; it reports and touches no
// cell.
void reportMissingSavedVariableDb() {
    ReportVariableError(
        LocalizedText("【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！"),
        LocalizedText(
            "※Tips:「セーブデータへの書き込み」機能で無から作成したセーブデータには可変DBが保存されません"),
        ErrorLocationText());
}

// What a read finds on the way to its cell. Every miss but a variable
// database's missing data entry is reported and marks the read out of range.
enum class ReadPlace { Cell, NoData, Failed };

// The checks run in a fixed order: empty variable database, then type, entry and field. The first
// that fails decides the result, so a bad type is never also reported as a bad entry. Example:
// asking for type 3 of a database with 2 types reports the type and returns Failed.
ReadPlace findReadPlace(const Database& db, int32_t type, int32_t data, int32_t field) {
    if (db.IsMissingSavedVariableDb()) {
        reportMissingSavedVariableDb();
        DbReadOutOfRange = 1;
        return ReadPlace::Failed;
    }
    // DataCount gives -1 for a type outside the list, which is how a bad type shows up here.
    if (db.DataCount(type) < 0) {
        ReportVariableError(FormatLocalized("【%s】エラー：存在しないタイプ番号 %d を読みに行っています",
                                            db.KindName().c_str(), type),
                            ErrorLocationText(), "");
        DbReadOutOfRange = 1;
        return ReadPlace::Failed;
    }
    if (data < 0 || data >= db.DataCount(type)) {
        // For the variable database (kind 1), a missing entry is silent and leaves
        // DbReadOutOfRange alone, and the caller reads a default.
        if (db.kind != 1) {
            ReportVariableError(
                FormatLocalized("【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています",
                                db.KindName().c_str(), type, data),
                ErrorLocationText(), "");
            DbReadOutOfRange = 1;
        }
        return ReadPlace::NoData;
    }
    // This is reached only with a valid type and entry, so FieldCount is the type's real field
    // count here.
    if (field < 0 || field >= db.FieldCount(type)) {
        ReportVariableError(LocalizedText("エラー：存在しない内容番号を読みに行っています"),
                            FormatLocalized("【%s】タイプ %d データ番号%d 項目%d(Max%d種)",
                                            db.KindName().c_str(), type, data, field, db.FieldCount(type)),
                            ErrorLocationText());
        DbReadOutOfRange = 1;
        return ReadPlace::Failed;
    }
    return ReadPlace::Cell;
}

// Gives every number field i of the entry element i of the defaults, or 0.
void applyDefaults(DatabaseDataEntry& entry, const DatabaseTypeData& type,
                   const std::vector<int32_t>* defaults) {
    // Walks the fields by position i but writes the slot named by each field's code, so defaults
    // follow field order, not slot order. Example: codes {2000, 1001, 1000} with defaults {5, 6,
    // 7} give numbers[1] = 6 and numbers[0] = 7.
    for (size_t i = 0; i < type.fieldCodes.size(); ++i) {
        const int32_t code = type.fieldCodes[i];
        if (!isNumberCode(code)) continue;
        const size_t k = static_cast<size_t>(code - 1000);
        // A code whose slot lies past the number list is skipped; the list is not grown.
        if (k >= entry.numbers.size()) continue;
        entry.numbers[k] = defaults && i < defaults->size() ? (*defaults)[i] : 0;
    }
}

}  // namespace

// Counts by code range, so a field whose code is in neither range (such as 0) counts toward
// neither total.
int32_t DatabaseTypeData::NumberFieldCount() const {
    return static_cast<int32_t>(std::count_if(fieldCodes.begin(), fieldCodes.end(), isNumberCode));
}

int32_t DatabaseTypeData::TextFieldCount() const {
    return static_cast<int32_t>(std::count_if(fieldCodes.begin(), fieldCodes.end(), isTextCode));
}

// Each construction writes the shared format-version global; the loaders set it again before they
// read.
Database::Database() {
    DbFormatVersion = 0xC1;
}

// An unknown kind gets a fixed English label instead of a localized one.
std::string Database::KindName() const {
    switch (kind) {
        case 0:
            return LocalizedText("ユーザDB");
        case 1:
            return LocalizedText("可変DB");
        case 2:
            return LocalizedText("システムDB");
        default:
            return "Error DB";
    }
}

// Gives -1, not 0, for a missing type, so callers can tell "no type" from a type with no entries.
int32_t Database::DataCount(int32_t type) const {
    if (type < 0 || static_cast<size_t>(type) >= types.size()) return -1;
    return static_cast<int32_t>(types[type].entries.size());
}

int32_t Database::FieldCount(int32_t type) const {
    if (type < 0 || static_cast<size_t>(type) >= types.size()) return 0;
    return static_cast<int32_t>(types[type].fieldCodes.size());
}

// An out-of-range field gives -1, and so does any field of a missing type, since FieldCount is 0
// there. Otherwise the result is the code's thousands, which is 0 for a code below 1000.
int32_t Database::FieldKind(int32_t type, int32_t field) const {
    if (field < 0 || field >= FieldCount(type)) return -1;
    return types[type].fieldCodes[field] / 1000;
}

// The result points into the entry's number list. Any later resize of the entry list or of that
// number list can leave it dangling, which is why the resizing methods call InvalidateIntCells. A
// missing type fails the check because DataCount gives -1.
int32_t* Database::NumberCellRef(int32_t type, int32_t data, int32_t field) {
    if (data < 0 || data >= DataCount(type) || field < 0 || field >= FieldCount(type)) return nullptr;
    const int32_t code = types[type].fieldCodes[field];
    if (!isNumberCode(code)) return nullptr;
    std::vector<int32_t>& numbers = types[type].entries[data].numbers;
    const size_t k = static_cast<size_t>(code - 1000);
    // A code whose slot lies past the list's end gives null rather than growing the list.
    return k < numbers.size() ? &numbers[k] : nullptr;
}

// Never fails: a Failed place or a non-number field reads as 0.
int32_t Database::GetNumber(int32_t type, int32_t data, int32_t field) {
    switch (findReadPlace(*this, type, data, field)) {
        case ReadPlace::Failed:
            return 0;
        case ReadPlace::NoData: {
            // A missing entry reads as its type's default.
            if (static_cast<size_t>(type) >= definitions.size()) return 0;
            const std::vector<int32_t>& defaults = definitions[type].fieldDefaults;
            return field >= 0 && static_cast<size_t>(field) < defaults.size() ? defaults[field] : 0;
        }
        case ReadPlace::Cell:
            break;
    }
    const int32_t code = types[type].fieldCodes[field];
    // A text field read as a number gives 0 without a report.
    if (!isNumberCode(code)) return 0;
    const std::vector<int32_t>& numbers = types[type].entries[data].numbers;
    const size_t k = static_cast<size_t>(code - 1000);
    return k < numbers.size() ? numbers[k] : 0;
}

// Every failure returns the "<<ERROR>>" text, and copyTarget is written only when a real cell is
// read.
std::string Database::GetString(int32_t type, int32_t data, int32_t field, std::string* copyTarget) {
    static const char* const kError = "<<ERROR>>";
    switch (findReadPlace(*this, type, data, field)) {
        case ReadPlace::Failed:
            return kError;
        case ReadPlace::NoData:
            // Only a text field of the variable database reads a missing entry as empty. A number
            // field there, or a miss in any other database, gives the error text.
            return kind == 1 && FieldKind(type, field) == 2 ? "" : kError;
        case ReadPlace::Cell:
            break;
    }
    const int32_t code = types[type].fieldCodes[field];
    if (!isTextCode(code)) return kError;
    const std::vector<std::string>& texts = types[type].entries[data].texts;
    const size_t k = static_cast<size_t>(code - 2000);
    if (k >= texts.size()) return kError;
    if (copyTarget) *copyTarget = texts[k];
    return texts[k];
}

bool Database::SetNumber(int32_t type, int32_t data, int32_t field, int32_t value) {
    // An empty variable database is reported and the call returns true; false comes only from a
    // cell that doesn't exist or isn't a number field.
    if (IsMissingSavedVariableDb()) {
        reportMissingSavedVariableDb();
        DbReadOutOfRange = 1;
        return true;
    }
    int32_t* cell = NumberCellRef(type, data, field);
    if (!cell) return false;
    *cell = value;
    return true;
}

bool Database::SetString(int32_t type, int32_t data, int32_t field, const std::string& text) {
    if (IsMissingSavedVariableDb()) {
        reportMissingSavedVariableDb();
        DbReadOutOfRange = 1;
        return true;
    }
    // Uses the same bounds as NumberCellRef; a non-text field or a slot past the texts returns
    // false without a report.
    if (data < 0 || data >= DataCount(type) || field < 0 || field >= FieldCount(type)) return false;
    const int32_t code = types[type].fieldCodes[field];
    if (!isTextCode(code)) return false;
    std::vector<std::string>& texts = types[type].entries[data].texts;
    const size_t k = static_cast<size_t>(code - 2000);
    if (k >= texts.size()) return false;
    texts[k] = text;
    return true;
}

std::string Database::TypeName(int32_t type) const {
    // Names come from definitions, whose length can differ from types, so the index is checked
    // against definitions on its own.
    if (type < 0 || static_cast<size_t>(type) >= definitions.size()) return LocalizedText("×NoData");
    return definitions[type].name;
}

std::string Database::FieldName(int32_t type, int32_t field) const {
    if (type < 0 || static_cast<size_t>(type) >= definitions.size()) return LocalizedText("×NoData");
    const std::vector<std::string>& names = definitions[type].fieldNames;
    if (field < 0 || static_cast<size_t>(field) >= names.size()) return LocalizedText("×NoData");
    return names[field];
}

std::string Database::DataName(int32_t type, int32_t data, int32_t depth) const {
    // depth counts the hops through sources; past 50 hops the chain is treated as a loop.
    if (depth > 50) return LocalizedText("×LoopError");
    if (type < 0 || data < 0 || static_cast<size_t>(type) >= definitions.size() ||
        static_cast<size_t>(data) >= definitions[type].dataNames.size())
        return LocalizedText("×NoData");
    // A definition without its data half takes its own names.
    const int32_t source = static_cast<size_t>(type) < types.size() ? types[type].dataNameSource : 0;
    // Source 0: the definition's own data name.
    if (source == 0) return definitions[type].dataNames[data];
    // Source 1: the entry's first text, or empty when the type, entry or text list is missing.
    if (source == 1) {
        if (static_cast<size_t>(type) >= types.size()) return "";
        const std::vector<DatabaseDataEntry>& entries = types[type].entries;
        if (static_cast<size_t>(data) >= entries.size() || entries[data].texts.empty()) return "";
        return entries[data].texts[0];
    }
    // Source 2: the same data's name in the previous type, followed recursively; type 0 has no
    // previous type.
    if (source == 2) {
        if (type == 0) return LocalizedText("×NoData");
        return DataName(type - 1, data, depth + 1);
    }
    // Higher sources name a linked database by range and a type by the remainder. Example: 20005
    // reads type 5 of userLink, and a null link gives empty text.
    const Database* target = nullptr;
    if (source >= 10000 && source <= 19999) target = systemLink;
    if (source >= 20000 && source <= 29999) target = userLink;
    if (source >= 30000 && source <= 39999) target = variableLink;
    if (!target) return "";
    const int32_t targetType = source % 10000;
    // A target type carrying the same source would follow the same link again, so it reads as no
    // data; longer loops end at the depth limit.
    if (static_cast<size_t>(targetType) >= target->types.size() ||
        static_cast<size_t>(targetType) >= target->definitions.size() ||
        static_cast<size_t>(data) >= target->definitions[targetType].dataNames.size() ||
        target->types[targetType].dataNameSource == source)
        return LocalizedText("×NoData");
    return target->DataName(targetType, data, depth + 1);
}

// Both indices must lie inside the type; for an invalid type count is -1, so every index fails.
bool Database::CopyDataEntry(int32_t type, int32_t source, int32_t target) {
    const int32_t count = DataCount(type);
    if (source < 0 || source >= count || target < 0 || target >= count) return false;
    std::vector<DatabaseDataEntry>& entries = types[type].entries;
    // Copying an entry onto itself succeeds without invalidating cells.
    if (source == target) return true;
    // The copied number list may move the target's cells.
    InvalidateIntCells();
    entries[target] = entries[source];
    return true;
}

void Database::SetDataCount(int32_t type, int32_t count) {
    // A missing type is reported, with a different message when the database has no types at all,
    // and nothing changes.
    if (type < 0 || static_cast<size_t>(type) >= types.size()) {
        const std::string line1 =
            types.empty()
                ? FormatLocalized(
                      "このDBにタイプ%dは存在しません。そもそもDB情報そのものが見つかりません！\r\n "
                      "※「セーブデータへの書き込み」機能で新規作成されたデータにはDB情報は書き込まれません",
                      type)
                : FormatLocalized("このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい",
                                  type);
        ReportVariableError(line1, ErrorLocationText(), "");
        return;
    }
    // A negative count clamps to 0, so this call can empty a type.
    if (count < 0) count = 0;
    DatabaseTypeData& data = types[type];
    // The limit applies only to growth: a type already past kMaxDatabaseEntries can still be
    // shrunk or kept at its size.
    if (count > kMaxDatabaseEntries && static_cast<size_t>(count) > data.entries.size()) {
        ReportVariableError(
            FormatLocalized("DB操作：タイプ%d のデータ数は%d個までです。データを増やせませんでした", type,
                            kMaxDatabaseEntries),
            ErrorLocationText(), FormatLocalized("データ数 %d", count));
        return;
    }
    // Growing moves the entries, and their number lists with their cells;
    // only dropped entries and resized number lists lose cells.
    static_assert(std::is_nothrow_move_constructible_v<DatabaseDataEntry>);
    // Data names are resized in step only when definitionsFlag is 1.
    DatabaseTypeDef* def =
        definitionsFlag == 1 && static_cast<size_t>(type) < definitions.size() ? &definitions[type] : nullptr;
    const size_t oldCount = data.entries.size();
    const size_t newCount = static_cast<size_t>(count);
    if (oldCount >= newCount) {
        // Shrinking drops entries, so their cells are invalidated first; an equal count changes
        // nothing here.
        if (oldCount > newCount) InvalidateIntCells();
        data.entries.resize(newCount);
        if (def && def->dataNames.size() > newCount) def->dataNames.resize(newCount);
    } else {
        data.entries.resize(newCount);
        // Adds exactly as many names as new entries, so a names list whose length differs from the
        // entries keeps that difference.
        if (def) def->dataNames.resize(def->dataNames.size() + (newCount - oldCount));
    }
    // Every entry, old and new, is brought to the type's current number and text counts. A number
    // list that changes size can move its cells, hence the invalidation.
    const size_t n = static_cast<size_t>(data.NumberFieldCount());
    const size_t m = static_cast<size_t>(data.TextFieldCount());
    for (DatabaseDataEntry& entry : data.entries) {
        if (entry.numbers.size() != n) InvalidateIntCells();
        entry.numbers.resize(n, 0);
        entry.texts.resize(m);
    }
    const std::vector<int32_t>* defaults =
        static_cast<size_t>(type) < definitions.size() ? &definitions[type].fieldDefaults : nullptr;
    // Only the new entries get defaults; existing entries keep their values.
    for (size_t d = oldCount; d < newCount; ++d)
        applyDefaults(data.entries[d], data, defaults);
}

void Database::SetTypeCount(int32_t count) {
    // Invalidates before any change, since shrinking drops types together with their cells.
    InvalidateIntCells();
    if (count < 0) count = 0;
    const size_t newCount = static_cast<size_t>(count);
    // Shrinking also trims definitions, but this branch never grows them.
    if (types.size() >= newCount) {
        types.resize(newCount);
        if (definitions.size() > newCount) definitions.resize(newCount);
        return;
    }
    while (types.size() < newCount) {
        types.emplace_back();
        // A definition is added alongside a type only when definitionsFlag is 1 and definitions
        // hasn't caught up with types.
        if (definitionsFlag == 1 && definitions.size() < types.size()) definitions.emplace_back();
        // A fresh type already holds one entry, so with oldCount equal to newCount this only
        // shapes that entry's lists and applies no defaults.
        SetDataCount(static_cast<int32_t>(types.size() - 1), 1);
    }
}

// Reassigns codes in field order: kind 1 fields get 1000, 1001 and so on, kind 2 fields 2000, 2001
// and so on. Example: kinds {1, 2, 1} give codes {1000, 2000, 1001}. A kind missing from the list
// counts as 0, and such a field keeps its current code, which is 0 for a field added here.
void Database::RebuildTypeFields(int32_t type, const std::vector<int32_t>& kinds, int32_t count,
                                 const std::vector<int32_t>& defaults) {
    if (type < 0 || static_cast<size_t>(type) >= types.size() || count < 0) return;
    InvalidateIntCells();
    DatabaseTypeData& data = types[type];
    const size_t newCount = static_cast<size_t>(count);
    const size_t old = data.fieldCodes.size();
    data.fieldCodes.resize(newCount, 0);
    // The definition's per-field lists follow the new field count only where a definition exists.
    if (static_cast<size_t>(type) < definitions.size()) {
        DatabaseTypeDef& def = definitions[type];
        def.fieldNames.resize(newCount);
        def.fieldTextLists.resize(newCount);
        def.fieldIntLists.resize(newCount);
        def.fieldTexts.resize(newCount);
        def.fieldDefaults.resize(newCount, 0);
    }
    auto kindAt = [&](size_t i) { return i < kinds.size() ? kinds[i] : 0; };
    int32_t nextNumber = 1000;
    int32_t nextText = 2000;
    for (size_t i = 0; i < newCount; ++i) {
        if (kindAt(i) == 1) data.fieldCodes[i] = nextNumber++;
        if (kindAt(i) == 2) data.fieldCodes[i] = nextText++;
    }
    // Only fields at or past the old count get new storage here, and their numbers take the
    // caller's defaults by position.
    for (DatabaseDataEntry& entry : data.entries) {
        for (size_t j = old; j < newCount; ++j) {
            if (kindAt(j) == 1) entry.numbers.push_back(j < defaults.size() ? defaults[j] : 0);
            if (kindAt(j) == 2) entry.texts.emplace_back();
        }
        // A saved layout whose kinds differ from the current one would leave
        // cells without storage; they are given storage here.
        if (entry.numbers.size() < static_cast<size_t>(nextNumber - 1000))
            entry.numbers.resize(nextNumber - 1000, 0);
        if (entry.texts.size() < static_cast<size_t>(nextText - 2000)) entry.texts.resize(nextText - 2000);
    }
}

// Works on VariableDb. A type past the end or a negative data index is reported; a negative type,
// or data past the entry count, returns without a report.
void ResetVariableDbEntry(int32_t type, int32_t data) {
    Database& db = VariableDb;
    bool failed = false;
    if (type >= static_cast<int32_t>(db.types.size())) {
        ReportVariableError(FormatLocalized("DB初期化:初期化しようとしたタイプ番号%dがありません", type),
                            ErrorLocationText(), "");
        failed = true;
    }
    if (data < 0) {
        ReportVariableError(FormatLocalized("DB初期化:初期化しようとしたデータ番号 %d はマイナスです", data),
                            ErrorLocationText(), "");
        failed = true;
    }
    if (failed || type < 0 || data >= db.DataCount(type)) return;
    DatabaseDataEntry& entry = db.types[type].entries[data];
    // Clears every cell first, then writes the type's number defaults by field position through
    // SetNumber.
    std::fill(entry.numbers.begin(), entry.numbers.end(), 0);
    for (std::string& text : entry.texts)
        text.clear();
    if (static_cast<size_t>(type) >= db.definitions.size()) return;
    const std::vector<int32_t>& defaults = db.definitions[type].fieldDefaults;
    for (size_t i = 0; i < defaults.size() && i < db.types[type].fieldCodes.size(); ++i) {
        if (db.FieldKind(type, static_cast<int32_t>(i)) == 1)
            db.SetNumber(type, data, static_cast<int32_t>(i), defaults[i]);
    }
}

bool InsertVariableDbEntries(int32_t type, int32_t at, int32_t count) {
    Database& db = VariableDb;
    // A count of 0 still succeeds and can grow the type up to at.
    if (type < 0 || at < 0 || count < 0) return false;
    const int32_t existing = db.DataCount(type);
    if (existing < 0) return false;
    // An insertion point past the end counts as the end it grows the type to,
    // so a far point cannot make the type larger than the limit either.
    if (int64_t{std::max(existing, at)} + count > kMaxVariableDbEntries) return false;
    // An insertion point past the end first grows the type up to it.
    if (at >= existing) db.SetDataCount(type, at);
    DatabaseTypeData& data = db.types[type];
    const std::vector<int32_t>* defaults =
        static_cast<size_t>(type) < db.definitions.size() ? &db.definitions[type].fieldDefaults : nullptr;
    // One template entry with defaults applied is built once and copied count times.
    DatabaseDataEntry fresh;
    fresh.numbers.assign(static_cast<size_t>(data.NumberFieldCount()), 0);
    fresh.texts.assign(static_cast<size_t>(data.TextFieldCount()), std::string());
    applyDefaults(fresh, data, defaults);
    // Insertion shifts the later entries and may reallocate the list, so cells are invalidated
    // first.
    InvalidateIntCells();
    // Example: with 3 entries, at 7 and count 2, max(3, 7) + 2 = 9 fits the limit; the type grows
    // to 7 entries, then 2 fresh entries go in at 7, making 9 in all.
    data.entries.insert(data.entries.begin() + at, static_cast<size_t>(count), fresh);
    return true;
}

// For an invalid type DataCount is -1, so any at of 0 or more is rejected. The range is clipped at
// the end. Example: with 5 entries, at 3 and count 10 remove entries 3 and 4.
bool RemoveVariableDbEntries(int32_t type, int32_t at, int32_t count) {
    Database& db = VariableDb;
    if (type < 0 || at < 0 || count < 0) return false;
    if (at >= db.DataCount(type)) return false;
    // An empty removal succeeds without invalidating cells.
    if (count == 0) return true;
    InvalidateIntCells();
    std::vector<DatabaseDataEntry>& entries = db.types[type].entries;
    const size_t end = std::min(entries.size(), static_cast<size_t>(at) + static_cast<size_t>(count));
    entries.erase(entries.begin() + at, entries.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}
