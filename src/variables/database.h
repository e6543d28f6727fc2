// A database: typed tables ("types"), each with fields that hold a number or
// a text, and entries ("data"). One value is the cell (type, data, field).
// Reads never fail: a read outside the database gives a default, reports it
// and raises DbReadOutOfRange. Writes change only cells that exist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "variables/int_cell_generation.h"

// One entry. The field with code 1000 + k is numbers[k], 2000 + k texts[k].
struct DatabaseDataEntry {
    std::vector<int32_t> numbers;
    std::vector<std::string> texts = std::vector<std::string>(1);

    // Reads n numbers and m texts from the data file being parsed (throws the
    // loaders' integer exception when the file is damaged).
    void ReadFromFile(int32_t n, int32_t m);
    // The same from save data; false (with the over-read flag set) when the
    // bytes run out.
    bool ReadFromSave(int32_t n, int32_t m);
    // Fills the entry up to n numbers and m texts, then writes them.
    void Write(int32_t n, int32_t m);
};

// The data half of a type (from the ".dat" file).
struct DatabaseTypeData {
    std::vector<int32_t> fieldCodes = std::vector<int32_t>(1, 2000);
    std::vector<DatabaseDataEntry> entries = std::vector<DatabaseDataEntry>(1);
    int32_t formatMarker = -2;
    int32_t dataNameSource = 0;

    int32_t NumberFieldCount() const;
    int32_t TextFieldCount() const;
    void ReadFromFile();
    bool ReadFromSave();
};

// The definition half of a type (from the ".project" file).
struct DatabaseTypeDef {
    std::string name;
    std::string description;
    std::vector<std::string> dataNames = std::vector<std::string>(1);
    std::vector<std::string> fieldNames = std::vector<std::string>(1);
    std::vector<uint8_t> fieldFlags = std::vector<uint8_t>(100, 0);
    std::vector<std::string> fieldTexts = std::vector<std::string>(1);
    std::vector<std::vector<std::string>> fieldTextLists = std::vector<std::vector<std::string>>(1);
    std::vector<std::vector<int32_t>> fieldIntLists = std::vector<std::vector<int32_t>>(1);
    std::vector<int32_t> fieldDefaults = std::vector<int32_t>(1, 0);

    // Reads one definition from the ".project" file being parsed, in the
    // layout that DbFormatVersion selects.
    void ReadFromFile();
};

struct Database {
    IntCellOwnerMark cellOwner;
    uint8_t definitionsFlag = 1;
    int32_t kind = 1;  // 0 user, 1 variable, 2 system
    Database* systemLink = nullptr;
    Database* userLink = nullptr;
    Database* variableLink = nullptr;
    std::vector<DatabaseTypeData> types;
    std::vector<DatabaseTypeDef> definitions;

    Database();

    // -1 when the type does not exist.
    int32_t DataCount(int32_t type) const;
    // 0 when the type does not exist.
    int32_t FieldCount(int32_t type) const;
    // code / 1000 (1 number, 2 text); -1 when the type or field does not exist.
    int32_t FieldKind(int32_t type, int32_t field) const;
    // The number cell itself, or null. It stays valid while the type's entry
    // list and the entry's number list keep their size.
    int32_t* NumberCellRef(int32_t type, int32_t data, int32_t field);
    int32_t GetNumber(int32_t type, int32_t data, int32_t field);
    std::string GetString(int32_t type, int32_t data, int32_t field, std::string* copyTarget = nullptr);
    bool SetNumber(int32_t type, int32_t data, int32_t field, int32_t value);
    bool SetString(int32_t type, int32_t data, int32_t field, const std::string& text);
    std::string TypeName(int32_t type) const;
    std::string DataName(int32_t type, int32_t data, int32_t depth) const;
    std::string FieldName(int32_t type, int32_t field) const;
    void SetDataCount(int32_t type, int32_t count);
    void SetTypeCount(int32_t count);
    void RebuildTypeFields(int32_t type, const std::vector<int32_t>& kinds, int32_t count,
                           const std::vector<int32_t>& defaults);

    // The files (database_files.cpp).
    int32_t LoadFiles(const std::string& stem);
    void SaveData();
    bool LoadFromSave(bool report);

    // CSV exchange (database_csv.cpp). Paths are relative to the game folder;
    // one that could leave it is refused (false from the export, the missing
    // file report and 0 from the import).
    bool ExportCsv(const std::string& path, int32_t type, int32_t start, int32_t count);
    int32_t ImportCsv(const std::string& path, int32_t type, int32_t start, int32_t maxRows, bool write);

    // The database's name in messages.
    std::string KindName() const;
    // A variable database without any types: what a save made from nothing holds.
    bool IsMissingSavedVariableDb() const { return kind == 1 && types.empty(); }
};

extern Database UserDb;
extern Database VariableDb;
extern Database SystemDb;

// Set by a database read that went past a type, an entry or a field; the
// interpreter reports and clears it after the command.
extern int32_t DbReadOutOfRange;
// The version byte (0xC0 to 0xC3) of the database file being read.
extern int32_t DbFormatVersion;
// The UTF-8 flag and the version byte of the variable database's ".dat" as
// last loaded: its ".project" is read again for save data, without its
// ".dat", and every database built since (a save snapshot's own) has set
// DbFormatVersion back to 0xC1.
extern int32_t VariableDbTextsUtf8;
extern int32_t VariableDbFormatVersion;

// Operations on VariableDb.
void ResetVariableDbEntry(int32_t type, int32_t data);
bool InsertVariableDbEntries(int32_t type, int32_t at, int32_t count);
bool RemoveVariableDbEntries(int32_t type, int32_t at, int32_t count);

// Insertion into the variable database stops at this many entries per type.
constexpr int32_t kMaxVariableDbEntries = 10000;
