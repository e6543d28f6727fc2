// The one decoder of variable call IDs. The ranges are tested in the order of
// their bounds; the integer paths allocate nothing but the growth that the
// ranges allow.
#include "variables/variable_ids.h"

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/game_random.h"
#include "base/size_limits.h"
#include "base/text_encoding.h"
#include "base/token_conversion.h"
#include "data/game_basic_data.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/game_variables.h"
#include "variables/variable_report.h"

namespace {

// Each database spans 100,000,000 IDs from its base. 1,200,000,000 to 1,299,999,999 has no
// database, so decodeDbCell refuses it, as it does every ID from kBeyondDbBase up.
constexpr int32_t kUserDbBase = 1000000000;
constexpr int32_t kVariableDbBase = 1100000000;
constexpr int32_t kNoMeaningDbBase = 1200000000;
constexpr int32_t kSystemDbBase = 1300000000;
constexpr int32_t kBeyondDbBase = 1400000000;
// GetVariableString returns this when an ID names no text at all. A text slot that is in range but
// not yet allocated gives an empty string instead.
const char* const kError = "<<ERROR>>";

// A cell of one of the three databases. which: 0 user, 1 variable (or the
// override database), 2 system.
struct DbCell {
    Database* db = nullptr;
    int32_t which = 0;
    int32_t type = 0;
    int32_t data = 0;
    int32_t field = 0;
};

// Fills cell and returns true only for IDs in the three database spans. An override database
// replaces only the variable database.
bool decodeDbCell(int32_t id, Database* overrideDb, DbCell& cell) {
    int32_t base;
    if (id >= kUserDbBase && id < kVariableDbBase) {
        base = kUserDbBase;
        cell.db = &UserDb;
        cell.which = 0;
    } else if (id >= kVariableDbBase && id < kNoMeaningDbBase) {
        base = kVariableDbBase;
        cell.db = overrideDb ? overrideDb : &VariableDb;
        cell.which = 1;
    } else if (id >= kSystemDbBase && id < kBeyondDbBase) {
        base = kSystemDbBase;
        cell.db = &SystemDb;
        cell.which = 2;
    } else {
        return false;
    }
    // Splits the rest of the ID into type (millions), data (hundreds) and field (last two digits).
    // For example, 1103004512 is variable database type 3, data 45, field 12.
    cell.type = (id - base) / 1000000;
    cell.data = (id % 1000000) / 100;
    cell.field = id % 100;
    return true;
}

// Writes grow the entries of a type up to the data number first.
void growForWrite(const DbCell& cell) {
    // SetDataCount runs only when the data number is at or past the count. A write to data 45 of a
    // type holding 10 entries grows it to 46.
    if (cell.db->DataCount(cell.type) <= cell.data) cell.db->SetDataCount(cell.type, cell.data + 1);
}

// Reads of the variable database grew it as well in older game data.
void growForOldRead(int32_t type, int32_t data) {
    // Grows only the variable database and only for DataVersion below 319. Callers skip it when an
    // override database is given.
    if (LoadedBasicData.DataVersion < 319 && VariableDb.DataCount(type) <= data)
        VariableDb.SetDataCount(type, data + 1);
}

bool watchActive() {
    // Watching needs test play, an open debug window and at least one watched ID, so ordinary play
    // never builds watch lines.
    return TestPlay && DebugWindowOpen && !ValWatchList.empty();
}

// Writes one debug-log line for a watched ID: the value, then the running command's map event and
// common event (each only when not -1), then the line.
void watch(int32_t id, const std::string& valueText, bool isString) {
    if (!ValWatchList.count(id)) return;
    std::string line;
    if (isString) {
        // For text values the localized head loses its "%d = %s", and the ID and text are appended
        // after it, so the text never passes through the format. A head without that part is kept
        // whole.
        std::string head = LocalizedText("# ValWatch=>  %d = %s");
        const size_t at = head.find("%d = %s");
        if (at != std::string::npos) head.erase(at, 7);
        line = head + IntToText(id) + " = " + valueText;
    } else {
        line = FormatLocalized("# ValWatch=>  %d = %s", id, valueText.c_str());
    }
    line += "\r\n    ";
    line += " -->[";
    if (RunningCommandLocation.mapEventId != -1)
        line += FormatText("MapEv%d/", RunningCommandLocation.mapEventId);
    if (RunningCommandLocation.commonEventId != -1)
        line += FormatLocalized("ｺﾓﾝ%d/", RunningCommandLocation.commonEventId);
    line += FormatLocalized("%d行]", RunningCommandLocation.line);
    AppendDebugLog(BackslashTokensToText(std::move(line)));
}

void reportOldAreaRead() {
    ReportVariableError(LocalizedText("読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"),
                        ErrorLocationText(), "");
}

void reportGenericStringError(int32_t id, const std::string& text) {
    ReportVariableError(
        FormatLocalized(
            "格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました",
            id, text.c_str()),
        ErrorLocationText(), "");
}

}  // namespace

// Reads an integer by call ID, decoding database IDs first and the lower ranges in rising order.
// Unassigned ranges and cells past the allocated size read 0.
int32_t Game_Variables::GetVariable(int32_t id, Database* overrideDb) {
    if (id >= kUserDbBase) {
        DbCell cell;
        if (!decodeDbCell(id, overrideDb, cell)) return 0;
        if (cell.which == 1 && !overrideDb) growForOldRead(cell.type, cell.data);
        return cell.db->GetNumber(cell.type, cell.data, cell.field);
    }
    // mapOverride applies to one call only and is cleared here. Database IDs return before this
    // point, so they leave it pending.
    const int32_t map = mapOverride >= 0 ? mapOverride : CurrentMapId();
    mapOverride = -1;
    // IDs below 1,000,000, negatives included, read as the number itself.
    if (id < 1000000) return id;
    if (id < 2000000) {
        if (id < 1500000) {
            // The hundred-thousands digit is ignored, so 1001234 and 1101234 both name event 123,
            // slot 4, of the map in force.
            const int32_t event = (id % 100000) / 10;
            const int32_t slot = id % 10;
            // Reads never grow the map rows, and a negative map reads 0.
            if (map < 0 || static_cast<size_t>(map) >= mapSelfVariables.size()) return 0;
            const auto& events = mapSelfVariables[map];
            if (static_cast<size_t>(event) >= events.size()) return 0;
            const auto& slots = events[event];
            return static_cast<size_t>(slot) < slots.size() ? slots[slot] : 0;
        }
        // IDs 1,500,000 to 1,599,999 are reported and read 0; IDs 1,600,000 to 1,999,999 read 0
        // silently.
        if (id < 1600000) reportOldAreaRead();
        return 0;
    }
    if (id < 3000000) {
        // The range holds ten sets of 100,000; 2112345 is set 1, index 12345.
        const size_t set = static_cast<size_t>((id - 2000000) / 100000);
        const size_t index = static_cast<size_t>(id % 100000);
        if (set >= variableSets.size()) return 0;
        const std::vector<int32_t>& values = variableSets[set];
        return index < values.size() ? values[index] : 0;
    }
    if (id < 4000000) {
        // This range holds texts, so an integer read is reported and gives -1 rather than the 0 of
        // other failures.
        ReportVariableError(FormatLocalized("「変数」呼び出し時の呼び出しIDが不適切です => ID %d", id),
                            ErrorLocationText(), "");
        return -1;
    }
    if (id < 8000000) return 0;
    if (id < 9000000) {
        // Advances the random sequence once. An ID of 8000000 + n gives 0 to n, so 8000010 gives 0
        // to 10.
        const uint32_t r = GameRandom(0, 0);
        return static_cast<int32_t>(r % static_cast<uint32_t>(id - 8000000 + 1));
    }
    if (id < 9100000) return GetSystemVariable(id - 9000000);
    if (id < 9190000) return VariableMapLinks.readCharacterCell(id);
    // The common event is (id % 1000000) / 100 and the slot is the last two digits, so 15012345 is
    // common event 123, slot 45. Slots 5 to 9 hold texts and read 0.
    if (id >= 15000000 && id < 16000000) {
        const int32_t slot = id % 100;
        if (slot >= 5 && slot <= 9) return 0;
        const size_t common = static_cast<size_t>((id % 1000000) / 100);
        if (common >= commonSelfInts.size()) return 0;
        const std::vector<int32_t>& row = commonSelfInts[common];
        return static_cast<size_t>(slot) < row.size() ? row[slot] : 0;
    }
    return 0;
}

// Writes an integer through the same ranges as GetVariable. Databases and map self variables grow
// to fit, while variable sets report the size they would need. Literal, old-area, string-variable
// and random IDs are ignored.
void Game_Variables::SetVariable(int32_t id, int32_t value, Database* overrideDb) {
    // The watch sees every attempted write, including writes that then fail or are ignored.
    if (watchActive()) watch(id, IntToText(value), false);
    if (id >= kUserDbBase) {
        DbCell cell;
        if (!decodeDbCell(id, overrideDb, cell)) {
            ReportVariableError(
                FormatLocalized("格納先 %d 代入値 %d  変数処理:エラー、代入できません", id, value),
                ErrorLocationText(), "");
            return;
        }
        growForWrite(cell);
        // SetNumber returns false when the field holds text, and the message is then chosen by
        // which database owns the cell.
        if (cell.db->SetNumber(cell.type, cell.data, cell.field, value)) return;
        static const char* const kMessages[3] = {
            "ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
            "可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
            "システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
        };
        ReportVariableError(LocalizedText(kMessages[cell.which]), ErrorLocationText(),
                            FormatLocalized("格納先 %d", id));
        return;
    }
    const int32_t map = mapOverride >= 0 ? mapOverride : CurrentMapId();
    mapOverride = -1;
    if (id < 1000000) return;
    if (id < 1500000) {
        // A write while no map is current has no row to land in.
        if (map < 0 || map >= kMaxMapNumber) return;
        const size_t event = static_cast<size_t>((id % 100000) / 10);
        const size_t slot = static_cast<size_t>(id % 10);
        // Map, event and slot vectors each grow just far enough. Writing 1001234 on map 5 leaves
        // at least 6 maps, 124 events and 5 slots, with new slots set to 0.
        if (mapSelfVariables.size() <= static_cast<size_t>(map))
            mapSelfVariables.resize(static_cast<size_t>(map) + 1);
        auto& events = mapSelfVariables[map];
        if (events.size() <= event) events.resize(event + 1);
        auto& slots = events[event];
        if (slots.size() <= slot) slots.resize(slot + 1, 0);
        slots[slot] = value;
        return;
    }
    if (id < 2000000) return;
    if (id < 3000000) {
        const int32_t set = (id - 2000000) / 100000;
        const int32_t index = id % 100000;
        if (static_cast<size_t>(set) < variableSets.size() &&
            static_cast<size_t>(index) < variableSets[set].size()) {
            variableSets[set][index] = value;
            return;
        }
        // Both messages name index + 1 as the size needed, so writing 2000500 to a set of 300 asks
        // for 501.
        const std::string message = set == 0 ? FormatLocalized(
                                                   "エラー：以下の変数の保存領域が確保されていません、通常変"
                                                   "数のサイズを%d個に増やしてください",
                                                   index + 1)
                                             : FormatLocalized(
                                                   "エラー：以下の変数の保存領域が確保されていません、予備変"
                                                   "数%dのサイズを%d個に増やしてください",
                                                   set, index + 1);
        ReportVariableError(ErrorLocationText(), message, IntToText(id));
        return;
    }
    if (id < 9000000) return;
    if (id < 9100000) {
        SetSystemVariable(id - 9000000, value);
        return;
    }
    if (id < 9190000) {
        VariableMapLinks.writeCharacterCell(id, value);
        return;
    }
    if (id >= 15000000 && id < 16000000) {
        const int32_t slot = id % 100;
        // Slots 5 to 9 are the text area, so an integer write there is reported.
        if (slot >= 5 && slot <= 9) {
            ReportVariableError(LocalizedText("整数をコモンセルフの文字列域に代入しようとしました"),
                                ErrorLocationText(), IntToText(id));
            return;
        }
        const size_t common = static_cast<size_t>((id % 1000000) / 100);
        // Missing common events or slots are skipped without a report, and this path never grows
        // commonSelfInts.
        if (common < commonSelfInts.size() && static_cast<size_t>(slot) < commonSelfInts[common].size())
            commonSelfInts[common][slot] = value;
    }
}

// Ranges holding integers or nothing give kError, and text slots never allocated give "". The old
// common self area is reported as in GetVariable.
std::string Game_Variables::GetVariableString(int32_t id, Database* overrideDb) {
    if (id >= 1500000 && id < 1600000) {
        reportOldAreaRead();
        return kError;
    }
    // Only non-negative literals are refused here; negative IDs fall through every later test to
    // kError.
    if (id >= 0 && id < 1000000) return kError;
    if (id >= 15000000 && id < 16000000) {
        const int32_t slot = id % 100;
        if (slot >= 5 && slot <= 9) {
            const size_t common = static_cast<size_t>((id % 1000000) / 100);
            if (common >= commonSelfStrings.size()) return "";
            const std::vector<std::string>& row = commonSelfStrings[common];
            // Text slots 5 to 9 are stored from index 0, so slot 7 is row[2].
            const size_t k = static_cast<size_t>(slot - 5);
            return k < row.size() ? row[k] : "";
        }
        return kError;
    }
    if (id >= 3000000 && id < 4000000) {
        // 3000042 is string variable 42.
        const size_t index = static_cast<size_t>(id % 1000000);
        return index < stringVariables.size() ? stringVariables[index] : "";
    }
    if (id >= 9900000 && id < 10000000) return GetSystemString(id - 9900000);
    if (id >= kUserDbBase) {
        DbCell cell;
        if (!decodeDbCell(id, overrideDb, cell)) return kError;
        if (cell.which == 1 && !overrideDb) growForOldRead(cell.type, cell.data);
        return cell.db->GetString(cell.type, cell.data, cell.field);
    }
    // Within the character cells only IDs ending in 9 name a text. If readCharacterImage returns
    // false, kError stays.
    if (id >= 9100000 && id < 9190000 && id % 10 == 9) {
        std::string name;
        if (VariableMapLinks.readCharacterImage(id, name)) return name;
    }
    return kError;
}

// Checks the length before anything else, so a text over the string ceiling is never watched or
// stored. mapOverride is cleared although no text range uses it.
void Game_Variables::SetVariableString(int32_t id, Database* overrideDb, std::string text) {
    mapOverride = -1;
    if (static_cast<int64_t>(text.size()) > CeilingInForce(LowerableCeiling::StringBytes)) {
        ReportStringTooLong(id);
        return;
    }
    if (watchActive()) watch(id, text, true);
    if (id >= 1500000 && id < 1600000) {
        ReportVariableError(
            LocalizedText("格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません"),
            ErrorLocationText(), "");
        return;
    }
    if (id >= 15000000 && id < 16000000) {
        const int32_t slot = id % 100;
        if (slot < 5 || slot > 9) {
            ReportVariableError(LocalizedText("文字列をコモンセルフの整数域に代入しようとしました"),
                                ErrorLocationText(), FormatLocalized("格納先 %d", id));
            return;
        }
        const size_t common = static_cast<size_t>((id % 1000000) / 100);
        if (commonSelfStrings.size() <= common) commonSelfStrings.resize(common + 1);
        std::vector<std::string>& row = commonSelfStrings[common];
        // Grows the row to slot - 4 entries so that row[slot - 5] exists; slot 7 needs 3 entries.
        if (row.size() < static_cast<size_t>(slot - 4)) row.resize(static_cast<size_t>(slot - 4));
        row[slot - 5] = std::move(text);
        return;
    }
    if (id >= 3000000 && id < 4000000) {
        const size_t index = static_cast<size_t>(id % 1000000);
        // String variables grow to fit the index, unlike integer variable sets.
        if (stringVariables.size() <= index) stringVariables.resize(index + 1);
        stringVariables[index] = std::move(text);
        return;
    }
    if (id >= 9900000 && id < 10000000) {
        SetSystemString(id - 9900000, std::move(text));
        return;
    }
    DbCell cell;
    // Database IDs are tried only after the fixed text ranges. IDs outside every database go on to
    // the character cells and then to the generic report.
    if (decodeDbCell(id, overrideDb, cell)) {
        growForWrite(cell);
        if (cell.db->SetString(cell.type, cell.data, cell.field, text)) return;
        static const char* const kMessages[3] = {
            "ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました",
            "可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました",
            "システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました",
        };
        ReportVariableError(LocalizedText(kMessages[cell.which]), ErrorLocationText(),
                            FormatLocalized("格納先 %d", id));
        return;
    }
    if (id >= 9100000 && id < 9190000) {
        // Only slot 9 takes a text; other character IDs drop the write without a report.
        if (id % 10 == 9) VariableMapLinks.writeCharacterImage(id, std::move(text));
        return;
    }
    // Every remaining ID ends here, including literals, map self variables and variable sets.
    reportGenericStringError(id, text);
}

// Returns a direct pointer to an integer cell, or nullptr when the ID has no fixed cell or the
// cell does not exist yet; it never grows anything. Callers resolve again when IntCellGeneration
// changes.
int32_t* Game_Variables::ResolveIntSlot(int32_t id, int32_t commonIndex) {
    if (id >= 2000000 && id < 3000000) {
        const size_t set = static_cast<size_t>((id - 2000000) / 100000);
        const size_t index = static_cast<size_t>(id % 100000);
        if (set < variableSets.size() && index < variableSets[set].size()) return &variableSets[set][index];
        return nullptr;
    }
    // Any ID over 16,000,000 is tried as a database cell. IDs below the user database base decode
    // to nothing and give nullptr.
    if (id > 16000000) {
        DbCell cell;
        if (!decodeDbCell(id, nullptr, cell)) return nullptr;
        return cell.db->NumberCellRef(cell.type, cell.data, cell.field);
    }
    // 1600000 to 1600099 names slot id - 1600000 of the common event given by commonIndex, looked
    // up in Variables. Slots 5 to 9 are text, and a negative commonIndex names none.
    if (id >= 1600000 && id <= 1600099 && (id < 1600005 || id > 1600009) && commonIndex >= 0) {
        const size_t slot = static_cast<size_t>(id - 1600000);
        if (static_cast<size_t>(commonIndex) >= Variables.commonSelfInts.size()) return nullptr;
        std::vector<int32_t>& row = Variables.commonSelfInts[commonIndex];
        return slot < row.size() ? &row[slot] : nullptr;
    }
    return nullptr;
}

// Classifies by range alone up to 16,000,000 and by the database field kind above it.
bool IsNumericVariableId(int32_t id) {
    if (id <= 16000000) {
        if (id >= 1600005 && id <= 1600009) return false;
        // Everything below 3,000,000 not excluded above is numeric, negatives and literals
        // included.
        if (id < 3000000) return true;
        if (id < 4000000) return false;
        if (id >= 15000000 && id < 16000000) {
            const int32_t slot = id % 100;
            return slot < 5 || slot > 9;
        }
        // Here the character span runs to 9,199,999, and IDs ending in 9 are the image name.
        if (id >= 9100000 && id < 9200000) return id % 10 != 9;
        if (id >= 9900000 && id < 10000000) return false;
        return true;
    }
    DbCell cell;
    if (!decodeDbCell(id, nullptr, cell)) return true;
    // FieldKind 1 marks an integer field, and an ID that decodes to no database counts as numeric.
    return cell.db->FieldKind(cell.type, cell.field) == 1;
}
