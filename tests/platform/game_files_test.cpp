// The confined opener: names that lead outside the game folder (links,
// "..", rooted names) are refused by the kernel, reads take regular files
// only, and writes replace a link at the target instead of following it.
#include "platform/game_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh game folder inside one temporary folder, plus a second temporary folder
// outside it that holds secret.txt. Every escape attempt therefore has a real file to reach, and
// the tests can check afterwards that it is unchanged.
class GameFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // ASSERT in SetUp stops the test, so the refusals below are never checked on a kernel
        // where they would prove nothing.
        ASSERT_TRUE(GameFiles_Supported()) << "this kernel has no openat2";
        // Path() is joined without a separator, and folder_ keeps a trailing slash so that In()
        // can append relative names directly.
        folder_ = game_.Path() + "game/";
        fs::create_directories(folder_);
        // The folder opened here is the one every later GameFiles_ call is confined to; TearDown
        // passes an empty name back before the temporary folders go away.
        ASSERT_TRUE(GameFiles_OpenFolder(folder_));
        outsideFile_ = outside_.Write("secret.txt", "outside");
    }
    void TearDown() override { GameFiles_OpenFolder(""); }

    std::string In(const std::string& relative) const { return folder_ + relative; }
    // create_symlink does not make missing parents, so they are created first; the target is
    // stored exactly as given, so a relative target resolves from the link's own folder.
    void Link(const std::string& target, const std::string& relative) const {
        fs::create_directories(fs::path(In(relative)).parent_path());
        fs::create_symlink(target, In(relative));
    }

    TempFolder game_;
    TempFolder outside_;
    std::string folder_;
    std::string outsideFile_;
};

TEST_F(GameFilesTest, ReadsRegularFilesByAbsoluteOrRelativeName) {
    game_.Write("game/Data/a.txt", "inside");
    std::string bytes;
    EXPECT_TRUE(GameFiles_ReadAll(In("Data/a.txt"), &bytes));
    EXPECT_EQ(bytes, "inside");
    // A backslash separator must reach the same file as a slash.
    EXPECT_TRUE(GameFiles_ReadAll(In("Data\\a.txt"), &bytes));
    // A link that stays inside the folder is the game's own.
    Link("Data/a.txt", "inner-link.txt");
    EXPECT_TRUE(GameFiles_ReadAll(In("inner-link.txt"), &bytes));
    EXPECT_EQ(bytes, "inside");
    const std::string saved = fs::current_path().string();
    // The working folder is process-wide, so it is restored at once after the relative read.
    fs::current_path(folder_ + "Data");
    EXPECT_TRUE(GameFiles_ReadAll("a.txt", &bytes));
    fs::current_path(saved);
    // The limit is 3 bytes and the file holds 6 ("inside"), so the read fails rather than
    // returning a truncated string.
    EXPECT_FALSE(GameFiles_ReadAll(In("Data/a.txt"), &bytes, 3)) << "longer than the limit";
}

TEST_F(GameFilesTest, RefusesEveryNameThatLeadsOutside) {
    Link(outsideFile_, "abs-link.txt");
    // From game/, "../../" reaches the parent of game_'s folder; the name that follows is the
    // outside folder's, so this resolves to secret.txt when both temporary folders share one
    // parent.
    Link("../../" + fs::path(outside_.Path()).parent_path().filename().string() + "/secret.txt",
         "rel-link.txt");
    // A link in the middle of the path, not at its end.
    Link(outside_.Path(), "Data/dir-link");
    // /proc/self/root leads back to the root through procfs, so this link reaches the outside file
    // by an absolute route.
    Link("/proc/self/root" + outsideFile_, "magic.txt");
    const std::string names[] = {
        In("abs-link.txt"),
        In("rel-link.txt"),
        In("Data/dir-link/secret.txt"),
        In("magic.txt"),
        In("../x/../../" + fs::path(outside_.Path()).parent_path().filename().string() + "/secret.txt"),
        outsideFile_,
        "/etc/hostname",
        In("../../../../../../../etc/hostname"),
    };
    for (const std::string& name : names) {
        std::string bytes;
        EXPECT_FALSE(GameFiles_ReadAll(name, &bytes)) << name;
        EXPECT_EQ(GameFiles_OpenRead(name), -1) << name;
        // Every entry must fail through all three calls: ReadAll, OpenRead (-1 is the failed
        // descriptor) and Stat.
        EXPECT_FALSE(GameFiles_Stat(name, nullptr)) << name;
    }
}

TEST_F(GameFilesTest, ReadsOnlyRegularFiles) {
    // Asserted so that the checks below test a real FIFO and not a missing name.
    ASSERT_EQ(::mkfifo(In("pipe").c_str(), 0600), 0);
    fs::create_directories(In("folder"));
    EXPECT_EQ(GameFiles_OpenRead(In("pipe")), -1);  // refused at once, never waits for a writer
    EXPECT_EQ(GameFiles_OpenRead(In("folder")), -1);
    EXPECT_EQ(GameFiles_OpenReadStream(In("folder")), nullptr);
    // The type queries still answer for a folder and a pipe, although neither can be opened for
    // reading.
    EXPECT_TRUE(GameFiles_IsFolder(In("folder")));
    EXPECT_FALSE(GameFiles_IsRegularFile(In("pipe")));
}

TEST_F(GameFilesTest, WritesReplaceALinkAtTheTargetAndNeverFollowIt) {
    Link(outsideFile_, "Game.ini");
    // The target of this link does not exist, so writing through it would create a file outside.
    Link(outside_.Path() + "created.txt", "dangling.txt");
    ASSERT_TRUE(GameFiles_WriteAll(In("Game.ini"), "new", 3));
    ASSERT_TRUE(GameFiles_WriteAll(In("dangling.txt"), "new", 3));
    EXPECT_EQ(outside_.Read("secret.txt"), "outside");
    EXPECT_FALSE(outside_.Exists("created.txt"));
    // The link itself was replaced by a regular file holding the new bytes.
    EXPECT_FALSE(fs::is_symlink(In("Game.ini")));
    EXPECT_EQ(game_.Read("game/Game.ini"), "new");
    // A name shipped where a temporary file might go changes nothing.
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(GameFilesTest, RefusesWritesAndFoldersThroughALinkedFolder) {
    // The link is a middle component here, so every call below has to refuse the whole path.
    Link(outside_.Path(), "Data/out");
    EXPECT_FALSE(GameFiles_WriteAll(In("Data/out/x.txt"), "new", 3));
    EXPECT_FALSE(GameFiles_MakeFolder(In("Data/out/sub")));
    EXPECT_FALSE(GameFiles_Append(In("Data/out/x.txt"), "new", 3));
    EXPECT_FALSE(GameFiles_Copy(In("Data/out/secret.txt"), In("copy.txt")));
    EXPECT_FALSE(GameFiles_Remove(In("Data/out/secret.txt")));
    EXPECT_FALSE(GameFiles_Rename(In("Data/out/secret.txt"), In("moved.txt")));
    EXPECT_FALSE(outside_.Exists("x.txt"));
    EXPECT_FALSE(outside_.Exists("sub"));
    EXPECT_EQ(outside_.Read("secret.txt"), "outside");
    // Unlike WriteAll, Append refuses outright when the final name is itself a link.
    EXPECT_FALSE(GameFiles_Append(In("Data/out"), "x", 1)) << "a link at the name is refused";
}

TEST_F(GameFilesTest, AppendsFoldersRenamesAndLists) {
    ASSERT_TRUE(GameFiles_Append(In("log.txt"), "a", 1));
    ASSERT_TRUE(GameFiles_Append(In("log.txt"), "b", 1));
    EXPECT_EQ(game_.Read("game/log.txt"), "ab");
    // A hard link raises the file's link count to two.
    ASSERT_EQ(::link(In("log.txt").c_str(), In("second-name.txt").c_str()), 0);
    EXPECT_FALSE(GameFiles_Append(In("log.txt"), "c", 1)) << "a file with a second name may be another's";
    EXPECT_TRUE(GameFiles_MakeFolder(In("Save")));
    // Making a folder that already exists still succeeds.
    EXPECT_TRUE(GameFiles_MakeFolder(In("Save")));
    EXPECT_TRUE(GameFiles_Copy(In("log.txt"), In("Save/copy.txt")));
    EXPECT_TRUE(GameFiles_Rename(In("Save/copy.txt"), In("Save/moved.txt")));
    Link(outsideFile_, "Save/link");
    std::vector<GameFolderEntry> entries;
    ASSERT_TRUE(GameFiles_ListFolder(In("Save"), &entries));
    // Only the two entries are listed, and the test expects them in name order.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "link");
    EXPECT_TRUE(entries[0].isLink);
    EXPECT_EQ(entries[1].name, "moved.txt");
    EXPECT_TRUE(entries[1].isRegular);
    // Removing the link removes the link alone; the file it points to is checked below.
    EXPECT_TRUE(GameFiles_Remove(In("Save/link")));
    EXPECT_EQ(outside_.Read("secret.txt"), "outside");
    EXPECT_TRUE(GameFiles_Remove(In("Save/moved.txt")));
    EXPECT_TRUE(GameFiles_RemoveFolder(In("Save")));
    EXPECT_FALSE(fs::exists(In("Save")));
}

}  // namespace
