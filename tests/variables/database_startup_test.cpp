/*
 * Checks the start-up load of the three global databases: their kinds and cross-links, the entry
 * counts the load adds, VariableDbShape's record of the variable database layout, and the
 * test-play reload. It also checks the DbNameIndex tables, which map type, data and field names to
 * numbers, and ShiftDataNameIndices, which keeps those tables in step when entries are inserted or
 * removed.
 */
#include <gtest/gtest.h>

#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables_fixture.h"

namespace {

using DatabaseStartup = VariablesTest;

TEST_F(DatabaseStartup, LoadsTheThreeDatabasesAndRecordsTheVariableShape) {
    SmallGameDatabases dbs = MakeSmallGameDatabases();
    // System type 1 is written with 30 entries but loads with 40, and the added entries take the
    // field defaults ("" and 100).
    dbs.system.types[1].entries.resize(30);
    LoadGame(dbs);
    EXPECT_EQ(UserDb.kind, 0);
    EXPECT_EQ(VariableDb.kind, 1);
    EXPECT_EQ(SystemDb.kind, 2);
    EXPECT_EQ(SystemDb.DataCount(1), 40);
    EXPECT_EQ(SystemDb.DataCount(2), 13);
    EXPECT_EQ(SystemDb.DataCount(3), 13);
    EXPECT_EQ(SystemDb.GetString(1, 35, 0), "");
    EXPECT_EQ(SystemDb.GetNumber(1, 35, 1), 100);
    // VariableDbShape records, for each type, the entry count, field kinds and defaults seen at
    // load.
    EXPECT_EQ(VariableDbShape.dataCounts, (std::vector<int32_t>{5, 2}));
    ASSERT_EQ(VariableDbShape.fieldKinds.size(), 2u);
    EXPECT_EQ(VariableDbShape.fieldKinds[0], (std::vector<int32_t>{1, 1, 2}));
    EXPECT_EQ(VariableDbShape.fieldDefaults[0], (std::vector<int32_t>{7, 0, 0}));
    // The links form a ring: user to system, system to variable, and variable to user.
    EXPECT_EQ(UserDb.systemLink, &SystemDb);
    EXPECT_EQ(SystemDb.variableLink, &VariableDb);
    EXPECT_EQ(VariableDb.userLink, &UserDb);
    EXPECT_TRUE(TakeReports().empty());

    // The test-play reload keeps the running variable database.
    VariableDb.SetNumber(0, 0, 0, 123);
    InsertVariableDbEntries(0, 0, 1);
    // LoadDatabases(true) keeps the running VariableDb, so the value moved from entry 0 to entry 1
    // by the insert survives. VariableDbShape is not redone and still says five entries.
    LoadDatabases(true);
    EXPECT_EQ(VariableDb.GetNumber(0, 1, 0), 123);
    EXPECT_EQ(VariableDbShape.dataCounts[0], 5);
    EXPECT_EQ(SystemDb.DataCount(1), 40);
}

TEST_F(DatabaseStartup, MissingSoundTypesAreReported) {
    SmallGameDatabases dbs = MakeSmallGameDatabases();
    // Only types 0 and 1 remain, so the load reports types 2 and 3 as missing, one report each.
    dbs.system.types.resize(2);
    LoadGame(dbs);
    // LoadGame drops the reports; load again to see them.
    LoadDatabases(true);
    const std::vector<CollectedReport> got = TakeReports();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].line1, "このDBにタイプ2は存在しません、対象DBを間違えていないかご確認下さい");
    EXPECT_EQ(got[1].line1, "このDBにタイプ3は存在しません、対象DBを間違えていないかご確認下さい");
}

TEST_F(DatabaseStartup, NameTablesKeepTheLowestNumberOfARepeatedName) {
    SmallGameDatabases dbs = MakeSmallGameDatabases();
    for (int k = 0; k < 4; ++k)
        dbs.user.types.push_back(MakeDbType("Other" + std::to_string(k), {{"F", 1, 0}}, 1));
    // Each name maps to the lowest number that carries it: types 2 and 5 are both Same, data 0 and
    // 2 are both Ann, and fields 0 and 2 are both Name.
    dbs.user.types[2].name = "Same";
    dbs.user.types[5].name = "Same";
    dbs.user.types[0].dataNames = {"Ann", "Bob", "Ann"};
    dbs.user.types[0].fields[2].name = "Name";  // MP carries the name of field 0 too
    LoadGame(dbs);
    // The names found in each row show that row 2 is the user database, row 0 the variable
    // database and row 1 the system database.
    const DbNameRow& user = DbNameIndex[2];
    EXPECT_EQ(user.typeMaps.at("Same"), 2);
    EXPECT_EQ(user.typeMaps.at("Hero"), 0);
    EXPECT_EQ(user.dataMaps[0].at("Ann"), 0);
    EXPECT_EQ(user.dataMaps[0].at("Bob"), 1);
    EXPECT_EQ(user.fieldMaps[0].at("Name"), 0);
    EXPECT_EQ(user.fieldMaps[0].at("HP"), 1);
    // Type 1 names its entries by their first text.
    EXPECT_EQ(user.dataMaps[1].at("Label1"), 1);
    EXPECT_EQ(DbNameIndex[0].typeMaps.at("Flags"), 0);
    EXPECT_EQ(DbNameIndex[0].dataMaps[0].at("Flags4"), 4);
    EXPECT_EQ(DbNameIndex[1].typeMaps.at("VariableSet0"), 14);
    EXPECT_EQ(DbNameIndex[1].dataMaps.size(), SystemDb.types.size());
}

TEST_F(DatabaseStartup, TypesWithoutDefinitionsAreNamedNoData) {
    LoadGame();
    // Without its definition, type 1 is entered under ×NoData in both the type map and its own
    // data map.
    UserDb.definitions.pop_back();
    BuildDatabaseNameTables();
    EXPECT_EQ(DbNameIndex[2].typeMaps.at("×NoData"), 1);
    EXPECT_EQ(DbNameIndex[2].dataMaps[1].count("×NoData"), 1u);
}

TEST_F(DatabaseStartup, InsertedAndRemovedEntriesShiftTheDataNames) {
    SmallGameDatabases dbs = MakeSmallGameDatabases();
    dbs.variable.types[0].entries.resize(10);
    LoadGame(dbs);
    std::map<std::string, int32_t>& names = DbNameIndex[0].dataMaps[0];
    // Shifting by 3 from data 4 keeps the names below 4 and raises the others by 3.
    ShiftDataNameIndices(0, 0, 4, 3);
    for (int32_t d = 0; d < 10; ++d)
        EXPECT_EQ(names.at("Flags" + std::to_string(d)), d < 4 ? d : d + 3);

    LoadGame(dbs);
    std::map<std::string, int32_t>& fresh = DbNameIndex[0].dataMaps[0];
    ShiftDataNameIndices(0, 0, 4, -2);
    // Shifting by -2 from 4 maps data 4 and 5 to -1 and lowers the others by 2.
    const int32_t expected[10] = {0, 1, 2, 3, -1, -1, 4, 5, 6, 7};
    for (int32_t d = 0; d < 10; ++d)
        EXPECT_EQ(fresh.at("Flags" + std::to_string(d)), expected[d]);

    // Rows and types that do not exist are left alone.
    ShiftDataNameIndices(3, 0, 0, 1);
    ShiftDataNameIndices(0, 99, 0, 1);
    ShiftDataNameIndices(-1, -1, 0, 1);
    ShiftDataNameIndices(0, 0, 0, 0);
    EXPECT_EQ(fresh.at("Flags0"), 0);
}

}  // namespace
