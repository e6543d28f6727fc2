#include <gtest/gtest.h>

#include <filesystem>

#include "base/paths.h"
#include "base/text_encoding.h"
#include "variables/database.h"
#include "variables_fixture.h"

namespace {

class DatabaseCsv : public VariablesTest {
  protected:
    void SetUp() override {
        VariablesTest::SetUp();
        SmallGameDatabases dbs = MakeSmallGameDatabases();
        // User type 2: text "N", number "H"; type 3: three texts.
        DbTypeSpec nh = MakeDbType("NH", {{"N", 2, 0}, {"H", 1, 0}}, 1);
        nh.entries[0] = {{12}, {"S"}};
        dbs.user.types.push_back(nh);
        dbs.user.types.push_back(MakeDbType("Texts", {{"A", 2, 0}, {"B", 2, 0}, {"C", 2, 0}}, 6));
        LoadGame(dbs);
    }
    std::string path(const std::string& name) { return name; }
    int32_t import(const std::string& text, int32_t type, int32_t start = 0, int32_t maxRows = 100) {
        folder.Write("in.csv", text);
        return UserDb.ImportCsv(path("in.csv"), type, start, maxRows, true);
    }
};

TEST_F(DatabaseCsv, ExportBytes) {
    ASSERT_TRUE(UserDb.ExportCsv(path("out.csv"), 2, 0, 1));
    EXPECT_EQ(folder.Read("out.csv"), "\xEF\xBB\xBF\"N\",\"H\",\r\n\"S\",12,\r\n");

    UserDb.SetString(0, 1, 0, "a \"q\", b");
    UserDb.SetNumber(0, 1, 1, -5);
    ASSERT_TRUE(UserDb.ExportCsv(path("hero.csv"), 0, 1, 1));
    EXPECT_EQ(folder.Read("hero.csv"), "\xEF\xBB\xBF\"Name\",\"HP\",\"MP\",\r\n\"a \"q\", b\",-5,1,\r\n");

    ASSERT_TRUE(UserDb.ExportCsv(path("none.csv"), 40, 0, 2));
    EXPECT_EQ(folder.Read("none.csv"), "\xEF\xBB\xBF\r\n\r\n\r\n");
    EXPECT_FALSE(UserDb.ExportCsv(path("no/such/folder/x.csv"), 2, 0, 1));

    // Rows past the entries give the defaults, with the read reports.
    ASSERT_TRUE(UserDb.ExportCsv(path("past.csv"), 2, 1, 1));
    EXPECT_EQ(folder.Read("past.csv"), "\xEF\xBB\xBF\"N\",\"H\",\r\n\"<<ERROR>>\",0,\r\n");
    EXPECT_EQ(TakeReports().size(), 2u);
}

TEST_F(DatabaseCsv, ExportThenImportRoundTrip) {
    ASSERT_TRUE(UserDb.ExportCsv(path("out.csv"), 2, 0, 1));
    UserDb.SetString(2, 0, 0, "");
    UserDb.SetNumber(2, 0, 1, 0);
    EXPECT_EQ(UserDb.ImportCsv(path("out.csv"), 2, 0, 10, true), 1);
    EXPECT_EQ(UserDb.GetString(2, 0, 0), "S");
    EXPECT_EQ(UserDb.GetNumber(2, 0, 1), 12);
}

TEST_F(DatabaseCsv, ImportCases) {
    EXPECT_EQ(import("A,B,C\na,,\"x\"\"y\"\n", 3), 1);
    EXPECT_EQ(UserDb.ImportCsv(path("in.csv"), 3, 0, 100, false), 1);
    EXPECT_EQ(UserDb.GetString(3, 0, 0), "a");
    EXPECT_EQ(UserDb.GetString(3, 0, 1), "");
    EXPECT_EQ(UserDb.GetString(3, 0, 2), "x\"y");

    EXPECT_EQ(import("h\n\"two\nlines\",b\n", 3), 1);
    EXPECT_EQ(UserDb.GetString(3, 0, 0), "two\r\nlines");
    EXPECT_EQ(UserDb.GetString(3, 0, 1), "b");

    EXPECT_EQ(import("h\r\n\"S\",,\r\n\"T\",12abc\r\n", 2), 2);
    EXPECT_EQ(UserDb.GetNumber(2, 0, 1), 0);
    EXPECT_EQ(UserDb.GetString(2, 0, 0), "S");
    EXPECT_EQ(UserDb.DataCount(2), 1);  // entry 1 does not exist: nothing is stored

    EXPECT_EQ(import("h\n\"T\", -12abc,\n", 2), 1);
    EXPECT_EQ(UserDb.GetNumber(2, 0, 1), -12);

    EXPECT_EQ(import("\"N\",\"H\",", 2), 1);  // only a header
    EXPECT_EQ(UserDb.GetString(2, 0, 0), "T");

    EXPECT_EQ(import("h\n1,1\n2,2\n3,3\n4,4\n5,5\n", 3, 0, 2), 2);
    EXPECT_EQ(UserDb.GetString(3, 1, 0), "2");
    EXPECT_EQ(UserDb.GetString(3, 2, 0), "A2");

    EXPECT_EQ(import("h\na,b,c,d,e\nf", 3, 4), 2);
    EXPECT_EQ(UserDb.ImportCsv(path("in.csv"), 3, 4, 100, false), 1);  // plain bytes do not count
    EXPECT_EQ(UserDb.GetString(3, 4, 2), "c");
    EXPECT_EQ(UserDb.GetString(3, 5, 0), "A5");  // an open cell at the end is not stored
    EXPECT_EQ(import("h\nx\n\"y\"", 3, 4), 2);
    EXPECT_EQ(UserDb.GetString(3, 5, 0), "y");
    EXPECT_EQ(import("h\n", 3), 0);
    EXPECT_EQ(import("", 3), 0);
    EXPECT_EQ(import("h\nz\n", 40), 1);  // a type without fields stores nothing
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DatabaseCsv, EncodingsTokensAndBrokenBytes) {
    CodePageIndex = 1;
    const std::string sjis = Utf8ToCodePage("h\n\"かな\",\n", "jpn_jpn.932");
    EXPECT_EQ(import(sjis, 3), 1);
    EXPECT_EQ(UserDb.GetString(3, 0, 0), "かな");
    EXPECT_EQ(import("\xEF\xBB\xBFh\n\"日本\",\n", 3), 1);
    EXPECT_EQ(UserDb.GetString(3, 0, 0), "日本");
    EXPECT_EQ(import("h\n日本,x\n", 3), 1);
    EXPECT_EQ(UserDb.GetString(3, 0, 0), "日本");

    // A token is copied whole, even with a comma or quote inside.
    const std::string token("\x01\x04\x11,\"", 5);
    EXPECT_EQ(import("h\n\"a" + token + "b\",c\n", 3), 1);
    EXPECT_EQ(UserDb.GetString(3, 0, 0), "a" + token + "b");
    EXPECT_EQ(UserDb.GetString(3, 0, 1), "c");
    // A 0x01 without a valid length is a plain byte; a cut token ends at the text's end.
    EXPECT_EQ(import(std::string("\xEF\xBB\xBFh\nq\x01\x90r,s\n", 13), 3), 1);
    EXPECT_EQ(UserDb.GetString(3, 0, 0), std::string("q\x01\x90r", 4));
    EXPECT_EQ(import(std::string("h\nq\x01\x7F", 6), 3), 1);
    // The text ends at its first zero byte.
    EXPECT_EQ(import(std::string("h\na\n\0b\n", 7), 3), 1);
}

TEST_F(DatabaseCsv, MissingFileIsReported) {
    EXPECT_EQ(UserDb.ImportCsv(path("none.csv"), 3, 0, 5, true), 0);
    const std::vector<CollectedReport> got = TakeReports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].line1, "読み込みエラー");
    EXPECT_EQ(got[0].line2, "データファイル " + path("none.csv") + " がありません");
}

TEST_F(DatabaseCsv, PathsOutsideTheGameFolderAreRefused) {
    folder.Write("in.csv", "h\n\"z\",\n");
    for (const std::string& outside : {std::string("../out.csv"), std::string("sub/../../out.csv"),
                                       folder.Path() + "in.csv", std::string("C:/out.csv"), std::string()}) {
        EXPECT_FALSE(UserDb.ExportCsv(outside, 2, 0, 1)) << outside;
        EXPECT_EQ(UserDb.ImportCsv(outside, 3, 0, 5, true), 0) << outside;
        const std::vector<CollectedReport> got = TakeReports();
        ASSERT_EQ(got.size(), 1u) << outside;
        EXPECT_EQ(got[0].line2, "データファイル " + outside + " がありません");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "../out.csv"));
    EXPECT_EQ(UserDb.GetString(3, 0, 0), "A0");

    // Inside the folder an existing file is found whatever its letter case.
    folder.Write("Sub/Out.csv", "old");
    ASSERT_TRUE(UserDb.ExportCsv("sub/out.csv", 2, 0, 1));
    EXPECT_EQ(folder.Read("Sub/Out.csv"), "\xEF\xBB\xBF\"N\",\"H\",\r\n\"S\",12,\r\n");
    EXPECT_EQ(UserDb.ImportCsv("SUB\\OUT.CSV", 2, 0, 5, true), 1);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DatabaseCsv, CountingPassSkipsPlainBytesOfUnquotedCells) {
    // Without writing, a quote after other bytes of an unquoted cell opens a
    // quoted cell, so the two passes count this line differently.
    folder.Write("odd.csv", "h\nab\"c\nd\"\n");
    EXPECT_EQ(UserDb.ImportCsv(path("odd.csv"), 3, 0, 10, false), 1);
    EXPECT_EQ(UserDb.ImportCsv(path("odd.csv"), 3, 0, 10, true), 2);
}

}  // namespace
