/*
 * Checks the cell access of Database: what reads outside a type, entry or field return and whether
 * they report, which typed writes are accepted, how entries and types are resized, and how a type
 * is widened to a new field layout. It also covers how data names are found through each type's
 * data-name source under a depth guard, and the insert, remove and reset helpers for the variable
 * database. Reports are collected with TakeReports, and failed reads also set the global
 * DbReadOutOfRange.
 */
#include <gtest/gtest.h>

#include <climits>

#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables_fixture.h"

namespace {

using DatabaseAccess = VariablesTest;

// A missing entry with a real field returns that field's default, and any other miss returns 0.
// The user and system databases report misses and set the flag; the variable database stays quiet
// about entries and fields but reports a missing type.
TEST_F(DatabaseAccess, ReadsOutsideGiveDefaultsAndReportByKind) {
    LoadGame();
    struct Case {
        Database* db;
        int32_t type, data, field;
        int32_t expected;
        bool reported;
        bool flagged;
    };
    const Case cases[] = {
        {&UserDb, 0, 1, 1, 101, false, false},
        {&UserDb, 0, 5, 1, 100, true, true},  // no such data: the field's default
        {&UserDb, 0, -1, 1, 100, true, true},
        {&UserDb, 0, 5, 40, 0, true, true},  // default list too short: 0
        {&UserDb, 0, 0, 3, 0, true, true},   // no such field
        {&UserDb, 0, 0, -1, 0, true, true},
        {&UserDb, 0, 0, 0, 0, false, false},  // a text field read as a number
        {&UserDb, 7, 0, 0, 0, true, true},    // no such type
        {&UserDb, -1, 0, 0, 0, true, true},
        {&UserDb, INT_MAX, INT_MAX, INT_MAX, 0, true, true},
        {&VariableDb, 0, 9, 0, 7, false, false},  // the variable database is silent
        {&VariableDb, 0, 9, 40, 0, false, false},
        {&VariableDb, 0, INT_MIN, 1, 0, false, false},
        {&VariableDb, 9, 0, 0, 0, true, true},
        {&SystemDb, 14, 25, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        // The flag is cleared before each case so that each check sees only that case's read.
        DbReadOutOfRange = 0;
        EXPECT_EQ(c.db->GetNumber(c.type, c.data, c.field), c.expected)
            << c.type << "/" << c.data << "/" << c.field;
        EXPECT_EQ(!TakeReports().empty(), c.reported) << c.type << "/" << c.data << "/" << c.field;
        EXPECT_EQ(DbReadOutOfRange, c.flagged ? 1 : 0);
    }
    DbReadOutOfRange = 0;
    // The report for a missing entry names the database, type and data number. A missing field
    // gets a two-line report that also gives the type's field count, 3.
    UserDb.GetNumber(0, 5, 1);
    const std::vector<CollectedReport> got = TakeReports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].line1, "【ユーザDB】エラー：タイプ 0 に存在しないデータ番号 5 を読みに行っています");
    UserDb.GetNumber(0, 1, 9);
    const std::vector<CollectedReport> field = TakeReports();
    ASSERT_EQ(field.size(), 1u);
    EXPECT_EQ(field[0].line1, "エラー：存在しない内容番号を読みに行っています");
    EXPECT_EQ(field[0].line2, "【ユーザDB】タイプ 0 データ番号1 項目9(Max3種)");
}

// GetString returns the text and, when given a pointer, also copies it there. A number field or a
// missing cell gives <<ERROR>>. The variable database returns "" for the text field of a missing
// entry and reports nothing, while the user database reports each miss.
TEST_F(DatabaseAccess, StringReads) {
    LoadGame();
    EXPECT_EQ(UserDb.GetString(0, 2, 0), "Name2");
    std::string copy;
    EXPECT_EQ(UserDb.GetString(0, 1, 0, &copy), "Name1");
    EXPECT_EQ(copy, "Name1");
    EXPECT_EQ(UserDb.GetString(0, 1, 1), "<<ERROR>>");  // a number field, silently
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(VariableDb.GetString(0, 50, 2), "");  // a text field of a missing entry
    EXPECT_EQ(VariableDb.GetString(0, 50, 0), "<<ERROR>>");
    EXPECT_EQ(VariableDb.GetString(0, 50, 9), "<<ERROR>>");
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(UserDb.GetString(0, 50, 0), "<<ERROR>>");
    EXPECT_EQ(TakeReports().size(), 1u);
    EXPECT_EQ(UserDb.GetString(0, 0, 7), "<<ERROR>>");
    EXPECT_EQ(TakeReports().size(), 1u);
}

// SetNumber and SetString return false and change nothing unless the cell exists and is of the
// matching kind.
TEST_F(DatabaseAccess, WritesLandOnlyInCellsOfTheirKind) {
    LoadGame();
    EXPECT_TRUE(UserDb.SetNumber(0, 0, 1, 5));
    EXPECT_EQ(UserDb.GetNumber(0, 0, 1), 5);
    EXPECT_FALSE(UserDb.SetNumber(0, 0, 0, 5));
    EXPECT_FALSE(UserDb.SetNumber(0, 3, 1, 5));
    EXPECT_FALSE(UserDb.SetNumber(0, -1, 1, 5));
    EXPECT_FALSE(UserDb.SetNumber(5, 0, 1, 5));
    EXPECT_TRUE(UserDb.SetString(0, 0, 0, "z"));
    EXPECT_FALSE(UserDb.SetString(0, 0, 1, "z"));
    EXPECT_FALSE(UserDb.SetString(0, 0, INT_MIN, "z"));
    EXPECT_EQ(UserDb.NumberCellRef(0, 0, 0), nullptr);
    // Cells are stored by kind: field 2 is the second number field, so its cell is numbers[1], and
    // a text field has no number cell.
    EXPECT_EQ(UserDb.NumberCellRef(0, 0, 2), &UserDb.types[0].entries[0].numbers[1]);
    EXPECT_EQ(UserDb.FieldKind(0, 0), 2);
    EXPECT_EQ(UserDb.FieldKind(0, 3), -1);
    EXPECT_EQ(UserDb.FieldKind(-1, 0), -1);
    // For a missing type DataCount gives -1 but FieldCount gives 0, and neither reports.
    EXPECT_EQ(UserDb.DataCount(2), -1);
    EXPECT_EQ(UserDb.FieldCount(2), 0);
    EXPECT_TRUE(TakeReports().empty());
}

// A default-built Database has no types. Each of the four accesses reports the missing variable
// database, the writes still return true, and the database stays empty. SetDataCount reports with
// a different text.
TEST_F(DatabaseAccess, AVariableDatabaseWithoutTypesIsReportedOnEveryAccess) {
    Database missing;
    EXPECT_EQ(missing.GetNumber(0, 0, 0), 0);
    EXPECT_EQ(missing.GetString(0, 0, 0), "<<ERROR>>");
    EXPECT_TRUE(missing.SetNumber(0, 0, 0, 4));
    EXPECT_TRUE(missing.SetString(0, 0, 0, "x"));
    const std::vector<CollectedReport> got = TakeReports();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].line1, "【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！");
    EXPECT_EQ(DbReadOutOfRange, 1);
    EXPECT_TRUE(missing.types.empty());
    missing.SetDataCount(0, 3);
    const std::vector<CollectedReport> count = TakeReports();
    ASSERT_EQ(count.size(), 1u);
    EXPECT_NE(count[0].line1.find("そもそもDB情報そのものが見つかりません"), std::string::npos);
}

// Shrinking drops entries along with their data names. Growing adds entries that read the defaults
// (100 for field 1) and an empty name. A negative count leaves 0, and a missing type is reported.
TEST_F(DatabaseAccess, DataCountShrinksAndGrowsWithDefaultsAndNames) {
    LoadGame();
    UserDb.SetDataCount(0, 0);
    EXPECT_EQ(UserDb.DataCount(0), 0);
    EXPECT_TRUE(UserDb.definitions[0].dataNames.empty());
    UserDb.SetDataCount(0, 2);
    EXPECT_EQ(UserDb.DataCount(0), 2);
    EXPECT_EQ(UserDb.GetNumber(0, 1, 1), 100);
    EXPECT_EQ(UserDb.GetNumber(0, 1, 2), 0);
    EXPECT_EQ(UserDb.GetString(0, 1, 0), "");
    ASSERT_EQ(UserDb.definitions[0].dataNames.size(), 2u);
    EXPECT_EQ(UserDb.definitions[0].dataNames[1], "");
    UserDb.SetDataCount(0, -5);
    EXPECT_EQ(UserDb.DataCount(0), 0);
    UserDb.SetDataCount(9, 1);
    const std::vector<CollectedReport> got = TakeReports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].line1, "このDBにタイプ9は存在しません、対象DBを間違えていないかご確認下さい");
}

// SetTypeCount keeps types and definitions the same length; a fresh type has one entry and one
// text field that reads "".
TEST_F(DatabaseAccess, TypeCountAddsFreshTypes) {
    Database db;
    db.SetTypeCount(2);
    ASSERT_EQ(db.types.size(), 2u);
    EXPECT_EQ(db.definitions.size(), 2u);
    EXPECT_EQ(db.DataCount(1), 1);
    EXPECT_EQ(db.FieldKind(1, 0), 2);
    EXPECT_EQ(db.GetString(1, 0, 0), "");
    db.SetTypeCount(1);
    EXPECT_EQ(db.types.size(), 1u);
    EXPECT_EQ(db.definitions.size(), 1u);
}

// RebuildTypeFields takes the field kinds (1 number, 2 text), the count and the defaults. Each
// stored cell keeps its place within its kind, and new cells take the defaults: the codes become
// 1000, 2000, 1001, 2001, entry 1 keeps 4 and "t", and the new number reads 9.
TEST_F(DatabaseAccess, RebuildTypeFieldsWidensAnOldLayout) {
    Database db;
    db.SetTypeCount(1);
    db.types[0].fieldCodes = {1000, 2000};
    db.types[0].entries.assign(2, DatabaseDataEntry());
    for (DatabaseDataEntry& e : db.types[0].entries) {
        e.numbers = {4};
        e.texts = {"t"};
    }
    db.RebuildTypeFields(0, {1, 2, 1, 2}, 4, {0, 0, 9, 0});
    EXPECT_EQ(db.types[0].fieldCodes, (std::vector<int32_t>{1000, 2000, 1001, 2001}));
    EXPECT_EQ(db.GetNumber(0, 1, 0), 4);
    EXPECT_EQ(db.GetString(0, 1, 1), "t");
    EXPECT_EQ(db.GetNumber(0, 1, 2), 9);
    EXPECT_EQ(db.GetString(0, 1, 3), "");
    EXPECT_EQ(db.definitions[0].fieldNames.size(), 4u);
    // A layout whose kinds differ still leaves every cell with storage.
    db.RebuildTypeFields(0, {2, 1, 1, 1}, 4, {});
    EXPECT_EQ(db.types[0].fieldCodes, (std::vector<int32_t>{2000, 1000, 1001, 1002}));
    // Field 3 is now the third number field, and it accepts a write.
    EXPECT_TRUE(db.SetNumber(0, 0, 3, 3));
    EXPECT_EQ(db.GetNumber(0, 0, 3), 3);
}

// Two databases whose types take their data names from various sources.
class DataNames : public VariablesTest {
  protected:
    void SetUp() override {
        VariablesTest::SetUp();
        addType(UserDb, 0, {"u0a", "u0b"});
        addType(UserDb, 2, {"u1a", "u1b"});
        addType(UserDb, 2, {"u2a", "u2b"});
        addType(UserDb, 2, {"u3a", "u3b"});
        addType(UserDb, 1, {"x", "y"});
        UserDb.types[4].entries[0].texts = {"first text"};
        UserDb.types[4].entries[1].texts.clear();
        addType(UserDb, 10000, {"a", "b"});  // 5: names of system type 0
        addType(UserDb, 10001, {"a", "b"});  // 6: system type 1, which points back at user type 7
        addType(UserDb, 10003, {"a", "b"});  // 7: system type 3 points back with the same source
        addType(UserDb, 5, {"a"});           // 8: an unknown source
        addType(UserDb, 30000, {"a", "b"});  // 9: variable database, without its link
        addType(SystemDb, 0, {"s0a", "s0b"});
        addType(SystemDb, 20006, {"a", "b"});
        addType(SystemDb, 0, {"only"});
        addType(SystemDb, 10003, {"a", "b"});
        UserDb.systemLink = &SystemDb;
        SystemDb.userLink = &UserDb;
    }
    // Appends a type with the given source and one entry per name, plus a definition named T
    // followed by the type's index that holds those names.
    static void addType(Database& db, int32_t source, const std::vector<std::string>& names) {
        DatabaseTypeData type;
        type.dataNameSource = source;
        type.entries.assign(names.size(), DatabaseDataEntry());
        DatabaseTypeDef def;
        def.name = "T" + std::to_string(db.types.size());
        def.dataNames = names;
        db.types.push_back(type);
        db.definitions.push_back(def);
    }
};

// Source 0 uses the type's own names, and 1 uses the entry's first text ("" without one). Source 2
// follows the type before it, as far back as needed (3 to 2 to 1 to 0), and 10000 plus n uses
// system type n. Type 6 runs into a loop and gives ×LoopError. Out-of-range numbers give ×NoData,
// and an unknown source or a variable source without its link gives "".
TEST_F(DataNames, SourcesAndTheDepthGuard) {
    struct Case {
        int32_t type, data;
        std::string name;
    };
    const Case cases[] = {
        {0, 1, "u0b"},      {3, 0, "u0a"},      {1, 1, "u0b"},           {4, 0, "first text"},
        {4, 1, ""},         {5, 1, "s0b"},      {6, 0, "×LoopError"},    {7, 0, "×NoData"},
        {8, 0, ""},         {9, 0, ""},         {0, 2, "×NoData"},       {-1, 0, "×NoData"},
        {0, -1, "×NoData"}, {10, 0, "×NoData"}, {INT_MAX, 0, "×NoData"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserDb.DataName(c.type, c.data, 0), c.name) << c.type << "/" << c.data;
    // A type with source 2 at the start has no earlier type to follow.
    UserDb.types[0].dataNameSource = 2;
    EXPECT_EQ(UserDb.DataName(3, 0, 0), "×NoData");
    // The target type has no name for that data.
    EXPECT_EQ(SystemDb.DataName(2, 0, 0), "only");
    UserDb.types[5].dataNameSource = 10002;
    EXPECT_EQ(UserDb.DataName(5, 1, 0), "×NoData");
    // The third argument is the depth reached so far, and 51 already starts past the guard.
    EXPECT_EQ(UserDb.DataName(0, 0, 51), "×LoopError");
    EXPECT_EQ(UserDb.TypeName(1), "T1");
    // An unknown type has the name ×NoData.
    EXPECT_EQ(UserDb.TypeName(99), "×NoData");
    EXPECT_EQ(UserDb.FieldName(0, 0), "");
    EXPECT_EQ(UserDb.FieldName(0, 1), "×NoData");
}

// Inserting moves the later entries up and fills the gap with defaults, and data names are left
// alone.
TEST_F(DatabaseAccess, InsertAndRemoveVariableDatabaseEntries) {
    LoadGame();
    VariableDb.SetNumber(0, 1, 0, 11);
    EXPECT_TRUE(InsertVariableDbEntries(0, 1, 2));
    EXPECT_EQ(VariableDb.DataCount(0), 7);
    EXPECT_EQ(VariableDb.GetNumber(0, 1, 0), 7);  // fresh entries take the defaults
    EXPECT_EQ(VariableDb.GetString(0, 2, 2), "");
    EXPECT_EQ(VariableDb.GetNumber(0, 3, 0), 11);
    EXPECT_EQ(VariableDb.definitions[0].dataNames.size(), 5u);  // names are not touched

    // Inserting past the end grows the type to the position plus the count: 20 + 3 = 23.
    EXPECT_TRUE(InsertVariableDbEntries(0, 20, 3));
    EXPECT_EQ(VariableDb.DataCount(0), 23);

    struct Refused {
        int32_t type, at, count;
    };
    // Refused: a negative type, position or count, a missing type, and any result over 10,000
    // entries (23 + 9978 = 10,001, and 9999 + 2 is also past it), as well as the INT_MAX pair.
    const Refused refused[] = {{-1, 0, 1},   {0, -1, 1},   {0, 0, -1},           {7, 0, 1},
                               {0, 0, 9978}, {0, 9999, 2}, {0, INT_MAX, INT_MAX}};
    for (const Refused& r : refused) {
        EXPECT_FALSE(InsertVariableDbEntries(r.type, r.at, r.count)) << r.at << " " << r.count;
        EXPECT_EQ(VariableDb.DataCount(0), 23);
    }
    // 23 + 9977 is exactly 10,000, which is allowed; one more entry is refused.
    EXPECT_TRUE(InsertVariableDbEntries(0, 0, 9977));
    EXPECT_EQ(VariableDb.DataCount(0), 10000);
    EXPECT_FALSE(InsertVariableDbEntries(0, 0, 1));

    // Removal is clipped at the end, so 50 from 9990 removes the last 10. A count of 0 succeeds. A
    // start equal to the count, a negative start or a missing type fails.
    EXPECT_TRUE(RemoveVariableDbEntries(0, 9990, 50));
    EXPECT_EQ(VariableDb.DataCount(0), 9990);
    EXPECT_TRUE(RemoveVariableDbEntries(0, 0, 0));
    EXPECT_FALSE(RemoveVariableDbEntries(0, 9990, 1));
    EXPECT_FALSE(RemoveVariableDbEntries(0, -1, 1));
    EXPECT_FALSE(RemoveVariableDbEntries(7, 0, 1));
    EXPECT_TRUE(RemoveVariableDbEntries(0, 0, INT_MAX));
    EXPECT_EQ(VariableDb.DataCount(0), 0);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DatabaseAccess, ResetVariableDatabaseEntry) {
    LoadGame();
    VariableDb.SetNumber(0, 2, 0, 50);
    VariableDb.SetNumber(0, 2, 1, 51);
    VariableDb.SetString(0, 2, 2, "t");
    // Reset sets the entry back to the field defaults 7, 0 and "".
    ResetVariableDbEntry(0, 2);
    EXPECT_EQ(VariableDb.GetNumber(0, 2, 0), 7);
    EXPECT_EQ(VariableDb.GetNumber(0, 2, 1), 0);
    EXPECT_EQ(VariableDb.GetString(0, 2, 2), "");
    EXPECT_TRUE(TakeReports().empty());
    // A missing entry or a negative type is ignored without a report, but type 9 and data -1 give
    // one report each, the type first.
    ResetVariableDbEntry(0, 40);
    ResetVariableDbEntry(-1, 0);
    EXPECT_TRUE(TakeReports().empty());
    ResetVariableDbEntry(9, -1);
    const std::vector<CollectedReport> got = TakeReports();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].line1, "DB初期化:初期化しようとしたタイプ番号9がありません");
    EXPECT_EQ(got[1].line1, "DB初期化:初期化しようとしたデータ番号 -1 はマイナスです");
}

}  // namespace
