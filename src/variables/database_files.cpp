// The database files (".dat" with the types, ".project" with the
// definitions) and the variable database's section of the save data.
#include <cstring>
#include <new>

#include "base/error_location.h"
#include "base/error_report.h"
#include "base/paths.h"
#include "base/save_buffer.h"
#include "base/size_limits.h"
#include "base/token_conversion.h"
#include "data/data_reader.h"
#include "platform/system/sys.h"
#include "platform/window/message_box.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables/variable_report.h"

namespace {

// A type whose entries hold no fields takes no bytes per entry, so its entry
// count cannot be checked against the bytes left: a ceiling stands in.

bool isVersionByte(int32_t b) {
    // Both the leading and the trailing version byte of a ".dat" file must fall in this range.
    return b >= 0xC0 && b <= 0xC3;
}

// Reports and then ends the process, so callers never see a return.
[[noreturn]] void exitForMissingFile(const std::string& path) {
    const std::string text = FormatLocalized(
        "データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%"
        "s\r\nのファイルがあるか確認してください",
        path.c_str());
    ReportStartupStop(text, LocalizedText("読み込みエラー"));
    Sys_End();
    Sys_ExitProcess(1);
}

void showDamaged(const std::string& stem) {
    const std::string text = FormatLocalized(
        "データベースファイル\n%sが\n破損しているか、バージョンが古い可能性があります。", stem.c_str());
    // Read at the start in the game's language and, in test play, again at the title in the system's.
    ShowMessageBoxForCause("damaged database " + stem, text.c_str(), "MsgBox");
}

// Checks that count items of bytesEach bytes fit in the file being parsed.
void requireFileItems(int64_t count, int64_t bytesEach) {
    // A negative count always counts as damage.
    if (count < 0) DataReader::Damaged();
    // Items of zero bytes can't be checked against the file size, so the fixed ceiling applies
    // instead. Example: 1000 entries of 2 numbers and 1 text take 12 bytes each and are checked as
    // 12000 bytes; with no fields, 1000 is checked against kMaxEmptyDatabaseEntries.
    if (bytesEach <= 0) {
        if (count > kMaxEmptyDatabaseEntries) DataReader::Damaged();
        return;
    }
    DataReader::RequireCount(count, bytesEach);
}

// The same for save data: too few bytes set the over-read flag.
bool requireSaveItems(int64_t count, int64_t bytesEach) {
    // Dividing the bytes left, instead of multiplying the count, keeps the check from overflowing.
    // Example: 100 bytes left at 8 bytes each allow at most 12 items.
    if (count < 0) return false;
    const bool fits =
        bytesEach <= 0 ? count <= kMaxEmptyDatabaseEntries : count <= SaveBuffer.BytesLeft() / bytesEach;
    if (!fits) SaveBuffer.OverRead = 1;
    return fits;
}

std::string readSaveText() {
    std::string text;
    SaveBuffer.ReadLongString(&text);
    // Saves older than version 125 hold text tokens in an earlier form, which are upgraded as they
    // are read.
    if (SaveVersion < 125) text = UpgradeTextTokens(std::move(text));
    return text;
}

// Reads the definitions from the ".project" file in DataReader's buffer.
void readDefinitions(Database& db) {
    int32_t count = DataReader::ReadInt32();
    if (count < 0) count = 0;
    // Each definition reads at least a name, two counts and a description, counted as 4 bytes
    // apiece.
    requireFileItems(count, 16);
    db.definitions.assign(static_cast<size_t>(count), DatabaseTypeDef());
    for (DatabaseTypeDef& def : db.definitions)
        def.ReadFromFile();
}

// Opens the ".project" of a stem and reads the definitions; a missing file
// ends the program, a damaged one keeps what was read.
bool loadProjectFile(Database& db, const std::string& path, const std::string& stem, int32_t utf8) {
    if (!DataReader::LoadFile(path)) exitForMissingFile(path);
    DataReader::utf8 = utf8;
    // Damage is caught here, and whatever readDefinitions had already stored stays in
    // db.definitions.
    const bool ok = TryDataRead([&] { readDefinitions(db); });
    if (!ok) showDamaged(stem);
    // The reader's buffer is released on both paths.
    DataReader::Release();
    return ok;
}

bool endsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

}  // namespace

// Replaces both lists outright: n numbers, then m texts, with each count checked against the file
// first.
void DatabaseDataEntry::ReadFromFile(int32_t n, int32_t m) {
    requireFileItems(n, 4);
    numbers.resize(static_cast<size_t>(n));
    for (int32_t& v : numbers)
        v = DataReader::ReadInt32();
    requireFileItems(m, 4);
    texts.resize(static_cast<size_t>(m));
    for (std::string& t : texts)
        t = DataReader::ReadText();
}

// Returns false at the first short read and leaves the entry partly filled.
bool DatabaseDataEntry::ReadFromSave(int32_t n, int32_t m) {
    if (!requireSaveItems(n, 4)) return false;
    numbers.resize(static_cast<size_t>(n));
    for (int32_t& v : numbers)
        if (!SaveBuffer.ReadI32(&v)) return false;
    if (!requireSaveItems(m, 4)) return false;
    texts.resize(static_cast<size_t>(m));
    for (std::string& t : texts) {
        t = readSaveText();
        if (SaveBuffer.OverRead) return false;
    }
    return true;
}

// Pads short lists so that exactly n numbers and m texts are written, matching the counts the type
// works out from its codes; items beyond n or m are not saved.
void DatabaseDataEntry::Write(int32_t n, int32_t m) {
    if (numbers.size() < static_cast<size_t>(n)) numbers.resize(static_cast<size_t>(n), 0);
    if (texts.size() < static_cast<size_t>(m)) texts.resize(static_cast<size_t>(m));
    for (int32_t k = 0; k < n; ++k)
        SaveBuffer.WriteI32(numbers[k]);
    for (int32_t k = 0; k < m; ++k)
        SaveBuffer.WriteLongString(texts[k]);
}

void DatabaseTypeData::ReadFromFile() {
    // The first integer is a field count when it is not negative, otherwise a marker: -1 is
    // followed by the count, and anything below -1 by the data-name source and then the count.
    // Example: 4 reads four codes at once, while -2 reads the source and then the count.
    int32_t c = DataReader::ReadInt32();
    int32_t fieldCount = c;
    formatMarker = -2;
    dataNameSource = 0;
    if (c < 0) {
        formatMarker = c;
        if (c < -1) dataNameSource = DataReader::ReadInt32();
        fieldCount = DataReader::ReadInt32();
    }
    requireFileItems(fieldCount, 4);
    fieldCodes.resize(static_cast<size_t>(fieldCount));
    for (int32_t& code : fieldCodes)
        code = DataReader::ReadInt32();
    const int32_t n = NumberFieldCount();
    const int32_t m = TextFieldCount();
    const int32_t entryCount = DataReader::ReadInt32();
    // The entry size is computed in 64 bits so that large counts can't wrap.
    requireFileItems(entryCount, 4 * int64_t{n} + 4 * int64_t{m});
    entries.assign(static_cast<size_t>(entryCount), DatabaseDataEntry());
    for (DatabaseDataEntry& entry : entries)
        entry.ReadFromFile(n, m);
}

// Follows the layout of ReadFromFile, reading from the save buffer and returning false where the
// file reader would mark the file damaged.
bool DatabaseTypeData::ReadFromSave() {
    int32_t c = 0;
    if (!SaveBuffer.ReadI32(&c)) return false;
    int32_t fieldCount = c;
    formatMarker = -2;
    dataNameSource = 0;
    if (c < 0) {
        formatMarker = c;
        if (c < -1 && !SaveBuffer.ReadI32(&dataNameSource)) return false;
        if (!SaveBuffer.ReadI32(&fieldCount)) return false;
    }
    if (!requireSaveItems(fieldCount, 4)) return false;
    fieldCodes.resize(static_cast<size_t>(fieldCount));
    for (int32_t& code : fieldCodes)
        if (!SaveBuffer.ReadI32(&code)) return false;
    const int32_t n = NumberFieldCount();
    const int32_t m = TextFieldCount();
    int32_t entryCount = 0;
    if (!SaveBuffer.ReadI32(&entryCount)) return false;
    if (!requireSaveItems(entryCount, 4 * int64_t{n} + 4 * int64_t{m})) return false;
    entries.assign(static_cast<size_t>(entryCount), DatabaseDataEntry());
    for (DatabaseDataEntry& entry : entries)
        if (!entry.ReadFromSave(n, m)) return false;
    return true;
}

void DatabaseTypeDef::ReadFromFile() {
    name = DataReader::ReadText();
    const int32_t fieldCount = DataReader::ReadInt32();
    requireFileItems(fieldCount, 4);
    fieldNames.resize(static_cast<size_t>(fieldCount));
    for (std::string& n : fieldNames)
        n = DataReader::ReadText();
    const int32_t dataCount = DataReader::ReadInt32();
    requireFileItems(dataCount, 4);
    dataNames.resize(static_cast<size_t>(dataCount));
    for (std::string& n : dataNames)
        n = DataReader::ReadText();
    // The per-field lists follow the field count, and the values read below fill only that many.
    const size_t f = static_cast<size_t>(fieldCount);
    fieldTexts.resize(f);
    fieldTextLists.resize(f);
    fieldIntLists.resize(f);
    fieldDefaults.resize(f, 0);
    description = DataReader::ReadText();
    // Files of this version end each definition after its description.
    if (DbFormatVersion == 0xC0) return;

    // Items beyond the list sizes are read to stay in step with the file and dropped.
    int32_t k = DataReader::ReadInt32();
    requireFileItems(k, 1);
    for (int32_t i = 0; i < k; ++i) {
        const uint8_t flag = DataReader::ReadByte();
        // fieldFlags keeps its fixed size, and flags past it are dropped.
        if (static_cast<size_t>(i) < fieldFlags.size()) fieldFlags[i] = flag;
    }
    k = DataReader::ReadInt32();
    requireFileItems(k, 4);
    for (int32_t i = 0; i < k; ++i) {
        std::string text = DataReader::ReadText();
        if (static_cast<size_t>(i) < f) fieldTexts[i] = std::move(text);
    }
    k = DataReader::ReadInt32();
    requireFileItems(k, 4);
    for (int32_t i = 0; i < k; ++i) {
        const int32_t count = DataReader::ReadInt32();
        requireFileItems(count, 4);
        std::vector<std::string> list(static_cast<size_t>(count));
        for (std::string& text : list)
            text = DataReader::ReadText();
        if (static_cast<size_t>(i) < f) fieldTextLists[i] = std::move(list);
    }
    k = DataReader::ReadInt32();
    requireFileItems(k, 4);
    for (int32_t i = 0; i < k; ++i) {
        const int32_t count = DataReader::ReadInt32();
        requireFileItems(count, 4);
        std::vector<int32_t> list(static_cast<size_t>(count));
        for (int32_t& v : list)
            v = DataReader::ReadInt32();
        if (static_cast<size_t>(i) < f) fieldIntLists[i] = std::move(list);
    }
    k = DataReader::ReadInt32();
    requireFileItems(k, 4);
    for (int32_t i = 0; i < k; ++i) {
        const int32_t v = DataReader::ReadInt32();
        if (static_cast<size_t>(i) < f) fieldDefaults[i] = v;
    }
}

int32_t Database::LoadFiles(const std::string& stem) {
    // Cells are invalidated first because every type is replaced.
    InvalidateIntCells();
    const std::string datPath = DataFolderName + stem + ".dat";
    // The version global starts at the lowest value and is set from the file's version byte once
    // that byte is read.
    DbFormatVersion = 0xC0;
    if (!DataReader::LoadFile(datPath)) exitForMissingFile(datPath);
    int32_t utf8 = 0;
    bool otherVersion = false;
    // A count or text that runs past the end of the file, or sizes that no
    // memory holds: the file is taken as damaged, like one with a wrong end
    // byte.
    const bool read = TryDataRead([&] {
        const DataFileHeaderInfo header = CheckDataFileHeader(DataFileKind::Database, datPath);
        utf8 = DataReader::utf8;
        const int32_t version = DataReader::ReadByte();
        // An unknown version byte stops the read without the damage message, and the method
        // returns 0.
        if (!isVersionByte(version)) {
            otherVersion = true;
            return;
        }
        DbFormatVersion = version;
        int32_t count = DataReader::ReadInt32();
        if (count < 0) count = 0;
        // Each type reads at least two 4-byte integers: its first count and its entry count.
        requireFileItems(count, 8);
        types.assign(static_cast<size_t>(count), DatabaseTypeData());
        for (DatabaseTypeData& type : types)
            type.ReadFromFile();
        // The types must be followed by another version byte, or the file counts as damaged.
        if (!isVersionByte(DataReader::ReadByte())) DataReader::Damaged();
        FinishDataFileCheck(header, datPath);
    });
    if (!read) showDamaged(stem);
    DataReader::Release();
    if (!read || otherVersion) return 0;
    // Only the variable database's stem records the UTF-8 flag and version that LoadFromSave uses
    // when it reads that ".project" again.
    if (endsWith(stem, "CDataBase")) {
        VariableDbTextsUtf8 = utf8;
        VariableDbFormatVersion = DbFormatVersion;
    }
    // Returns 1 only when both the ".dat" and the ".project" were read in full.
    if (!loadProjectFile(*this, DataFolderName + stem + ".project", stem, utf8)) return 0;
    return 1;
}

void Database::SaveData() {
    // A leading byte that LoadFromSave reads but doesn't check.
    SaveBuffer.WriteU8(111);
    SaveBuffer.WriteI32(static_cast<int32_t>(types.size()));
    for (DatabaseTypeData& type : types) {
        // Every type is written with marker -2, and its in-memory marker is set to match, so
        // ReadFromSave always reads the data-name source next.
        type.formatMarker = -2;
        SaveBuffer.WriteI32(-2);
        SaveBuffer.WriteI32(type.dataNameSource);
        SaveBuffer.WriteI32(static_cast<int32_t>(type.fieldCodes.size()));
        for (int32_t code : type.fieldCodes)
            SaveBuffer.WriteI32(code);
        SaveBuffer.WriteI32(static_cast<int32_t>(type.entries.size()));
        const int32_t n = type.NumberFieldCount();
        const int32_t m = type.TextFieldCount();
        // n and m come from the codes just written, so each entry's item counts match what the
        // reader will compute.
        for (DatabaseDataEntry& entry : type.entries)
            entry.Write(n, m);
    }
}

bool Database::LoadFromSave(bool report) {
    // Invalidates first because the types are replaced.
    InvalidateIntCells();
    uint8_t marker = 0;
    if (!SaveBuffer.ReadU8(&marker)) return false;
    int32_t count = 0;
    if (!SaveBuffer.ReadI32(&count)) return false;
    // With report set, a save with no types is reported and the call fails; without it, the types
    // are emptied.
    if (report && count <= 0) {
        ReportVariableError(
            LocalizedText(
                "セーブデータにDB情報が存在しません！\r\n "
                "※「セーブデータへの書き込み」機能で新規作成されたデータにはDB情報は書き込まれません"),
            ErrorLocationText(), "");
        return false;
    }
    if (count < 0) count = 0;
    if (!requireSaveItems(count, 8)) return false;
    types.assign(static_cast<size_t>(count), DatabaseTypeData());
    // Reading stops at the first type that comes up short, and the later types keep their fresh
    // defaults.
    for (DatabaseTypeData& type : types)
        if (!type.ReadFromSave()) break;

    const std::string stem = BasicDataFolderName + "CDataBase";
    // The ".project" is read with the version and UTF-8 flag recorded when the variable ".dat" was
    // last loaded, not with anything from the save.
    DbFormatVersion = VariableDbFormatVersion;
    loadProjectFile(*this, DataFolderName + stem + ".project", stem, VariableDbTextsUtf8);

    // Brings a save up to the current layout: types are added up to the definition count, and a
    // type whose VariableDbShape lists more field kinds than it has codes is rebuilt to that shape
    // with the shape's defaults.
    if (count >= 1) {
        const int32_t definitionCount = static_cast<int32_t>(definitions.size());
        if (definitionCount > count) SetTypeCount(definitionCount);
        for (int32_t i = 0; i < definitionCount && static_cast<size_t>(i) < types.size(); ++i) {
            if (static_cast<size_t>(i) >= VariableDbShape.fieldKinds.size()) break;
            const std::vector<int32_t>& kinds = VariableDbShape.fieldKinds[i];
            // A type that already has at least as many fields as the shape lists stays as saved.
            if (kinds.size() <= types[i].fieldCodes.size()) continue;
            static const std::vector<int32_t> kNoDefaults;
            const std::vector<int32_t>& defaults =
                static_cast<size_t>(i) < VariableDbShape.fieldDefaults.size()
                    ? VariableDbShape.fieldDefaults[i]
                    : kNoDefaults;
            RebuildTypeFields(i, kinds, static_cast<int32_t>(kinds.size()), defaults);
        }
    }
    return true;
}
