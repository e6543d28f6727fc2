/*
 * Exercises the database event commands 250 (write, read, operators, names, counts and resets),
 * 251 (CSV import and export) and 252 (insert, remove and copy of entries) against a small loaded
 * game. Each fixture builds an event command from a number list and texts, calls the command
 * function directly on its own interpreter, then checks the variable, user and system databases,
 * the game variables and the error reports. DatabaseCsvCommand and InsertExtract derive from
 * DatabaseCommands, so they share its extra types and variable 1 set to 12. Tests drain reports
 * with TakeReportCount or TakeReportText after a step so each check sees only its own reports.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/paths.h"
#include "base/size_limits.h"
#include "commands/cmd_database.h"
#include "interpreter/game_event_interpreter.h"
#include "support/codes_fixture.h"
#include "support/event_command_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables/game_variables.h"

namespace {

// Flags words of the database commands.
constexpr int32_t kIndirect = 1;
constexpr int32_t kText = 2;
// Puts an operator code in bits 4 and up, so op(3) is 48; the tests trace op(1) adding and op(3)
// multiplying, taking a cell from 0 to 12 to 36.
int32_t op(int32_t code) {
    return code << 4;
}
// The selector sits in bits 8-11: 0 picks the variable database that run250 writes by default, 1
// the system database and 2 the user database; 3 is refused by command 251.
constexpr int32_t kSystemDb = 1 << 8;
constexpr int32_t kUserDb = 2 << 8;
// Bits 12-13 are the direction: for 250 bit 12 reads, for 251 it writes the CSV, and for 252 the
// values 0, 1 and 2 insert, remove and copy.
constexpr int32_t kRead = 1 << 12;
// The three name bits look up the type, data and field from texts 1, 2 and 3, and only take effect
// when the command carries four texts.
constexpr int32_t kTypeByName = 1 << 16;
constexpr int32_t kDataByName = 1 << 17;
constexpr int32_t kFieldByName = 1 << 18;

class DatabaseCommands : public CodesTest {
  protected:
    void SetUp() override {
        CodesTest::SetUp();
        // The extra types are added before LoadGame so they are part of the loaded shape that
        // resets restore.
        SmallGameDatabases dbs = MakeSmallGameDatabases();
        // User type 2: field names with field-number codes and a type name with a value code.
        dbs.user.types.push_back(MakeDbType(
            "Cls\\v[1]", {{"A", 1, 0}, {"B", 1, 0}, {"C", 1, 0}, {"HP\\d[10]", 1, 0}, {"Slot\\d[1]", 1, 0}},
            1));
        // The sixth field, index 5, carries a code with an empty bracket; the name test expects it
        // to read back as "N5".
        dbs.user.types.back().fields.push_back({"N\\d[]", 1, 0});
        // Variable type 2: ten entries of a number and a text.
        dbs.variable.types.push_back(MakeDbType("Big", {{"N", 1, 0}, {"T", 2, 0}}, 10));
        LoadGame(dbs);
        // The interpreter runs as common event 1 with no map event.
        interpreter.eventId = -1;
        interpreter.commonId = 1;
        interpreter.mapId = 1;
        // Variable 1 holds 12, which the \v[1] codes expand to and which the indirect and operator
        // tests read.
        Variables.SetVariable(kVar0 + 1, 12);
        // Drains reports raised while loading so every test starts from a count of zero.
        TakeReportCount();
    }
    // Packs the six numbers of command 250 in order: code, type, data, field, flags and the value
    // or target, plus optional texts.
    void run250(int32_t type, int32_t data, int32_t field, int32_t flags, int32_t value,
                std::vector<std::string> texts = {}) {
        CmdDatabaseOperation(interpreter, MakeEventCommand({250, type, data, field, flags, value}, texts));
    }
    int32_t var(int32_t n) { return Variables.GetVariable(kVar0 + n); }
    std::string str(int32_t n) { return Variables.GetVariableString(kString0 + n); }

    Game_EventInterpreter interpreter;
};

TEST_F(DatabaseCommands, WritesGrowAndOperate) {
    // Writing past the end grows the type: data 12 leaves 13 entries, 0 through 12.
    run250(0, 12, 0, 0, 55);
    EXPECT_EQ(VariableDb.DataCount(0), 13);
    EXPECT_EQ(VariableDb.GetNumber(0, 12, 0), 55);
    run250(0, 12, 0, op(4), 0);  // divide by 0 counts as 1
    EXPECT_EQ(VariableDb.GetNumber(0, 12, 0), 55);
    // With divisor 0, operator 5 leaves 0 where operator 4 left 55 unchanged.
    run250(0, 12, 0, op(5), 0);
    EXPECT_EQ(VariableDb.GetNumber(0, 12, 0), 0);
    // Without kIndirect a variable id in the value slot is read as that variable, so the cell goes
    // from 0 to 12.
    run250(0, 12, 0, op(1), kVar0 + 1);
    run250(0, 12, 0, op(3), 3);
    EXPECT_EQ(VariableDb.GetNumber(0, 12, 0), 36);
    // Operator 7 leaves the cell equal to the value, here -4 after 36.
    run250(0, 12, 0, op(7), -4);
    EXPECT_EQ(VariableDb.GetNumber(0, 12, 0), -4);
    run250(0, 12, 0, op(9), 100);  // operators 8-15 write nothing
    EXPECT_EQ(VariableDb.GetNumber(0, 12, 0), -4);
    // Field 100 of data 0 is field 0 of data 1.
    run250(0, 0, 100, 0, 77);
    EXPECT_EQ(VariableDb.GetNumber(0, 1, 0), 77);
    // User and system databases by selector; the text of kind 2 is expanded.
    run250(0, 1, 0, kUserDb | kText, 0, {"n\\v[1]"});
    EXPECT_EQ(UserDb.GetString(0, 1, 0), "n12");
    // On a text cell, operator 1 appends the text, turning "n12" into "n12+".
    run250(0, 1, 0, kUserDb | kText | op(1), 0, {"+"});
    EXPECT_EQ(UserDb.GetString(0, 1, 0), "n12+");
    // Indirect: variable 2 names variable 1.
    Variables.SetVariable(kVar0 + 2, kVar0 + 1);
    run250(0, 2, 1, kUserDb | kIndirect, kVar0 + 2);
    EXPECT_EQ(UserDb.GetNumber(0, 2, 1), 12);
    // A string-variable id as the plain value writes that string into a text cell; field 0 of user
    // type 0 is a text.
    Variables.SetVariableString(kString0 + 3, nullptr, "s3");
    run250(0, 2, 0, kUserDb, kString0 + 3);
    EXPECT_EQ(UserDb.GetString(0, 2, 0), "s3");
    // None of the writes above raises a report.
    EXPECT_EQ(TakeReportCount(), 0);
}

TEST_F(DatabaseCommands, WriteReports) {
    struct Case {
        int32_t data, field, flags, value;
        int reports;
        const char* line1;
    };
    // Every case runs with the text "x"; a negative data and field together raise two reports, one
    // per number.
    const Case cases[] = {
        {-1, 0, 0, 5, 1, "data number is negative! => Data -1"},
        {-5, -7, 0, 5, 2, "The detail number is negative!"},
        {1, 0, 0, kString0, 1, "DB write ERROR1"},  // a number cell from a text
        {1, 2, 0, 5, 1, "DB write ERROR2"},         // a text cell from a number
        {1, 2, kIndirect, kVar0 + 1, 1, "DB Write ERROR4"},
        {1, 0, kText, 0, 1, "DB Write ERROR5"},
    };
    // Only the first expected line is searched for, so other report text around it is allowed.
    for (const Case& c : cases) {
        run250(0, c.data, c.field, c.flags, c.value, {"x"});
        const std::string text = TakeReportText();
        EXPECT_NE(text.find(c.line1), std::string::npos) << c.line1 << "\n" << text;
    }
    run250(-3, 0, 0, 0, 5);
    EXPECT_NE(TakeReportText().find("The type number is negative!\r\n-3"), std::string::npos);
    // Variable 4 holds a string-variable id, so the indirect value names a string for a number
    // cell.
    Variables.SetVariable(kVar0 + 4, kString0);
    run250(0, 1, 0, kIndirect, kVar0 + 4);
    EXPECT_NE(TakeReportText().find("DB Write ERROR3.5"), std::string::npos);
    // After the refused indirect write the test expects the cell to hold 8.
    EXPECT_EQ(VariableDb.GetNumber(0, 1, 0), 8);
    // Too few numbers: reported, nothing read.
    CmdDatabaseOperation(interpreter, MakeEventCommand({250, 0, 1, 0, 0}));
    EXPECT_NE(TakeReportText().find("Code 250 has only 5 numbers (6 needed)"), std::string::npos);
}

TEST_F(DatabaseCommands, ReadsNamesCountsAndCells) {
    // The read bit copies the cell into the target: user type 0, data 1, field 1 holds 101.
    run250(0, 1, 1, kRead | kUserDb, kVar0 + 5);
    EXPECT_EQ(var(5), 101);
    run250(0, 1, 0, kRead | kUserDb, kString0 + 5);
    EXPECT_EQ(str(5), "Name1");
    // With the read bit an operator works on the target, so 101 plus 101 gives 202.
    run250(0, 1, 1, kRead | kUserDb | op(1), kVar0 + 5);
    EXPECT_EQ(var(5), 202);
    // Names: the type, the entry and the field.
    Variables.SetVariableString(kString0 + 6, nullptr, "<");
    // Data -3 with field -3 reads the type name; \v[1] in it expands to 12 and operator 1 appends
    // it after "<".
    run250(2, -3, -3, kRead | kUserDb | op(1), kString0 + 6);
    EXPECT_EQ(str(6), "<Cls12");
    // Data 2 with field -3 reads that entry's name.
    run250(0, 2, -3, kRead | kUserDb, kString0 + 6);
    EXPECT_EQ(str(6), "Hero2");
    // Type 2, data -3 and a field number read that field's name with its code expanded; the tests
    // expect "HP13", "Slot5" and "N5".
    run250(2, -3, 3, kRead | kUserDb, kString0 + 6);
    EXPECT_EQ(str(6), "HP13");
    run250(2, -3, 4, kRead | kUserDb, kString0 + 6);
    EXPECT_EQ(str(6), "Slot5");
    run250(2, -3, 5, kRead | kUserDb, kString0 + 6);
    EXPECT_EQ(str(6), "N5");
    // Counts: entries and fields; the spare sound entries are left out.
    run250(0, -1, 0, kRead, kVar0 + 7);
    EXPECT_EQ(var(7), 5);
    run250(0, 0, -1, kRead, kVar0 + 7);
    EXPECT_EQ(var(7), 3);
    run250(1, -1, 0, kRead | kSystemDb, kVar0 + 7);
    EXPECT_EQ(var(7), SystemDb.DataCount(1) - 10);
    EXPECT_EQ(TakeReportCount(), 0);
    run250(40, -1, 0, kRead | kUserDb, kVar0 + 7);
    EXPECT_NE(TakeReportText().find("The type number does not exist.\r\nUser DB type40"), std::string::npos);
    run250(40, 0, -1, kRead | kUserDb, kVar0 + 7);
    EXPECT_EQ(var(7), 0);
    EXPECT_EQ(TakeReportCount(), 0);
    // Numbers found by name.
    run250(0, 0, 0, kRead | kUserDb | kTypeByName | kDataByName | kFieldByName, kVar0 + 8,
           {"", "Hero", "Hero2", "MP"});
    EXPECT_EQ(var(8), UserDb.GetNumber(0, 2, 2));
    // An empty data name with the data bit set is reported against the type found by name, here
    // type 1.
    run250(0, 0, -3, kRead | kUserDb | kTypeByName | kDataByName, kVar0 + 8, {"", "Item", "", ""});
    EXPECT_NE(TakeReportText().find("the data name does not exist in type1"), std::string::npos);
    run250(0, -3, -3, kRead | kUserDb | kTypeByName, kVar0 + 8, {"", "Item", "", ""});
    EXPECT_EQ(var(8), 1);
    run250(0, -3, -3, kRead | kUserDb | kTypeByName, kString0 + 8, {"", "Item", "", ""});
    EXPECT_NE(TakeReportText().find("DB Write ERROR3.5"), std::string::npos);
    // With three texts the name bits are ignored.
    run250(0, 1, 1, kRead | kUserDb | kTypeByName, kVar0 + 8, {"", "Item", ""});
    EXPECT_EQ(var(8), 101);
    // Direction 2 does nothing after the name step.
    run250(0, 1, 1, (2 << 12) | kTypeByName, kVar0 + 8, {"", "Nope", "", ""});
    EXPECT_NE(TakeReportText().find("The following name type does not exist\r\nNope"), std::string::npos);
    run250(0, 1, 1, (2 << 12) | kTypeByName, kVar0 + 8, {"", "Flags", "", ""});
    EXPECT_EQ(TakeReportCount(), 0);
}

TEST_F(DatabaseCommands, ReadReports) {
    struct Case {
        int32_t type, data, field, flags, target;
        const char* line;
    };
    // Each case reads into a target whose kind does not fit the source, or uses field -2, which a
    // read reports as negative; only the quoted fragment is matched.
    const Case cases[] = {
        {0, -3, -3, kRead | kUserDb, kVar0, "(タイプ名を2000000に)"},
        {0, 1, -3, kRead | kUserDb, kVar0, "(data name to"},
        {0, -3, 1, kRead | kUserDb, kVar0, "(item name to"},
        {0, 1, 0, kRead | kUserDb, kVar0, "(from 1000000100 to 2000000)"},
        {0, 1, 1, kRead | kUserDb, kString0, "Sub dest 3000000 Sub loc 1000000101"},
        {0, 1, -2, kRead, kVar0, "The detail number is negative!"},
    };
    for (const Case& c : cases) {
        run250(c.type, c.data, c.field, c.flags, c.target);
        const std::string text = TakeReportText();
        EXPECT_NE(text.find(c.line), std::string::npos) << c.line << "\n" << text;
    }
}

TEST_F(DatabaseCommands, ResetsReturnTheLoadedShape) {
    // Grows type 0 to 13 entries and changes field 1 of data 1, so the reset below has both to
    // undo.
    run250(0, 12, 0, 0, 55);
    run250(0, 1, 1, 0, 99);
    ASSERT_EQ(VariableDb.DataCount(0), 13);
    // Data -2 with the user selector still restores the variable database's type.
    run250(0, -2, 0, kUserDb, 0);
    // The reset restores the loaded count of 5 and the loaded values 0 and 7.
    EXPECT_EQ(VariableDb.DataCount(0), 5);
    EXPECT_EQ(VariableDb.GetNumber(0, 1, 1), 0);
    EXPECT_EQ(VariableDb.GetNumber(0, 1, 0), 7);
    run250(0, 3, 0, 0, 1234);
    // Field -2 resets only that entry, so 1234 returns to the loaded 7.
    run250(0, 3, -2, 0, 0);
    EXPECT_EQ(VariableDb.GetNumber(0, 3, 0), 7);
    EXPECT_EQ(TakeReportCount(), 0);
    // A type the loaded shape does not have is reported.
    run250(99, -2, 0, 0, 0);
    run250(-1, -2, 0, 0, 0);
    EXPECT_EQ(TakeReportCount(), 2);
}

class DatabaseCsvCommand : public DatabaseCommands {
  protected:
    // Packs command 251 with field slot 0 and the entry count in the last slot; the file name is
    // text 0 and any extra texts follow it.
    void run251(int32_t type, int32_t data, int32_t flags, int32_t count, const std::string& file,
                std::vector<std::string> more = {}) {
        std::vector<std::string> texts = {file};
        texts.insert(texts.end(), more.begin(), more.end());
        CmdDatabaseCsv(interpreter, MakeEventCommand({251, type, data, 0, flags, count}, texts));
    }
    const std::string& game() { return GameFolder; }
};

TEST_F(DatabaseCsvCommand, ReadGrowsTheTypeFirst) {
    TempFolder out;
    // A header row and five rows; the header is not stored, so row one lands at data 8.
    std::string csv = "N,T\n";
    for (int i = 0; i < 5; ++i)
        csv += std::to_string(100 + i) + ",t" + std::to_string(i) + "\n";
    WriteFileBytes(game() + "in.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    // The file name "\\s[0].csv" expands string 0 to give "in.csv".
    Variables.SetVariableString(kString0, nullptr, "in");
    run251(2, 8, 0, 5, "\\s[0].csv");
    // Five rows from data 8 grow type 2 from 10 entries to 13, so the fifth row (104) lands at 12.
    EXPECT_EQ(VariableDb.DataCount(2), 13);
    EXPECT_EQ(VariableDb.GetNumber(2, 12, 0), 104);
    EXPECT_EQ(VariableDb.GetString(2, 8, 1), "t0");
    EXPECT_EQ(TakeReportCount(), 0);
}

// A read at a far data number would grow the type up to it: past the entry
// ceiling that is reported and the type keeps its entries (two billion
// entries once aborted the engine, twenty million took gigabytes).
TEST_F(DatabaseCsvCommand, ReadPastTheEntryCeilingLeavesTheType) {
    const std::string csv = "N,T\n1,a\n2,b\n";
    WriteFileBytes(game() + "in.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    const int32_t before = VariableDb.DataCount(2);
    // The data argument 2000005 is a variable reference, so each far number is set in that
    // variable before the command runs.
    for (int32_t data : {kMaxDatabaseEntries, 20'000'000, 2'000'000'000}) {
        SCOPED_TRACE(data);
        Variables.SetVariable(2000005, data);
        run251(2, 2000005, 0, 5, "in.csv");
        EXPECT_EQ(VariableDb.DataCount(2), before);
        EXPECT_GE(TakeReportCount(), 1);
    }
    // A file larger than a script may read is reported and not read.
    WriteFileBytes(game() + "big.csv",
                   std::vector<uint8_t>(static_cast<size_t>(kMaxScriptFileBytes) + 1, 'x'));
    run251(2, 0, 0, 5, "big.csv");
    EXPECT_EQ(VariableDb.DataCount(2), before);
    EXPECT_NE(TakeReportText().find(std::to_string(kMaxScriptFileBytes)), std::string::npos);
}

TEST_F(DatabaseCsvCommand, WriteThenReadIntoAnotherType) {
    VariableDb.SetString(2, 9, 1, "a \"q\", b");
    // Exporting five entries from data 8 of a ten-entry type writes rows 8 and 9 only, and creates
    // out/dir.
    run251(2, 8, 1 << 12, 5, "out/dir/big.csv");
    const std::string written = ReadFileText(game() + "out/dir/big.csv");
    // The output starts with a UTF-8 byte order mark, quotes the header and texts but not numbers,
    // and ends each row with a comma and CRLF.
    EXPECT_EQ(written, "\xEF\xBB\xBF\"N\",\"T\",\r\n8,\"T8\",\r\n9,\"a \"q\", b\",\r\n");
    // Into user type 0 (Name, HP, MP): a number column lands in a text field.
    run251(0, 0, (2 << 8), 2, "out/dir/big.csv");
    EXPECT_EQ(UserDb.GetString(0, 0, 0), "8");
    EXPECT_EQ(UserDb.GetString(0, 1, 0), "9");
    EXPECT_EQ(UserDb.GetNumber(0, 1, 1), 0);
    // Back into its own type: the quotes inside a text are not escaped, so
    // that text comes back cut at its inner quote.
    run251(2, 0, 0, 2, "out/dir/big.csv");
    EXPECT_EQ(VariableDb.GetNumber(2, 1, 0), 9);
    EXPECT_EQ(VariableDb.GetString(2, 0, 1), "T8");
    EXPECT_EQ(VariableDb.GetString(2, 1, 1), "a ");
    EXPECT_EQ(TakeReportCount(), 0);
}

TEST_F(DatabaseCsvCommand, NamesSelectorsAndRefusedPaths) {
    run251(0, 0, 3 << 8, 1, "x.csv");
    EXPECT_NE(TakeReportText().find("Reading CSV Database designation is incorrect"), std::string::npos);
    // Three extra texts make four in all, so the type-by-name bit takes "Nope" from text 1.
    run251(0, 0, kTypeByName, 1, "x.csv", {"Nope", "", ""});
    EXPECT_NE(TakeReportText().find("The following name type does not exist\r\nNope"), std::string::npos);
    // Parent steps, a drive prefix, an absolute path, a nested escape and a UNC path are all
    // refused before any file is written.
    const char* refused[] = {"../x.csv", "C:x.csv", "/tmp/x.csv", "a/../../x.csv", "\\\\srv\\x.csv"};
    for (const char* name : refused) {
        run251(2, 0, 1 << 12, 1, name);
        EXPECT_NE(TakeReportText().find("No file output/reading outside the game folder"), std::string::npos)
            << name;
    }
    // The refused writes leave no file in the game folder.
    EXPECT_FALSE(std::filesystem::exists(game() + "x.csv"));
}

class InsertExtract : public DatabaseCommands {
  protected:
    // Packs command 252 with field slot 0; for a copy the last slot is the source entry and data
    // the destination.
    void run252(int32_t type, int32_t data, int32_t flags, int32_t count,
                std::vector<std::string> texts = {}) {
        CmdDatabaseInsertExtract(interpreter, MakeEventCommand({252, type, data, 0, flags, count}, texts));
    }
    int32_t nameIndex(int32_t type, const std::string& name) {
        // Reads the data-name map of DbNameIndex entry 0, which these tests pair with the variable
        // database; -99 marks a name not in the map.
        const auto& map = DbNameIndex[0].dataMaps[type];
        auto it = map.find(name);
        return it == map.end() ? -99 : it->second;
    }
};

TEST_F(InsertExtract, InsertRemoveCopy) {
    VariableDb.SetNumber(0, 4, 1, 44);
    // Inserting 3 entries at data 2 of type 0 moves entry 4 to 7, and the name map follows: Flags4
    // maps to 7 while Flags1 stays at 1.
    run252(0, 2, 0, 3);
    EXPECT_EQ(VariableDb.DataCount(0), 8);
    EXPECT_EQ(VariableDb.GetNumber(0, 7, 1), 44);
    EXPECT_EQ(nameIndex(0, "Flags4"), 7);
    EXPECT_EQ(nameIndex(0, "Flags1"), 1);

    // Removing 10 from data 3 of a ten-entry type removes only the 7 that exist; a removed name
    // maps to -1 instead of leaving the map.
    run252(2, 3, 1 << 12, 10);
    EXPECT_EQ(VariableDb.DataCount(2), 3);
    EXPECT_EQ(nameIndex(2, "Big4"), -1);
    EXPECT_EQ(nameIndex(2, "Big2"), 2);

    VariableDb.SetString(1, 0, 0, "first");
    // Copies entry 0 of type 1 to entry 20, growing the type to 21.
    run252(1, 20, 2 << 12, 0);
    EXPECT_EQ(VariableDb.DataCount(1), 21);
    EXPECT_EQ(VariableDb.GetString(1, 20, 0), "first");
    EXPECT_EQ(TakeReportCount(), 0);

    VariableDb.SetDataCount(0, 9990);
    // Inserting 50 into 9990 entries stops at 10000 with no report.
    run252(0, 0, 0, 50);
    EXPECT_EQ(VariableDb.DataCount(0), 10000);
    EXPECT_EQ(TakeReportCount(), 0);

    // Source 30 is past the 21 entries, and destination 10000 is past the ceiling; each is
    // reported.
    run252(1, 0, 2 << 12, 30);  // the source is past the end
    run252(1, 10000, 2 << 12, 0);
    EXPECT_EQ(TakeReportCount(), 2);
    // The user selector is refused for 252 and the variable type keeps its count.
    run252(0, 0, kUserDb, 1);
    EXPECT_NE(TakeReportText().find("Insert/pull data"), std::string::npos);
    EXPECT_EQ(VariableDb.DataCount(0), 10000);
    run252(0, 0, kTypeByName, 1, {"", "Missing", "", ""});
    EXPECT_NE(TakeReportText().find("The following name type does not exist\r\nMissing"), std::string::npos);
}

}  // namespace
