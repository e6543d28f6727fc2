/*
 * Loads the three global databases from their files and builds the text-to-number tables that
 * commands use to look up types, data entries and fields. LoadDatabases resets and fills SystemDb
 * and UserDb and, unless told to skip it, VariableDb together with the VariableDbShape record of
 * its loaded layout. BuildDatabaseNameTables reads what was loaded, cross-links the three
 * databases and fills DbNameIndex in selector order. ShiftDataNameIndices then keeps a single data
 * map in step when entries are inserted or removed.
 */
#include "variables/database_startup.h"

#include "base/paths.h"
#include "variables/database.h"

// Selector 0 is VariableDb, 1 is SystemDb and 2 is UserDb, the same order as the DbNameIndex rows;
// any other value gives null.
Database* DatabaseBySelector(int32_t selector) {
    switch (selector) {
        case 0:
            return &VariableDb;
        case 1:
            return &SystemDb;
        case 2:
            return &UserDb;
        default:
            return nullptr;
    }
}

void LoadDatabases(bool skipVariableDb) {
    SystemDb = Database();
    UserDb = Database();
    UserDb.kind = 0;
    SystemDb.kind = 2;
    SystemDb.LoadFiles(BasicDataFolderName + "SysDataBase");
    UserDb.LoadFiles(BasicDataFolderName + "DataBase");
    // The count is raised after loading, so a system type loaded with 5 entries ends with 15.
    for (int32_t type = 1; type <= 3; ++type)
        SystemDb.SetDataCount(type, SystemDb.DataCount(type) + 10);
    // When skipped, VariableDb and VariableDbShape keep whatever they held before.
    if (skipVariableDb) return;

    VariableDb = Database();
    VariableDb.kind = 1;
    VariableDb.LoadFiles(BasicDataFolderName + "CDataBase");

    VariableDbShape = VariableDbShapeRecord();
    for (size_t t = 0; t < VariableDb.types.size(); ++t) {
        const DatabaseTypeData& type = VariableDb.types[t];
        VariableDbShape.dataCounts.push_back(static_cast<int32_t>(type.entries.size()));
        std::vector<int32_t> kinds;
        std::vector<int32_t> defaults;
        const std::vector<int32_t>* definitionDefaults =
            t < VariableDb.definitions.size() ? &VariableDb.definitions[t].fieldDefaults : nullptr;
        for (size_t f = 0; f < type.fieldCodes.size(); ++f) {
            // Integer division truncates, so field code 2005 gives kind 2.
            kinds.push_back(type.fieldCodes[f] / 1000);
            // The default is taken from the definition with the same index. A type with no
            // definition, or a field past the end of its definition's list, gets 0.
            defaults.push_back(definitionDefaults && f < definitionDefaults->size() ? (*definitionDefaults)[f]
                                                                                    : 0);
        }
        VariableDbShape.fieldKinds.push_back(std::move(kinds));
        VariableDbShape.fieldDefaults.push_back(std::move(defaults));
    }
}

void BuildDatabaseNameTables() {
    Database* const all[3] = {&SystemDb, &UserDb, &VariableDb};
    for (Database* db : all) {
        db->systemLink = &SystemDb;
        db->userLink = &UserDb;
        db->variableLink = &VariableDb;
    }
    for (int32_t row = 0; row < 3; ++row) {
        // Never null here, because row only runs from 0 to 2.
        const Database& db = *DatabaseBySelector(row);
        DbNameRow& names = DbNameIndex[row];
        const int32_t typeCount = static_cast<int32_t>(db.types.size());
        names.typeMaps.clear();
        names.dataMaps.assign(static_cast<size_t>(typeCount), {});
        names.fieldMaps.assign(static_cast<size_t>(typeCount), {});
        // From the last down, so that the lowest number of a name wins.
        for (int32_t type = typeCount - 1; type >= 0; --type) {
            names.typeMaps[db.TypeName(type)] = type;
            for (int32_t data = db.DataCount(type) - 1; data >= 0; --data)
                names.dataMaps[type][db.DataName(type, data, 0)] = data;
            for (int32_t field = db.FieldCount(type) - 1; field >= 0; --field)
                names.fieldMaps[type][db.FieldName(type, field)] = field;
        }
    }
}

void ShiftDataNameIndices(int32_t row, int32_t type, int32_t at, int32_t delta) {
    if (row < 0 || row > 2 || delta == 0) return;
    std::vector<std::map<std::string, int32_t>>& maps = DbNameIndex[row].dataMaps;
    if (type < 0 || static_cast<size_t>(type) >= maps.size()) return;
    // For a removal with delta -2 at 5, numbers 5 and 6 become -1 and 7 becomes 5. Numbers below
    // at are left unchanged, and names already at -1 stay at -1. The sums use 64 bits so that
    // negating delta or adding it to at cannot overflow int32.
    const int64_t removed = -int64_t{delta};
    for (auto& [name, number] : maps[type]) {
        if (number < 0) continue;
        if (delta > 0) {
            if (number >= at) number = static_cast<int32_t>(int64_t{number} + delta);
        } else if (number >= at && number < int64_t{at} + removed) {
            number = -1;
        } else if (number >= int64_t{at} + removed) {
            number = static_cast<int32_t>(number - removed);
        }
    }
}
