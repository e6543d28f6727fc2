/*
 * Tests the path helpers against real temporary folders. IsSafeRelativePath judges a relative name
 * both by its text and by the links it meets under the global GameFolder. MakeFolders and
 * MoveFolderContents create and move folders. NormalWrittenName and ResolveScriptWrite turn a
 * script's written name into a refusal, a path under the game folder and the text handed to
 * MakeFolders. Because GameFolder is global, the tests that set it choose its value themselves.
 * TempFolder's operator/ joins a name onto its path as a std::string.
 */
#include "base/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/game_files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(Paths, SafeRelativePathTable) {
    // GameFolder is shared by all tests and may still hold another test's folder. It is emptied so
    // that this table judges each path by its text alone.
    GameFolder = "";
    struct Case {
        const char* path;
        bool safe;
    } cases[] = {
        {"Save/a.sav", true},   {"a//b", true},  {"..abc", true}, {"//srv/x", false},    {"C:a", false},
        {"a/../b", false},      {"../a", false}, {"./a", false},  {"a%20b", false},      {"x/.\\y", false},
        {"/etc/passwd", false}, {"\\x", false},  {"..", false},   {"\\\\srv\\x", false},
    };
    // Doubled slashes and names that merely begin with ".." pass. Absolute paths, UNC and drive
    // prefixes, any "." or ".." part, any backslash and any '%' fail.
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeRelativePath(c.path), c.safe) << c.path;
}

// A link inside the game folder that points outside makes every path through it unsafe. A path
// whose folders do not exist yet, such as "New/file.txt", is still judged safe.
TEST(Paths, LinksMayNotLeadOutOfTheGameFolder) {
    TempFolder outside;
    TempFolder game;
    outside.Write("secret.txt", "x");
    ASSERT_EQ(::symlink(outside.Path().c_str(), (game / "link").c_str()), 0);
    game.Write("Save/a.sav", "y");
    GameFolder = game.Path();
    EXPECT_FALSE(IsSafeRelativePath("link/secret.txt"));
    EXPECT_TRUE(IsSafeRelativePath("Save/a.sav"));
    EXPECT_TRUE(IsSafeRelativePath("New/file.txt"));
}

// Kinds 0 and 2 return the name unchanged and kind 4 returns an empty string. Kind 1 is only
// checked to be a non-empty folder path ending in '/'.
TEST(Paths, PathForKind) {
    EXPECT_EQ(PathForKind("x", 0), "x");
    EXPECT_EQ(PathForKind("x", 2), "x");
    EXPECT_EQ(PathForKind("x", 4), "");
    std::string exe = PathForKind("x", 1);
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.back(), '/');
}

TEST(Paths, InvokedFolderIsKeptWithoutResolvingLinks) {
    TempFolder game;
    // game.Path() ends in a separator, so "Game" names a file inside it. ExeFolder then returns
    // that folder as given, including its trailing separator.
    SetInvokedExecutable(game.Path() + "Game");
    EXPECT_EQ(ExeFolder(), game.Path());
    SetInvokedExecutable("Game");  // no folder: the real executable's folder
    EXPECT_NE(ExeFolder(), game.Path());
}

// Only the folders of a name are made, never its last part, and backslashes count as separators. A
// drive-prefixed name makes nothing under base. The process's current directory is the same after
// every call.
TEST(Paths, MakeFoldersMakesEachFolderAndKeepsTheCurrentDirectory) {
    TempFolder base;
    std::string before = fs::current_path().string();
    MakeFolders("Save/Slot/a.sav", base.Path());
    EXPECT_TRUE(fs::is_directory(base / "Save/Slot"));
    EXPECT_FALSE(base.Exists("Save/Slot/a.sav"));
    MakeFolders("Other\\Deep\\b.sav", base.Path());
    EXPECT_TRUE(fs::is_directory(base / "Other/Deep"));
    MakeFolders("a.sav", base.Path());
    EXPECT_FALSE(base.Exists("a.sav"));
    // No folder named "C:" appears under base, so the drive prefix is not taken as a folder name.
    MakeFolders("C:\\x\\a.sav", base.Path());
    EXPECT_FALSE(base.Exists("C:"));
    EXPECT_EQ(fs::current_path().string(), before);
}

// An existing folder is matched without regard to letter case, so "SAVE" reuses "save" rather than
// creating a second folder beside it.
TEST(Paths, MakeFoldersReusesAFolderInAnotherLetterCase) {
    TempFolder base;
    fs::create_directory(base / "save");
    MakeFolders("SAVE/x/a.sav", base.Path());
    EXPECT_TRUE(fs::is_directory(base / "save/x"));
    EXPECT_FALSE(fs::exists(base / "SAVE"));
}

// Files and subfolders move into dst and replace files of the same name there. Names that begin
// with a dot are neither moved nor copied.
TEST(Paths, MoveFolderContents) {
    TempFolder root;
    root.Write("src/a.txt", "A");
    root.Write("src/sub/b.txt", "B");
    root.Write("src/.hidden", "H");
    root.Write("dst/a.txt", "old");
    // Copied, and kept where it is, as no removal takes a read-only file.
    ASSERT_EQ(::chmod(root.Write("src/kept/c.txt", "C").c_str(), 0444), 0);
    EXPECT_TRUE(MoveFolderContents((root / "src").c_str(), (root / "dst").c_str()));
    EXPECT_EQ(root.Read("dst/a.txt"), "A");
    EXPECT_EQ(root.Read("dst/sub/b.txt"), "B");
    EXPECT_EQ(root.Read("dst/kept/c.txt"), "C");
    EXPECT_EQ(root.Read("src/kept/c.txt"), "C");
    EXPECT_FALSE(root.Exists("src/a.txt"));
    EXPECT_FALSE(root.Exists("src/sub"));
    EXPECT_TRUE(root.Exists("src/.hidden"));  // names with a leading dot stay
    EXPECT_FALSE(root.Exists("dst/.hidden"));

    // False is returned when the destination differs from the source only in letter case, when the
    // source is missing, and when the source is null.
    EXPECT_FALSE(MoveFolderContents((root / "dst").c_str(), (root / "DST").c_str()));
    EXPECT_FALSE(MoveFolderContents((root / "missing").c_str(), (root / "dst").c_str()));
    EXPECT_FALSE(MoveFolderContents(nullptr, "x"));
}

// A link inside the source is neither moved nor followed, so nothing outside changes. A source
// that is itself a link is refused outright.
TEST(Paths, MoveFolderContentsNeverFollowsALink) {
    TempFolder root;
    root.Write("outside/keep.txt", "K");
    root.Write("src/a.txt", "A");
    fs::create_directory_symlink(root / "outside", root / "src/link");
    EXPECT_TRUE(MoveFolderContents((root / "src").c_str(), (root / "dst").c_str()));
    EXPECT_EQ(root.Read("dst/a.txt"), "A");
    EXPECT_FALSE(root.Exists("dst/link"));
    EXPECT_EQ(root.Read("outside/keep.txt"), "K");

    fs::create_directory_symlink(root / "outside", root / "linked");
    EXPECT_FALSE(MoveFolderContents((root / "linked").c_str(), (root / "dst").c_str()));
    EXPECT_EQ(root.Read("outside/keep.txt"), "K");
    EXPECT_FALSE(root.Exists("dst/keep.txt"));
}

// The normal form turns backslashes into '/', collapses runs of separators, drops "." parts and
// any trailing separator, and keeps letter case and dotted names. "." and "/" both become empty.
TEST(Paths, WrittenNamesHaveOneNormalForm) {
    const struct {
        const char* name;
        const char* normal;
    } cases[] = {
        {"Game", "Game"},
        {"Game/", "Game"},
        {"Game\\", "Game"},
        {"Game//", "Game"},
        {"Game/.", "Game"},
        {"Game\\.\\", "Game"},
        {"Save\\Slot//a.sav", "Save/Slot/a.sav"},
        {"Save/./a.sav/", "Save/a.sav"},
        {"GAME/", "GAME"},
        {".hidden", ".hidden"},
        {"a..b", "a..b"},
        {".", ""},
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalWrittenName(c.name), c.normal) << c.name;
}

// ResolveScriptWrite finds an existing file without regard to case, so "SAVE\\A.SAV" resolves to
// save/a.sav. A trailing separator leaves no file to write but still hands MakeFolders the name
// with its slash. Program-like names (.exe, .desktop, .so.4) are refused with the bare name as
// folders. Any ".." or leading "./" is refused as Outside.
TEST(Paths, TheWriteResolverDecidesOnTheNormalForm) {
    TempFolder game;
    game.Write("notes.txt", "notes");
    game.Write("save/a.sav", "save");
    game.Write("tool", "#!/bin/sh\n");
    fs::permissions(game / "tool", fs::perms::owner_exec, fs::perm_options::add);
    // The folder is opened with GameFiles_OpenFolder as well as being stored in GameFolder. The
    // case-insensitive lookups in the table below expect to find the files written just above.
    ASSERT_TRUE(GameFiles_OpenFolder(game.Path()));
    GameFolder = game.Path();
    const struct {
        const char* name;
        WriteRefusal refusal;
        const char* path;     // beneath the game folder, for a name written
        const char* folders;  // what MakeFolders is given
    } cases[] = {
        // A name that ends in a separator names no file once the bare name
        // has passed the refusals; once it wrote the bare name. Its folders,
        // the last name too, are made as for any name.
        {"notes.txt/", WriteRefusal::NoFile, "", "notes.txt/"},
        {"notes.txt\\", WriteRefusal::NoFile, "", "notes.txt/"},
        {"SAVE\\A.SAV//", WriteRefusal::NoFile, "", "SAVE/A.SAV/"},
        {"new//file.txt/", WriteRefusal::NoFile, "", "new/file.txt/"},
        {"Out/trail.txt/", WriteRefusal::NoFile, "", "Out/trail.txt/"},
        // A last part "." is the bare name, whose folder is made too where
        // the writer makes folders: the write then fails on that folder, or
        // replaces the file that stands in its way.
        {"notes.txt/.", WriteRefusal::None, "notes.txt", "notes.txt/"},
        {"new\\dir\\.", WriteRefusal::None, "new/dir", "new/dir/"},
        {"file.txt.", WriteRefusal::None, "file.txt.", "file.txt."},
        {"SAVE\\A.SAV", WriteRefusal::None, "save/a.sav", "SAVE/A.SAV"},
        {"new//file.txt", WriteRefusal::None, "new/file.txt", "new/file.txt"},
        // A file with an execute bit is written as any other.
        {"tool", WriteRefusal::None, "tool", "tool"},
        {"TOOL/", WriteRefusal::NoFile, "", "TOOL/"},
        {"x.sh", WriteRefusal::None, "x.sh", "x.sh"},
        {"Data/BasicData.bin", WriteRefusal::None, "Data/BasicData.bin", "Data/BasicData.bin"},
        {"x.exe/", WriteRefusal::Program, "", "x.exe"},
        {"x.desktop\\", WriteRefusal::Program, "", "x.desktop"},
        {"libcurl.so.4/.", WriteRefusal::Program, "", "libcurl.so.4"},
        // Only the text file refuses the data files of a BasicData folder.
        {"Data/BasicData/Game.dat/", WriteRefusal::NoFile, "", "Data/BasicData/Game.dat/"},
        {"Data\\BASICDATA\\x.project", WriteRefusal::None, "Data/BASICDATA/x.project",
         "Data/BASICDATA/x.project"},
        {"Data/BasicData/readme.txt", WriteRefusal::None, "Data/BasicData/readme.txt",
         "Data/BasicData/readme.txt"},
        {".", WriteRefusal::NoFile, "", ""},
        {"sub/../notes.txt", WriteRefusal::Outside, "", "sub/../notes.txt"},
        {"./notes.txt", WriteRefusal::Outside, "", "notes.txt"},
        {"../notes.txt", WriteRefusal::Outside, "", "../notes.txt"},
    };
    for (const auto& c : cases) {
        const ScriptWrite write = ResolveScriptWrite(c.name);
        EXPECT_EQ(write.refusal, c.refusal) << c.name;
        // An empty expected path means no file is written. Otherwise the resolved path is the game
        // folder joined with the expected name.
        EXPECT_EQ(write.path, *c.path ? game / c.path : std::string()) << c.name;
        EXPECT_EQ(write.folders, c.folders) << c.name;
        // ResolveScriptWritePath must agree with the path in the full resolution for every name.
        EXPECT_EQ(ResolveScriptWritePath(c.name), write.path) << c.name;
    }
    // Clears the global so that later tests do not judge paths against a folder that TempFolder
    // deletes.
    GameFolder = "";
}

TEST(Paths, FileWriteTime) {
    TempFolder root;
    EXPECT_EQ(FileWriteTime(u"/no/such/file"), 0u);
    std::string path = root.Write("f.txt", "x");
    // Copying each byte into its own char16_t widens only ASCII correctly, so this relies on the
    // temporary path being ASCII.
    uint64_t t = FileWriteTime(std::u16string(path.begin(), path.end()));
    // 2020-01-01 in 100 ns units since 1601 is about 1.32e17.
    EXPECT_GT(t, 132000000000000000ULL);
}

}  // namespace
