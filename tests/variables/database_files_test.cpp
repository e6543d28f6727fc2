/*
 * Checks how Database::LoadFiles reads a stem's .dat and .project pair and how the variable
 * database's save section is written and read back. Each loading test writes files under the
 * fixture's folder, loads a fresh Database, and checks the return value (1 loaded, 0 refused), the
 * parsed types and definitions, the global DbFormatVersion and any headless message boxes. The
 * save tests load the game in SetUp, capture VariableDb's section with WriteSaveSection and read
 * it back through the shared SaveBuffer, checking Position and OverRead. The death tests show that
 * a missing or altered file ends the process with exit code 1.
 */
#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/save_buffer.h"
#include "base/text_encoding.h"
#include "platform/headless/headless.h"
#include "save_test_helpers.h"
#include "support/byte_writer.h"
#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables_fixture.h"

namespace {

using DatabaseFiles = VariablesTest;

// The stem is given to LoadFiles without "Data/" or an extension; the writes add both, and the
// death tests expect the file names DataBase.dat and DataBase.project in the exit message.
const std::string kStem = "BasicData/DataBase";

// One type, Hero, with a text field Name and number fields HP (default 100) and MP (default 5),
// and two entries. Each per-field list has three items, so each one can be checked after loading;
// the other tests copy and alter this.
DbFileContents oneType() {
    DbFileContents contents;
    // With two entries the data names come out as Hero0 and Hero1, and entry 1 reads Name1, HP 101
    // and MP 6.
    DbTypeSpec type = MakeDbType("Hero", {{"Name", 2, 0}, {"HP", 1, 100}, {"MP", 1, 5}}, 2);
    type.description = "the party";
    type.fieldFlags = {1, 2, 3};
    type.fieldTexts = {"a", "b", "c"};
    type.fieldTextLists = {{"x", "y"}, {}, {"z"}};
    type.fieldIntLists = {{1, 2}, {3}, {}};
    contents.types.push_back(type);
    return contents;
}

TEST_F(DatabaseFiles, LoadsTypesDefinitionsAndSettings) {
    WriteDatabaseFiles(folder, "Data/" + kStem, oneType());
    Database db;
    ASSERT_EQ(db.LoadFiles(kStem), 1);
    // LoadFiles leaves the version byte it read in the global DbFormatVersion; oneType sets no
    // versionByte, so this is what WriteDatabaseFiles writes by default.
    EXPECT_EQ(DbFormatVersion, 0xC3);
    ASSERT_EQ(db.types.size(), 1u);
    // Codes number each kind separately in field order: Name is the first text field (2000), while
    // HP and MP are the first and second number fields (1000, 1001).
    EXPECT_EQ(db.types[0].fieldCodes, (std::vector<int32_t>{2000, 1000, 1001}));
    EXPECT_EQ(db.types[0].formatMarker, -2);
    EXPECT_EQ(db.GetString(0, 1, 0), "Name1");
    EXPECT_EQ(db.GetNumber(0, 1, 1), 101);
    EXPECT_EQ(db.GetNumber(0, 1, 2), 6);
    ASSERT_EQ(db.definitions.size(), 1u);
    const DatabaseTypeDef& def = db.definitions[0];
    EXPECT_EQ(def.name, "Hero");
    EXPECT_EQ(def.description, "the party");
    EXPECT_EQ(def.fieldNames, (std::vector<std::string>{"Name", "HP", "MP"}));
    EXPECT_EQ(def.dataNames, (std::vector<std::string>{"Hero0", "Hero1"}));
    EXPECT_EQ(def.fieldDefaults, (std::vector<int32_t>{0, 100, 5}));
    // Three flags were written but 100 are held; the 120 written in
    // ExtraPerFieldItemsAreReadAndDropped also come back as 100.
    EXPECT_EQ(def.fieldFlags.size(), 100u);
    EXPECT_EQ(def.fieldFlags[2], 3);
    EXPECT_EQ(def.fieldTexts[1], "b");
    EXPECT_EQ(def.fieldTextLists[0], (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(def.fieldIntLists[1], (std::vector<int32_t>{3}));
    EXPECT_TRUE(platform::Headless_MessageBoxes().empty());
}

// Each case writes the same type with a different version byte, format marker and data-name
// source, then checks which of them the loader keeps.
TEST_F(DatabaseFiles, RecordFormsByMarkerAndVersion) {
    struct Case {
        int32_t version;
        int32_t marker;
        int32_t source;
        int32_t expectedMarker;
        int32_t expectedSource;
        int32_t expectedDefault;  // of field 1: without per-field settings it stays 0
    };
    // 0xC1 keeps the marker but not the source, while 0xC2 and 0xC3 keep both, even the marker -5.
    // Only 0xC0 lacks per-field settings, so field 1's default is 0 there and 100 in the other
    // cases.
    const Case cases[] = {
        {0xC0, 0, 4, -2, 0, 0},  // a plain field count: no marker, no source
        {0xC1, -1, 4, -1, 0, 100},
        {0xC2, -5, 3, -5, 3, 100},
        {0xC3, -2, 1, -2, 1, 100},
    };
    for (const Case& c : cases) {
        DbFileContents contents = oneType();
        contents.versionByte = c.version;
        contents.types[0].formatMarker = c.marker;
        contents.types[0].dataNameSource = c.source;
        WriteDatabaseFiles(folder, "Data/" + kStem, contents);
        Database db;
        ASSERT_EQ(db.LoadFiles(kStem), 1) << c.version;
        EXPECT_EQ(DbFormatVersion, c.version);
        EXPECT_EQ(db.types[0].formatMarker, c.expectedMarker) << c.version;
        EXPECT_EQ(db.types[0].dataNameSource, c.expectedSource) << c.version;
        // The cells read the same in every record form.
        EXPECT_EQ(db.GetNumber(0, 1, 1), 101);
        EXPECT_EQ(db.definitions[0].fieldDefaults[1], c.expectedDefault) << c.version;
        EXPECT_EQ(db.definitions[0].dataNames[1], "Hero1");
    }
}

// Texts written in a code page rather than UTF-8 come back as UTF-8 once CodePageIndex selects
// that page. The file is also scrambled with two key slots set, and the loader has to undo this
// before it can parse.
TEST_F(DatabaseFiles, CodePageTextsAndScrambledFiles) {
    CodePageIndex = 1;
    DbFileContents contents;
    contents.utf8 = false;
    contents.types.push_back(MakeDbType("勇者", {{"名前", 2, 0}, {"HP", 1, 3}}, 2));
    contents.types[0].entries[1].texts = {"アリス"};
    DataFileOptions options;
    options.keys[0] = 5;
    options.keys[2] = 9;
    options.scramble = true;
    WriteDatabaseFiles(folder, "Data/" + kStem, contents, options);
    Database db;
    ASSERT_EQ(db.LoadFiles(kStem), 1);
    EXPECT_EQ(db.GetString(0, 1, 0), "アリス");
    EXPECT_EQ(db.TypeName(0), "勇者");
    EXPECT_EQ(db.FieldName(0, 0), "名前");
    // HP's default is 3 here, and entry 1 reads 4.
    EXPECT_EQ(db.GetNumber(0, 1, 1), 4);
}

// An unknown version byte (0xC4) is refused before any type is kept, and no message box is shown.
TEST_F(DatabaseFiles, VersionAndEndBytes) {
    DbFileContents contents = oneType();
    contents.versionByte = 0xC4;
    WriteDatabaseFiles(folder, "Data/" + kStem, contents);
    Database db;
    EXPECT_EQ(db.LoadFiles(kStem), 0);
    EXPECT_TRUE(db.types.empty());
    EXPECT_TRUE(platform::Headless_MessageBoxes().empty());

    contents.versionByte = 0xC3;
    contents.endByte = 0x00;
    // A bad end byte after an accepted version still leaves the parsed type in types but no
    // definitions, and shows one message box that names the stem.
    WriteDatabaseFiles(folder, "Data/" + kStem, contents);
    Database kept;
    EXPECT_EQ(kept.LoadFiles(kStem), 0);
    EXPECT_EQ(kept.types.size(), 1u);
    EXPECT_TRUE(kept.definitions.empty());
    ASSERT_EQ(platform::Headless_MessageBoxes().size(), 1u);
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].caption, "MsgBox");
    EXPECT_EQ(
        platform::Headless_MessageBoxes()[0].text,
        "データベースファイル\nBasicData/DataBaseが\n破損しているか、バージョンが古い可能性があります。");
}

// Each strict prefix of either file must be refused with 0 rather than read past its end. A cut
// .project still leaves the one type from the whole .dat in place.
TEST_F(DatabaseFiles, DamagedFilesNeverReadPastTheirEnd) {
    const std::vector<uint8_t> dat = MakeDatabaseDat(oneType());
    const std::vector<uint8_t> project = MakeDatabaseProject(oneType());
    folder.Write("Data/" + kStem + ".project", project);
    for (size_t length = 0; length < dat.size(); ++length) {
        folder.Write("Data/" + kStem + ".dat", std::vector<uint8_t>(dat.begin(), dat.begin() + length));
        Database db;
        EXPECT_EQ(db.LoadFiles(kStem), 0) << length;
    }
    folder.Write("Data/" + kStem + ".dat", dat);
    for (size_t length = 0; length < project.size(); ++length) {
        folder.Write("Data/" + kStem + ".project",
                     std::vector<uint8_t>(project.begin(), project.begin() + length));
        Database db;
        EXPECT_EQ(db.LoadFiles(kStem), 0) << length;
        EXPECT_EQ(db.types.size(), 1u);
    }

    // Counts far beyond the bytes left are refused before anything is allocated.
    struct Huge {
        std::vector<uint8_t> body;
    };
    // Each body passes the version byte and then gives a count that no remaining bytes could hold:
    // a huge type count, a huge field count, a huge entry count after one field code, and a huge
    // entry count for a type with no fields. The last body ends in -7 after a count of 1.
    const Huge cases[] = {
        {ByteWriter().Byte(0xC3).Int32(0x7FFFFFFF).Data()},
        {ByteWriter().Byte(0xC3).Int32(1).Int32(0x7FFFFFF0).Data()},
        {ByteWriter().Byte(0xC3).Int32(1).Int32(1).Int32(2000).Int32(0x7FFFFFF0).Data()},
        {ByteWriter().Byte(0xC3).Int32(1).Int32(0).Int32(0x7FFFFFF0).Data()},  // entries without fields
        {ByteWriter().Byte(0xC3).Int32(1).Int32(1).Int32(2000).Int32(1).Int32(-7).Data()},
    };
    for (const Huge& h : cases) {
        // MakeDataFile wraps the raw body in the database file framing, so only the body itself is
        // malformed.
        folder.Write("Data/" + kStem + ".dat", MakeDataFile(DataFileKind::Database, h.body));
        Database db;
        EXPECT_EQ(db.LoadFiles(kStem), 0);
    }
    folder.Write("Data/" + kStem + ".dat", dat);
    // A .project that holds only a huge first count is refused as well, while the .dat is intact.
    folder.Write("Data/" + kStem + ".project", ByteWriter().Int32(0x7FFFFFFF).Data());
    Database db;
    EXPECT_EQ(db.LoadFiles(kStem), 0);
}

// Extra per-field items are read through, and the load still succeeds. Flags are held at 100 and
// texts are cut to the three fields. The defaults still read 0, 100 and 5, so reading the extras
// did not shift them.
TEST_F(DatabaseFiles, ExtraPerFieldItemsAreReadAndDropped) {
    DbFileContents contents = oneType();
    contents.types[0].fieldFlags.assign(120, 7);
    contents.types[0].fieldTexts = {"a", "b", "c", "d", "e"};
    contents.types[0].fieldIntLists = {{1}, {2}, {3}, {4}};
    WriteDatabaseFiles(folder, "Data/" + kStem, contents);
    Database db;
    ASSERT_EQ(db.LoadFiles(kStem), 1);
    EXPECT_EQ(db.definitions[0].fieldFlags.size(), 100u);
    EXPECT_EQ(db.definitions[0].fieldTexts, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(db.definitions[0].fieldDefaults, (std::vector<int32_t>{0, 100, 5}));
}

class DatabaseFileDeath : public DatabaseFiles {
  protected:
    // With the threadsafe style, each EXPECT_EXIT runs the test again in a re-executed child;
    // setting it before the base SetUp lets the fixture be built inside that child.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        DatabaseFiles::SetUp();
    }
};

// With no files the process exits with code 1, and the message names DataBase.dat; with only the
// .project deleted, it names DataBase.project.
TEST_F(DatabaseFileDeath, MissingOrAlteredFilesEndTheProgram) {
    EXPECT_EXIT(Database().LoadFiles(kStem), testing::ExitedWithCode(1), "DataBase.dat");
    WriteDatabaseFiles(folder, "Data/" + kStem, oneType());
    std::remove((folder.Path() + "Data/" + kStem + ".project").c_str());
    EXPECT_EXIT(Database().LoadFiles(kStem), testing::ExitedWithCode(1), "DataBase.project");
    DataFileOptions altered;
    // Key slot 1 together with wrongCheck writes a check value that does not match; the next test
    // writes the same key without wrongCheck.
    altered.keys[1] = 3;
    altered.wrongCheck = true;
    WriteDatabaseFiles(folder, "Data/" + kStem, oneType(), altered);
    // The guard's report, made before any scene runs, still reaches the player.
    EXPECT_EXIT(Database().LoadFiles(kStem), testing::ExitedWithCode(1), "DataBase.dat");
}

TEST_F(DatabaseFiles, ACheckedFileWithTheRightSumLoads) {
    DataFileOptions checked;
    checked.keys[1] = 3;
    WriteDatabaseFiles(folder, "Data/" + kStem, oneType(), checked);
    Database db;
    // With a matching check the load returns 1 and the .dat stays in place.
    EXPECT_EQ(db.LoadFiles(kStem), 1);
    EXPECT_TRUE(folder.Exists("Data/" + kStem + ".dat"));
}

// The variable database's section of the save data.
class VariableDbSave : public VariablesTest {
  protected:
    void SetUp() override {
        VariablesTest::SetUp();
        // LoadGame fills VariableDb from the small game's files, so each test starts with a
        // variable database to save.
        LoadGame();
    }
    std::vector<uint8_t> save() {
        return WriteSaveSection([] { VariableDb.SaveData(); });
    }
};

// The test edits, saves, reloads the files to discard the edits, and then reads the save over
// them; the saved cells and the inserted entries must win.
TEST_F(VariableDbSave, RoundTripKeepsTypesAndEntries) {
    VariableDb.SetNumber(0, 3, 1, -9);
    VariableDb.SetString(0, 4, 2, "日本");
    // Type 1 starts with two entries, and three inserted at 2 make five, which is checked after
    // the reload.
    InsertVariableDbEntries(1, 2, 3);
    VariableDb.types[1].formatMarker = -1;
    const std::vector<uint8_t> bytes = save();
    // The section starts with byte 111, and saving rewrites the -1 marker in the live database to
    // -2.
    EXPECT_EQ(bytes[0], 111);
    EXPECT_EQ(VariableDb.types[1].formatMarker, -2);

    Database copy = VariableDb;
    // The databases are reloaded from the files and the name tables rebuilt, as a game start does,
    // before the save is read.
    LoadDatabases(false);
    BuildDatabaseNameTables();
    SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    ASSERT_TRUE(VariableDb.LoadFromSave(true));
    EXPECT_EQ(SaveBuffer.OverRead, 0);
    EXPECT_EQ(SaveBuffer.Position, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(VariableDb.GetNumber(0, 3, 1), -9);
    EXPECT_EQ(VariableDb.GetString(0, 4, 2), "日本");
    EXPECT_EQ(VariableDb.DataCount(1), 5);
    ASSERT_EQ(VariableDb.types.size(), copy.types.size());
    EXPECT_EQ(VariableDb.definitions[0].name, "Flags");
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(VariableDbSave, SavedLayoutsWidenToTheGamesCurrentFiles) {
    // The save was made when the game had one field less in type 0 and only
    // the first type.
    SmallGameDatabases older = MakeSmallGameDatabases();
    // Type 0 loses its last field (a text field, as the checks below show) and the second type is
    // dropped. The entries' texts are cleared to match the shorter layout.
    older.variable.types[0].fields.pop_back();
    older.variable.types.pop_back();
    for (DbEntrySpec& e : older.variable.types[0].entries)
        e.texts.clear();
    WriteSmallGameDatabases(folder, older);
    LoadDatabases(false);
    VariableDb.SetNumber(0, 2, 1, 44);
    const std::vector<uint8_t> bytes = save();

    // LoadGame restores the full files before the older save is read into them.
    LoadGame();
    SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    ASSERT_TRUE(VariableDb.LoadFromSave(true));
    ASSERT_EQ(VariableDb.types.size(), 2u);
    EXPECT_EQ(VariableDb.FieldCount(0), 3);
    EXPECT_EQ(VariableDb.GetNumber(0, 2, 1), 44);
    EXPECT_EQ(VariableDb.GetString(0, 2, 2), "");
    EXPECT_EQ(VariableDb.DataCount(1), 1);  // a type the save did not have: one text field, one entry
    EXPECT_EQ(VariableDb.FieldKind(1, 0), 2);
}

TEST_F(VariableDbSave, DefinitionsAreReadInTheLayoutOfTheGamesOwnFiles) {
    // A game whose variable database files have no per-field settings.
    SmallGameDatabases dbs = MakeSmallGameDatabases();
    dbs.variable.versionByte = 0xC0;
    LoadGame(dbs);
    const std::vector<uint8_t> bytes = save();
    // A save snapshot builds a database of its own, which sets the format
    // version of every database built since back to 0xC1.
    Database snapshot;
    // kind 1 marks the snapshot as a variable database, as VariableDb is.
    snapshot.kind = 1;
    SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    // Anything the load prints on stderr is captured and thrown away; the next check shows that no
    // message box came of it.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(snapshot.LoadFromSave(true));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(platform::Headless_MessageBoxes().empty());
    ASSERT_EQ(snapshot.definitions.size(), 2u);
    // Type 1's name reads as Log, so the definitions were parsed in the 0xC0 layout of the game's
    // files.
    EXPECT_EQ(snapshot.definitions[1].name, "Log");
    EXPECT_EQ(snapshot.GetNumber(0, 2, 0), 9);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(VariableDbSave, MissingSectionsAndOldTexts) {
    // A section made of byte 111 and zero types.
    const std::vector<uint8_t> empty = ByteWriter().Byte(111).Int32(0).Data();
    SaveBuffer.BeginRead(empty.data(), static_cast<int32_t>(empty.size()), true);
    // With true a zero type count is refused, the current two types stay, and one report is made.
    EXPECT_FALSE(VariableDb.LoadFromSave(true));
    EXPECT_EQ(VariableDb.types.size(), 2u);  // kept
    EXPECT_EQ(TakeReports().size(), 1u);

    SaveBuffer.BeginRead(empty.data(), static_cast<int32_t>(empty.size()), true);
    // With false the zero count is accepted and the types are emptied; the single report counted
    // next comes from reading a database that has no types.
    EXPECT_TRUE(VariableDb.LoadFromSave(false));
    EXPECT_TRUE(VariableDb.types.empty());
    EXPECT_EQ(VariableDb.GetNumber(0, 0, 0), 0);
    EXPECT_EQ(TakeReports().size(), 1u);

    // In a zero-length buffer the first byte cannot be read, so OverRead becomes 1.
    SaveBuffer.BeginRead(empty.data(), 0, true);
    EXPECT_FALSE(VariableDb.LoadFromSave(true));
    EXPECT_EQ(SaveBuffer.OverRead, 1);

    // Before save version 125 texts carry two-byte tokens.
    const std::vector<uint8_t> old = ByteWriter()
                                         .Byte(111)
                                         .Int32(1)
                                         .Int32(-2)
                                         .Int32(0)
                                         .Int32(3)
                                         .Int32(1000)
                                         .Int32(1001)
                                         .Int32(2000)
                                         .Int32(1)
                                         .Int32(5)
                                         .Int32(6)
                                         .RawText(std::string("a\x01\x1F"
                                                              "b",
                                                              4))
                                         .Data();
    // SaveVersion 124 selects the older text form. The section holds one type with codes 1000,
    // 1001 and 2000 and one entry with the numbers 5 and 6 and one raw text.
    SaveVersion = 124;
    SaveBuffer.BeginRead(old.data(), static_cast<int32_t>(old.size()), true);
    ASSERT_TRUE(VariableDb.LoadFromSave(true));
    // Field 1 is the second number field, so it reads 6; field 2's text comes back with its token
    // in the newer form.
    EXPECT_EQ(VariableDb.GetNumber(0, 0, 1), 6);
    EXPECT_EQ(VariableDb.GetString(0, 0, 2), std::string("a\x01\x02\x01"
                                                         "b",
                                                         5));
}

TEST_F(VariableDbSave, TruncatedSectionsSetTheOverReadFlag) {
    VariableDb.SetString(1, 1, 0, "last");
    const std::vector<uint8_t> bytes = save();
    // No cut of a whole section may leave OverRead unset or Position past the cut.
    for (size_t length = 0; length < bytes.size(); ++length) {
        Database db;
        SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(length), true);
        db.LoadFromSave(false);
        EXPECT_EQ(SaveBuffer.OverRead, 1) << length;
        EXPECT_LE(SaveBuffer.Position, static_cast<int32_t>(length));
    }
    // A cut inside the last type keeps what came before it.
    Database db;
    // Two bytes short falls inside the last type, whose entry holds "last", and type 0's cells
    // stay as read.
    SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size() - 2), true);
    db.LoadFromSave(false);
    EXPECT_EQ(db.GetNumber(0, 4, 0), 11);
}

}  // namespace
