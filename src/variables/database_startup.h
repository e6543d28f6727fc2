// Loading the three databases, the variable database's loaded shape, and the
// name tables by which commands name types, data and fields by text.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The layout of the variable database as loaded from its files.
struct VariableDbShapeRecord {
    std::vector<int32_t> dataCounts;
    std::vector<std::vector<int32_t>> fieldKinds;     // per type: code / 1000 of each field
    std::vector<std::vector<int32_t>> fieldDefaults;  // per type: each field's default (0 without one)
};

extern VariableDbShapeRecord VariableDbShape;

// One row of name tables. A repeated name stands for its lowest number; a
// data number of -1 marks a name whose entry was removed.
struct DbNameRow {
    std::map<std::string, int32_t> typeMaps;
    std::vector<std::map<std::string, int32_t>> dataMaps;   // per type
    std::vector<std::map<std::string, int32_t>> fieldMaps;  // per type
};

// Rows by the database selector of the commands: 0 variable, 1 system, 2 user.
extern std::array<DbNameRow, 3> DbNameIndex;

// The database of a command selector (0 variable, 1 system, 2 user), or null.
struct Database;
Database* DatabaseBySelector(int32_t selector);

// Reads the system and user databases (adding 10 spare entries to system
// types 1, 2 and 3) and, unless skipped, the variable database.
void LoadDatabases(bool skipVariableDb);
// Links the three databases to one another and rebuilds DbNameIndex.
void BuildDatabaseNameTables();
// Follows an insertion (delta > 0) or removal (delta < 0) of entries at `at`
// in one type's data-name map.
void ShiftDataNameIndices(int32_t row, int32_t type, int32_t at, int32_t delta);
