// The confined opener: names that lead outside the game folder (links,
// "..", rooted names) are refused by the kernel, reads take regular files
// only, and writes replace a link at the target instead of following it, but
// never a file this user may not write.
#include "platform/files/game_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "base/size_limits.h"
#include "platform/files/fil.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The names of the regular files beneath a folder, relative to it, sorted.
std::vector<std::string> filesBeneath(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() || entry.is_symlink() || entry.is_fifo())
            names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

class GameFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(GameFiles_Supported()) << "this kernel has no openat2";
        folder_ = game_.Path() + "game/";
        fs::create_directories(folder_);
        ASSERT_TRUE(GameFiles_OpenFolder(folder_));
        outsideFile_ = outside_.Write("secret.txt", "outside");
    }
    void TearDown() override { GameFiles_OpenFolder(""); }

    std::string In(const std::string& relative) const { return folder_ + relative; }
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
    EXPECT_TRUE(GameFiles_ReadAll(In("Data\\a.txt"), &bytes));
    // A link that stays inside the folder is the game's own.
    Link("Data/a.txt", "inner-link.txt");
    EXPECT_TRUE(GameFiles_ReadAll(In("inner-link.txt"), &bytes));
    EXPECT_EQ(bytes, "inside");
    const std::string saved = fs::current_path().string();
    fs::current_path(folder_ + "Data");
    EXPECT_TRUE(GameFiles_ReadAll("a.txt", &bytes));
    fs::current_path(saved);
    EXPECT_FALSE(GameFiles_ReadAll(In("Data/a.txt"), &bytes, 3)) << "longer than the limit";
}

TEST_F(GameFilesTest, RefusesEveryNameThatLeadsOutside) {
    Link(outsideFile_, "abs-link.txt");
    Link("../../" + fs::path(outside_.Path()).parent_path().filename().string() + "/secret.txt",
         "rel-link.txt");
    Link(outside_.Path(), "Data/dir-link");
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
        EXPECT_FALSE(GameFiles_Stat(name, nullptr)) << name;
    }
}

TEST_F(GameFilesTest, ReadsOnlyRegularFiles) {
    ASSERT_EQ(::mkfifo(In("pipe").c_str(), 0600), 0);
    fs::create_directories(In("folder"));
    EXPECT_EQ(GameFiles_OpenRead(In("pipe")), -1);  // refused at once, never waits for a writer
    EXPECT_EQ(GameFiles_OpenRead(In("folder")), -1);
    EXPECT_EQ(GameFiles_OpenReadStream(In("folder")), nullptr);
    EXPECT_TRUE(GameFiles_IsFolder(In("folder")));
    EXPECT_FALSE(GameFiles_IsRegularFile(In("pipe")));
}

TEST_F(GameFilesTest, WritesReplaceALinkAtTheTargetAndNeverFollowIt) {
    Link(outsideFile_, "Game.ini");
    Link(outside_.Path() + "created.txt", "dangling.txt");
    ASSERT_TRUE(GameFiles_WriteAll(In("Game.ini"), "new", 3));
    ASSERT_TRUE(GameFiles_WriteAll(In("dangling.txt"), "new", 3));
    EXPECT_EQ(outside_.Read("secret.txt"), "outside");
    EXPECT_FALSE(outside_.Exists("created.txt"));
    EXPECT_FALSE(fs::is_symlink(In("Game.ini")));
    EXPECT_EQ(game_.Read("game/Game.ini"), "new");
    // A name shipped where a temporary file might go changes nothing.
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(GameFilesTest, RefusesWritesAndFoldersThroughALinkedFolder) {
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
    EXPECT_FALSE(GameFiles_Append(In("Data/out"), "x", 1)) << "a link at the name is refused";
}

TEST_F(GameFilesTest, AppendsFoldersRenamesAndLists) {
    ASSERT_TRUE(GameFiles_Append(In("log.txt"), "a", 1));
    ASSERT_TRUE(GameFiles_Append(In("log.txt"), "b", 1));
    EXPECT_EQ(game_.Read("game/log.txt"), "ab");
    ASSERT_EQ(::link(In("log.txt").c_str(), In("second-name.txt").c_str()), 0);
    EXPECT_FALSE(GameFiles_Append(In("log.txt"), "c", 1)) << "a file with a second name may be another's";
    EXPECT_TRUE(GameFiles_MakeFolder(In("Save")));
    EXPECT_TRUE(GameFiles_MakeFolder(In("Save")));
    EXPECT_TRUE(GameFiles_Copy(In("log.txt"), In("Save/copy.txt")));
    EXPECT_TRUE(GameFiles_Rename(In("Save/copy.txt"), In("Save/moved.txt")));
    Link(outsideFile_, "Save/link");
    std::vector<GameFolderEntry> entries;
    ASSERT_TRUE(GameFiles_ListFolder(In("Save"), &entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "link");
    EXPECT_TRUE(entries[0].isLink);
    EXPECT_EQ(entries[1].name, "moved.txt");
    EXPECT_TRUE(entries[1].isRegular);
    EXPECT_TRUE(GameFiles_Remove(In("Save/link")));
    EXPECT_EQ(outside_.Read("secret.txt"), "outside");
    EXPECT_TRUE(GameFiles_Remove(In("Save/moved.txt")));
    EXPECT_TRUE(GameFiles_RemoveFolder(In("Save")));
    EXPECT_FALSE(fs::exists(In("Save")));
}

// A folder of more entries than its ceiling is listed as one that cannot be
// read, of none of its names, so that a hostile game folder holds no more;
// the lookups through the kept scan find its names only as they stand. At the
// ceiling, and again once a name is gone, it lists and finds as any folder.
TEST_F(GameFilesTest, AFolderPastTheEntryCeilingListsNothingAndFindsNamesAsTheyStand) {
    HeadlessPlatform platform;
    ASSERT_TRUE(GameFiles_MakeFolder(In("many")));
    // Keep.png among them, the rest empty files named in byte order after it.
    ASSERT_TRUE(GameFiles_WriteAll(In("many/Keep.png"), "kept", 4));
    for (int64_t i = 1; i < kMaxFolderEntries; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/n%06lld.png", static_cast<long long>(i));
        const int fd = ::open(In(name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    const auto found = [this](const std::string& pattern) {
        std::vector<std::string> names;
        FileFindEntry entry;
        const FileFindHandle find = Fil_FindFirst(In(pattern).c_str(), &entry);
        for (int more = find == -1 ? -1 : 0; more == 0; more = Fil_FindNext(find, &entry))
            names.push_back(entry.name);
        if (find != -1) Fil_FindClose(find);
        return names;
    };
    const auto size = [this](const std::string& name) { return Fil_GetSizeByPath(In(name).c_str()); };
    const auto atTheCeiling = [&] {
        std::vector<GameFolderEntry> entries;
        ASSERT_TRUE(GameFiles_ListFolder(In("many"), &entries));
        ASSERT_EQ(entries.size(), static_cast<size_t>(kMaxFolderEntries));
        EXPECT_EQ(entries.front().name, "Keep.png");
        EXPECT_EQ(found("many/*.png").size(), static_cast<size_t>(kMaxFolderEntries));
        EXPECT_EQ(found("MANY/keep.PNG"), std::vector<std::string>{"Keep.png"});
        EXPECT_EQ(size("many/KEEP.PNG"), 4);
    };
    atTheCeiling();

    // One more: through the engine's own write, so that the kept scan is
    // known to be out of date whatever the file system's times.
    ASSERT_TRUE(GameFiles_WriteAll(In("many/z.png"), "", 0));
    std::vector<GameFolderEntry> entries = {GameFolderEntry{"untouched"}};
    errno = 0;
    EXPECT_FALSE(GameFiles_ListFolder(In("many"), &entries));
    EXPECT_EQ(errno, EOVERFLOW);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "untouched");
    struct Case {
        const char* pattern;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"many/*.png", {}},
        {"many/Keep.png", {"Keep.png"}},  // as it stands
        {"MANY/Keep.png", {"Keep.png"}},  // the folder's own name found in its parent
        {"many/keep.png", {}},
        {"many/n000001.png", {"n000001.png"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.pattern), c.found) << c.pattern;
    EXPECT_EQ(size("many/Keep.png"), 4);
    EXPECT_EQ(size("many/KEEP.PNG"), -1);

    ASSERT_TRUE(GameFiles_Remove(In("many/z.png")));
    atTheCeiling();
}

// Once the game is to end (SIGTERM came, and before any frame it is due at
// once), a write or copy of more than one part of 4 MiB stops between its
// parts: it fails with ECANCELED, the old file stays and no temporary file is
// left. A write of one part still finishes. Such writes once ran to their
// end, for seconds where they were long.
TEST_F(GameFilesTest, ALongWriteStopsOnceTheGameIsToEndAndKeepsTheOldFile) {
    HeadlessPlatform platform;
    const std::string big(16 << 20, 'n');
    game_.Write("game/source.txt", big);
    game_.Write("game/written.txt", "old");
    game_.Write("game/copied.txt", "old");
    std::raise(SIGTERM);
    errno = 0;
    EXPECT_FALSE(GameFiles_WriteAll(In("written.txt"), big.data(), big.size()));
    EXPECT_EQ(errno, ECANCELED);
    errno = 0;
    EXPECT_FALSE(GameFiles_Copy(In("source.txt"), In("copied.txt")));
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_TRUE(GameFiles_WriteAll(In("short.txt"), big.data(), 1 << 20));
    EXPECT_EQ(game_.Read("game/written.txt"), "old");
    EXPECT_EQ(game_.Read("game/copied.txt"), "old");
    EXPECT_EQ(filesBeneath(folder_),
              (std::vector<std::string>{"copied.txt", "short.txt", "source.txt", "written.txt"}));
}

// Nothing but a regular file is opened, not even to be refused: a device's
// driver acts on the open itself. Each look is watched for an open of the
// node at the name.
TEST_F(GameFilesTest, NeverOpensWhatIsNotARegularFile) {
    std::vector<std::string> nodes;
    ASSERT_EQ(::mkfifo(In("pipe.wav").c_str(), 0600), 0);
    nodes.push_back("pipe.wav");
    // A device (the null device's numbers) where this process may make one.
    if (::mknod(In("device.wav").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) nodes.push_back("device.wav");
    // A reader keeps each pipe open, so that an append would get through to it.
    const int reader = ::open(In("pipe.wav").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const std::string& node : nodes) {
        ASSERT_GE(inotify_add_watch(watch, In(node).c_str(), IN_OPEN), 0);
        std::string bytes;
        EXPECT_EQ(GameFiles_OpenRead(In(node)), -1) << node;
        EXPECT_EQ(GameFiles_OpenReadStream(In(node)), nullptr) << node;
        EXPECT_FALSE(GameFiles_ReadAll(In(node), &bytes)) << node;
        EXPECT_FALSE(GameFiles_Copy(In(node), In("copy.wav"))) << node;
        EXPECT_FALSE(GameFiles_Append(In(node), "x", 1)) << node;
        EXPECT_EQ(Fil_StreamOpen(In(node).c_str(), 0, 0), 0u) << node;
        char events[4096];
        EXPECT_LT(::read(watch, events, sizeof events), 0) << node << " was opened";
    }
    ::close(watch);
    ::close(reader);
    EXPECT_FALSE(fs::exists(In("copy.wav")));
}

// A game folder whose own path holds a backslash: it is part of a folder's
// name there, while below the folder "\" separates the names a game gives.
TEST_F(GameFilesTest, ABackslashInTheFolderPathIsPartOfItsName) {
    const std::string folder = game_.Path() + "back\\slash/game/";
    fs::create_directories(folder);
    game_.Write("back\\slash/game/Data/a.txt", "inside");
    // The folder the path would name with its backslash read as a separator.
    game_.Write("back/slash/game/Data/a.txt", "another folder");
    ASSERT_TRUE(GameFiles_OpenFolder(folder));
    std::string bytes;
    EXPECT_TRUE(GameFiles_ReadAll(folder + "Data\\a.txt", &bytes));
    EXPECT_EQ(bytes, "inside");
    bool exists = false;
    EXPECT_EQ(Fil_ResolvePlainPath(folder + "data\\A.TXT", &exists), folder + "Data/a.txt");
    EXPECT_TRUE(exists);
    // The same path with every "/" turned into "\" still names the folder.
    std::string allBackslashes = folder + "Data/a.txt";
    std::replace(allBackslashes.begin(), allBackslashes.end(), '/', '\\');
    EXPECT_TRUE(GameFiles_ReadAll(allBackslashes, &bytes));
    EXPECT_EQ(bytes, "inside");
    EXPECT_TRUE(GameFiles_WriteAll(folder + "Data\\..\\b.txt", "new", 3));
    EXPECT_EQ(game_.Read("back\\slash/game/b.txt"), "new");
    EXPECT_FALSE(GameFiles_ReadAll(game_.Path() + "back/slash/game/Data/a.txt", &bytes));
    EXPECT_FALSE(fs::exists(game_.Path() + "back/slash/game/b.txt"));
}

// A data folder the player named outside the game folder is read beneath
// itself, whether named from the game folder with ".." or by its own path;
// links in it stay inside it, and nothing is written there.
TEST_F(GameFilesTest, ADataFolderNamedOutsideIsReadBeneathItselfAndNeverWritten) {
    const std::string data = folder_ + "../other/";
    game_.Write("other/BasicData/Game.dat", "data");
    game_.Write("secret.txt", "outside both");
    fs::create_symlink(game_.Path() + "secret.txt", game_.Path() + "other/link.txt");
    ASSERT_TRUE(GameFiles_OpenDataFolder(data));
    std::string bytes;
    EXPECT_TRUE(GameFiles_ReadAll(data + "BasicData/Game.dat", &bytes));
    EXPECT_EQ(bytes, "data");
    EXPECT_TRUE(GameFiles_ReadAll(game_.Path() + "other/BasicData/Game.dat", &bytes));
    const std::string saved = fs::current_path().string();
    fs::current_path(folder_);
    EXPECT_TRUE(GameFiles_ReadAll("../other/BasicData/Game.dat", &bytes));
    bool exists = false;
    Fil_ResolvePlainPath("../other/basicdata/game.dat", &exists);
    EXPECT_TRUE(exists);
    fs::current_path(saved);
    EXPECT_FALSE(GameFiles_ReadAll(data + "link.txt", &bytes)) << "a link leads out of the data folder";
    EXPECT_FALSE(GameFiles_ReadAll(data + "../secret.txt", &bytes));
    EXPECT_FALSE(GameFiles_WriteAll(data + "new.txt", "x", 1));
    EXPECT_FALSE(GameFiles_Append(data + "log.txt", "x", 1));
    EXPECT_FALSE(GameFiles_MakeFolder(data + "Save"));
    EXPECT_FALSE(fs::exists(game_.Path() + "other/new.txt"));
    EXPECT_FALSE(fs::exists(game_.Path() + "other/log.txt"));
    // The game folder itself is read and written as before.
    EXPECT_TRUE(GameFiles_WriteAll(In("Game.ini"), "ini", 3));
    EXPECT_TRUE(GameFiles_ReadAll(In("Game.ini"), &bytes));
    // A data folder inside the game folder needs no folder of its own.
    EXPECT_TRUE(GameFiles_OpenDataFolder(In("Data/")));
    EXPECT_FALSE(GameFiles_ReadAll(data + "BasicData/Game.dat", &bytes));
}

// The archive that stands for a data folder named outside the game folder is
// read by its name in the folder that holds it, in any letter case: nothing
// else there is read, nothing is written, and a link at its name is followed
// only within that folder.
TEST_F(GameFilesTest, ADataArchiveNamedOutsideIsTheOneFileReadBesideIt) {
    const std::string archive = folder_ + "../shared.zerk";
    game_.Write("shared.ZERK", "archive");
    game_.Write("other.zerk", "beside it");
    game_.Write("kept/x.zerk", "kept beside it");
    ASSERT_TRUE(GameFiles_OpenDataArchive(archive));
    std::string bytes;
    EXPECT_TRUE(GameFiles_ReadAll(archive, &bytes));
    EXPECT_EQ(bytes, "archive");
    EXPECT_TRUE(GameFiles_ReadAll(game_.Path() + "shared.zerk", &bytes)) << "named by its own path";
    EXPECT_TRUE(GameFiles_IsDataArchive(game_.Path() + "Shared.zerk"));
    const std::string saved = fs::current_path().string();
    fs::current_path(folder_);
    EXPECT_TRUE(GameFiles_ReadAll("../shared.zerk", &bytes));
    bool exists = false;
    Fil_ResolvePlainPath(archive, &exists);
    EXPECT_TRUE(exists);
    fs::current_path(saved);
    for (const std::string& other :
         {folder_ + "../other.zerk", game_.Path() + "kept/x.zerk", folder_ + ".."}) {
        EXPECT_FALSE(GameFiles_ReadAll(other, &bytes)) << other;
        EXPECT_FALSE(GameFiles_IsDataArchive(other)) << other;
        EXPECT_EQ(GameFiles_FolderPrefix(other), std::string::npos) << other;
    }
    EXPECT_FALSE(GameFiles_WriteAll(archive, "x", 1));
    EXPECT_FALSE(GameFiles_Append(archive, "x", 1));
    EXPECT_FALSE(GameFiles_Remove(archive));
    EXPECT_EQ(game_.Read("shared.ZERK"), "archive");
    EXPECT_EQ(filesBeneath(game_.Path()),
              (std::vector<std::string>{"kept/x.zerk", "other.zerk", "shared.ZERK"}));

    fs::remove(game_.Path() + "shared.ZERK");
    fs::create_symlink("kept/x.zerk", game_.Path() + "shared.zerk");
    ASSERT_TRUE(GameFiles_OpenDataArchive(archive));
    EXPECT_TRUE(GameFiles_ReadAll(archive, &bytes)) << "a link that stays in the archive's folder";
    EXPECT_EQ(bytes, "kept beside it");
    fs::remove(game_.Path() + "shared.zerk");
    fs::create_symlink(outsideFile_, game_.Path() + "shared.zerk");
    ASSERT_TRUE(GameFiles_OpenDataArchive(archive));
    EXPECT_FALSE(GameFiles_ReadAll(archive, &bytes)) << "a link that leads out of it";
    // An archive inside the game folder needs no folder of its own.
    EXPECT_TRUE(GameFiles_OpenDataArchive(In("Data.zerk")));
    EXPECT_FALSE(GameFiles_IsDataArchive(archive));
    EXPECT_FALSE(GameFiles_ReadAll(archive, &bytes));
}

// Names that climb above the folder are refused as names: the folder part
// of a path is found only within the folder, and an archive is looked for
// only beneath it.
TEST_F(GameFilesTest, NamesThatClimbAboveTheFolderAreRefusedAsNames) {
    EXPECT_EQ(GameFiles_FolderPrefix(In("Data/a.txt")), folder_.size());
    EXPECT_EQ(GameFiles_FolderPrefix(folder_.substr(0, folder_.size() - 1)), folder_.size() - 1);
    EXPECT_EQ(GameFiles_FolderPrefix("Data/a.txt"), 0u);
    for (const std::string& name : {In("Data/../../x.wav"), In("../x.wav"), outsideFile_,
                                    std::string("/etc/hostname"), game_.Path() + "game.zerk"})
        EXPECT_EQ(GameFiles_FolderPrefix(name), std::string::npos) << name;
    EXPECT_TRUE(GameFiles_StaysBeneath(In("Data/not/yet/made.txt")));
    Link(outside_.Path(), "out");
    Link(outsideFile_, "dangling-out.txt");
    EXPECT_FALSE(GameFiles_StaysBeneath(In("out/new.txt"))) << "a link on the way leads out";
    // A link at the name is the name's own: reads refuse it, writes replace it.
    EXPECT_TRUE(GameFiles_StaysBeneath(In("dangling-out.txt")));
    EXPECT_FALSE(GameFiles_ReadAll(In("dangling-out.txt"), nullptr));
    EXPECT_FALSE(GameFiles_StaysBeneath(In("Data/../../x")));
    // The free space of the disk is asked of a folder beneath the game folder only.
    EXPECT_GT(GameFiles_AvailableBytes(folder_), 0);
    EXPECT_EQ(GameFiles_AvailableBytes(In("out")), -1);
}

// A temporary file left by a writer that was killed goes at the next start;
// one whose writer still runs stays and its write completes; nothing of
// another name pattern, another kind or with a second name is touched.
TEST_F(GameFilesTest, StaleTemporariesGoAndLiveOnesStay) {
    for (const char* target : {"Save/SaveData01.sav", "deep/er/file.txt", "top.txt"}) {
        const pid_t child = fork();
        if (child == 0) {
            GameFileWrite write;
            if (!GameFiles_MakeFolder(In("Save")) || !GameFiles_MakeFolder(In("deep")) ||
                !GameFiles_MakeFolder(In("deep/er")) || !GameFiles_BeginWrite(In(target), &write))
                _exit(1);
            std::fputs("half written", write.stream);
            std::fflush(write.stream);
            ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    const std::vector<std::string> stale = filesBeneath(folder_);
    ASSERT_EQ(stale.size(), 3u);
    GameFileWrite live;
    ASSERT_TRUE(GameFiles_BeginWrite(In("Save/SaveData02.sav"), &live));
    const std::vector<std::string> others = {
        ".x.tmp",
        "a.0123456789abcdef.tmp",
        ".a.0123456789ABCDEF.tmp",
        ".a.0123456789abcdef.tmp.bak",
        ".a.0123456789abcde.tmp",
        "Save/.b.sav.0123456789abcdef.tmp.old",
        "Game.ini",
    };
    for (const std::string& name : others)
        game_.Write("game/" + name, "kept");
    // The pattern's own names, but no regular files of this engine's making.
    fs::create_directories(In(".c.0123456789abcdef.tmp"));
    Link(outsideFile_, ".d.0123456789abcdef.tmp");
    ASSERT_EQ(::mkfifo(In(".e.0123456789abcdef.tmp").c_str(), 0600), 0);
    game_.Write("game/.f.0123456789abcdef.tmp", "two names");
    ASSERT_EQ(::link(In(".f.0123456789abcdef.tmp").c_str(), In("f-again").c_str()), 0);
    // Without its owner's write bit, as no removal takes a file.
    ASSERT_EQ(::chmod(game_.Write("game/.g.0123456789abcdef.tmp", "read-only").c_str(), 0444), 0);

    EXPECT_EQ(GameFiles_RemoveStaleTemporaries(100, 10000), 3);
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(In(name))) << name;
    for (const std::string& name : others)
        EXPECT_EQ(game_.Read("game/" + name), "kept") << name;
    EXPECT_TRUE(fs::is_directory(In(".c.0123456789abcdef.tmp")));
    EXPECT_TRUE(fs::is_symlink(In(".d.0123456789abcdef.tmp")));
    EXPECT_TRUE(fs::is_fifo(In(".e.0123456789abcdef.tmp")));
    EXPECT_TRUE(fs::exists(In(".f.0123456789abcdef.tmp")));
    EXPECT_EQ(game_.Read("game/.g.0123456789abcdef.tmp"), "read-only");
    EXPECT_EQ(outside_.Read("secret.txt"), "outside");
    std::fputs("whole", live.stream);
    ASSERT_TRUE(GameFiles_FinishWrite(&live));
    EXPECT_EQ(game_.Read("game/Save/SaveData02.sav"), "whole");
}

// Another program's writer may lock its file with a POSIX record lock
// (lockf, fcntl) rather than flock: such a file of the temporary pattern
// stays while the lock is held, whole or in part, for writing or reading,
// and goes at the next start after its writer ended.
TEST_F(GameFilesTest, TemporariesHeldByARecordLockStay) {
    struct Holder {
        const char* name;
        short type;   // F_WRLCK, F_RDLCK, or 0 for lockf
        off_t start;  // the first byte locked; 0 with length 0 is the whole file
        off_t length;
    };
    const Holder holders[] = {
        {".a.0123456789abcdef.tmp", 0, 0, 0},
        {".b.0123456789abcdef.tmp", F_WRLCK, 0, 0},
        {".c.0123456789abcdef.tmp", F_RDLCK, 0, 0},
        {".d.0123456789abcdef.tmp", F_WRLCK, 100, 10},
    };
    // Each holder says when it holds its lock, and ends when the write end
    // of "done" closes (also when this test fails on the way).
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    struct Holders {
        std::vector<pid_t> pids;
        int release;
        bool End() {
            if (release >= 0) ::close(release);
            release = -1;
            bool allLocked = true;
            for (const pid_t pid : pids) {
                int status = 0;
                allLocked = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                            WEXITSTATUS(status) == 0 && allLocked;
            }
            pids.clear();
            return allLocked;
        }
        ~Holders() { End(); }
    } children{{}, done[1]};
    for (const Holder& holder : holders) {
        game_.Write(std::string("game/") + holder.name, "another program's half-written file");
        const pid_t child = fork();
        if (child == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            const int fd = ::open(In(holder.name).c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = holder.type;
            lock.l_whence = SEEK_SET;
            lock.l_start = holder.start;
            lock.l_len = holder.length;
            const bool locked =
                holder.type == 0 ? ::lockf(fd, F_TLOCK, 0) == 0 : ::fcntl(fd, F_SETLK, &lock) == 0;
            if (!locked || ::write(ready[1], "x", 1) != 1) _exit(1);
            char byte;
            (void)!::read(done[0], &byte, 1);
            _exit(0);
        }
        children.pids.push_back(child);
    }
    ::close(ready[1]);
    ::close(done[0]);
    for (size_t i = 0; i < children.pids.size(); ++i) {
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "a holder did not take its lock";
    }
    ::close(ready[0]);
    game_.Write("game/.e.0123456789abcdef.tmp", "stale");

    EXPECT_EQ(GameFiles_RemoveStaleTemporaries(100, 10000), 1);
    EXPECT_FALSE(fs::exists(In(".e.0123456789abcdef.tmp")));
    for (const Holder& holder : holders)
        EXPECT_TRUE(fs::exists(In(holder.name))) << holder.name;

    EXPECT_TRUE(children.End());
    EXPECT_EQ(GameFiles_RemoveStaleTemporaries(100, 10000), 4);
}

// The start-up search stops at its ceilings: a game with more folders than
// it walks keeps what lies past them, and the search ends.
TEST_F(GameFilesTest, TheSearchForStaleTemporariesStopsAtItsCeilings) {
    for (int i = 0; i < 5; ++i)
        game_.Write("game/f" + std::to_string(i) + "/.x.0123456789abcdef.tmp", "stale");
    EXPECT_EQ(GameFiles_RemoveStaleTemporaries(3, 10000), 2) << "the game folder and two of its folders";
    EXPECT_EQ(GameFiles_RemoveStaleTemporaries(100, 2), 0) << "two entries read, no folder below reached";
    EXPECT_EQ(GameFiles_RemoveStaleTemporaries(100, 10000), 3);
}

}  // namespace

namespace {

// Each way the opener writes a file over a name: whole, copied, streamed
// (its target checked as it begins, or only as it finishes), and appended to.
struct OpenerWriter {
    const char* name;
    bool (*write)(const std::string& path, const std::string& source);
};

bool streamed(const std::string& path, bool (*begin)(const std::string&, GameFileWrite*)) {
    GameFileWrite write;
    if (!begin(path, &write)) return false;
    std::fputs("new", write.stream);
    return GameFiles_FinishWrite(&write);
}

const OpenerWriter kOpenerWriters[] = {
    {"whole", [](const std::string& path, const std::string&) { return GameFiles_WriteAll(path, "new", 3); }},
    {"copy", [](const std::string& path, const std::string& source) { return GameFiles_Copy(source, path); }},
    {"stream",
     [](const std::string& path, const std::string&) { return streamed(path, GameFiles_BeginWrite); }},
    {"append", [](const std::string& path, const std::string&) { return GameFiles_Append(path, "new", 3); }},
    {"stream checked at its finish",
     [](const std::string& path, const std::string&) {
         return streamed(path, GameFiles_BeginWriteCheckedAtFinish);
     }},
};

// Each way the opener takes a file away from its name: removed, or renamed
// over by the source.
const OpenerWriter kOpenerTakers[] = {
    {"remove", [](const std::string& path, const std::string&) { return GameFiles_Remove(path); }},
    {"rename over",
     [](const std::string& path, const std::string& source) { return GameFiles_Rename(source, path); }},
};

mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

uid_t ownerOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// The process's file mode mask while it lives.
struct UmaskFor {
    explicit UmaskFor(mode_t mask) : before(::umask(mask)) {}
    ~UmaskFor() { ::umask(before); }
    mode_t before;
};

constexpr uid_t kNobody = 65534;

// Files of root and of another user, each replaced or kept by a write of
// that writer's.
struct OwnedFile {
    const char* name;
    uid_t owner;
    mode_t mode;
    bool replaced;
};
struct OwnedFilesRun {
    const char* writer;
    uid_t user;
    std::vector<OwnedFile> cases;
};
const OwnedFilesRun kOwnedFilesRuns[] = {
    {"root",
     0,
     {
         {"theirs.txt", kNobody, 0644, true},
         {"theirs-read-only.txt", kNobody, 0444, false},
         {"theirs-open-to-others.txt", kNobody, 0466, false},
         {"roots-read-only.txt", 0, 0444, false},
     }},
    {"another user",
     kNobody,
     {
         {"roots.txt", 0, 0644, false},
         {"roots-open.txt", 0, 0666, true},
         {"own.txt", kNobody, 0600, true},
         {"own-read-only.txt", kNobody, 0444, false},
         {"group.txt", 0, 0664, false},
         {"roots-open-to-others.txt", 0, 0466, false},
     }},
};

// Each case's file in the game folder "game/" of the temporary folder, holding
// "old", with its owner and mode.
void writeOwnedFiles(const TempFolder& game, const OwnedFilesRun& run) {
    for (const OwnedFile& c : run.cases) {
        const std::string path = game.Write(std::string("game/") + c.name, "old");
        EXPECT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
        EXPECT_EQ(::chmod(path.c_str(), c.mode), 0);
    }
}

// Runs each case's operation as the run's user in a child process: the
// cases whose result differed from what was expected, one bit each.
int asUserOfRun(const OwnedFilesRun& run, const std::function<bool(const OwnedFile&)>& operation) {
    const pid_t child = fork();
    if (child == 0) {
        if (run.user != 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(run.user) != 0 || ::setuid(run.user) != 0))
            _exit(100);
        int wrong = 0;
        for (size_t i = 0; i < run.cases.size(); ++i)
            if (operation(run.cases[i]) != run.cases[i].replaced) wrong |= 1 << i;
        _exit(wrong);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 100;
    return WEXITSTATUS(status);
}

}  // namespace

// A rename over a file, or its removal, needs only the folder's permission:
// a file of one's own that the player made read-only (without its owner's
// write bit, so also for root) is kept by every write, removal and rename
// over it, whole, and no temporary file stays.
TEST_F(GameFilesTest, AFileOfOnesOwnWithoutItsWriteBitIsNeverReplaced) {
    game_.Write("game/source.txt", "new");
    std::vector<OpenerWriter> writers(std::begin(kOpenerWriters), std::end(kOpenerWriters));
    writers.insert(writers.end(), std::begin(kOpenerTakers), std::end(kOpenerTakers));
    for (const mode_t mode : {mode_t{0444}, mode_t{0400}, mode_t{0555}, mode_t{0044}}) {
        for (const OpenerWriter& writer : writers) {
            SCOPED_TRACE(std::string(writer.name) + " over mode " + std::to_string(mode));
            const std::string path = game_.Write("game/kept.txt", "old");
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            EXPECT_FALSE(writer.write(path, In("source.txt")));
            EXPECT_EQ(modeOf(path), mode);
            EXPECT_EQ(filesBeneath(folder_), (std::vector<std::string>{"kept.txt", "source.txt"}));
            ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
            EXPECT_EQ(game_.Read("game/kept.txt"), "old");
            fs::remove(path);
        }
    }
    // Made read-only while a write was on its way (a download takes its time).
    const std::string path = game_.Write("game/kept.txt", "old");
    GameFileWrite write;
    ASSERT_TRUE(GameFiles_BeginWrite(path, &write));
    std::fputs("new", write.stream);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(GameFiles_FinishWrite(&write));
    EXPECT_EQ(game_.Read("game/kept.txt"), "old");
    EXPECT_EQ(filesBeneath(folder_), (std::vector<std::string>{"kept.txt", "source.txt"}));
}

// A file replaced keeps its mode without the execute bits, whatever the
// umask: a private file stays private, a program stops being one. A new
// file gets the mode of any new file.
TEST_F(GameFilesTest, AReplacedFileKeepsItsModeWithoutTheExecuteBits) {
    game_.Write("game/source.txt", "new");
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        const UmaskFor umask(mask);
        for (const OpenerWriter& writer : kOpenerWriters) {
            if (std::string(writer.name) == "append") continue;
            for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0666}, mode_t{0755}, mode_t{0700},
                                      mode_t{06775}, mode_t{0200}}) {
                SCOPED_TRACE(std::string(writer.name) + " over mode " + std::to_string(mode) +
                             " under umask " + std::to_string(mask));
                const std::string path = game_.Write("game/replaced.txt", "old");
                ASSERT_EQ(::chmod(path.c_str(), mode), 0);
                ASSERT_TRUE(writer.write(path, In("source.txt")));
                EXPECT_EQ(modeOf(path), mode & 0666);
                ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
                EXPECT_EQ(game_.Read("game/replaced.txt"), "new");
            }
            SCOPED_TRACE(std::string(writer.name) + " a new file under umask " + std::to_string(mask));
            fs::remove(In("made.txt"));
            ASSERT_TRUE(writer.write(In("made.txt"), In("source.txt")));
            EXPECT_EQ(modeOf(In("made.txt")), 0666 & ~mask);
        }
    }
}

// A file replaced keeps its group where this user may give it; where it may
// not (a file of one's own whose group this user is not a member of, as a
// package unpacked by root and given to the player leaves), the group's bits
// are not handed to the group the new file gets, neither while it is written
// nor after: that group may do what everyone else may. Run as root, which
// makes such a file and then writes as its owner.
TEST_F(GameFilesTest, AFileWhoseGroupCannotBeKeptIsNotOpenedToAnotherGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user takes root";
    game_.Write("game/source.txt", "new");
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(In("source.txt").c_str(), 0644), 0);
    for (const mode_t mode : {mode_t{0640}, mode_t{0660}, mode_t{0644}}) {
        for (const OpenerWriter& writer : kOpenerWriters) {
            if (std::string(writer.name) == "append") continue;
            SCOPED_TRACE(std::string(writer.name) + " over mode " + std::to_string(mode));
            const std::string path = game_.Write("game/grouped.txt", "old");
            ASSERT_EQ(::chown(path.c_str(), kNobody, 0), 0);
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            const pid_t child = fork();
            if (child == 0) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                    _exit(100);
                int wrong = 0;
                if (std::string(writer.name) == "stream") {
                    GameFileWrite write;
                    if (!GameFiles_BeginWrite(path, &write)) _exit(101);
                    struct stat st;
                    if (::fstat(::fileno(write.stream), &st) != 0 || (st.st_mode & 070) != 0) wrong |= 2;
                    std::fputs("new", write.stream);
                    if (!GameFiles_FinishWrite(&write)) wrong |= 1;
                } else if (!writer.write(path, In("source.txt"))) {
                    wrong |= 1;
                }
                _exit(wrong);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_LT(WEXITSTATUS(status), 100) << "could not become another user";
            EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "not written";
            EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the group's bits went to another group while written";
            EXPECT_EQ(game_.Read("game/grouped.txt"), "new");
            struct stat st;
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kNobody);
            EXPECT_EQ(st.st_gid, kNobody);
            EXPECT_EQ(st.st_mode & 07777, (mode & 0606) | ((mode & 06) << 3));
            fs::remove(path);
        }
    }
}

// A file is replaced through a new file beside it, so a folder that takes no
// new file keeps even a file this user may write; only an append writes in
// place. Run as root, which writes as another user in a folder of root's.
TEST_F(GameFilesTest, AFolderThatTakesNoNewFileKeepsAFileThisUserMayWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "writing as another user takes root";
    game_.Write("game/source.txt", "new");
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(In("source.txt").c_str(), 0644), 0);
    for (const OpenerWriter& writer : kOpenerWriters) {
        SCOPED_TRACE(writer.name);
        const std::string path = game_.Write("game/open.txt", "old");
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
        const pid_t child = fork();
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(100);
            _exit(writer.write(path, In("source.txt")) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 100) << "could not become another user";
        const bool appended = std::string(writer.name) == "append";
        EXPECT_EQ(WEXITSTATUS(status), appended ? 1 : 0);
        EXPECT_EQ(game_.Read("game/open.txt"), appended ? "oldnew" : "old");
        EXPECT_EQ(filesBeneath(folder_), (std::vector<std::string>{"open.txt", "source.txt"}));
        fs::remove(path);
    }
}

// A file is replaced only where its owner's write bit is set, whoever owns
// it and whoever writes, root too: a file made read-only is kept by every
// user. Beyond that another user's file is replaced where that user lets this
// one write it, as access() answers: root writes the file of another user
// that may write it, and keeps it that user's; another user keeps off root's
// file that only root may write, and off one without its owner's write bit
// that everyone else may write. Run as root, which gives files away and then
// writes as another user.
TEST_F(GameFilesTest, AFileIsReplacedOnlyWithItsOwnersWriteBitAndWhereThisUserMayWriteIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user takes root";
    game_.Write("game/source.txt", "new");
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(In("source.txt").c_str(), 0644), 0);
    // Each writer as root, then as that other user, on each file.
    for (const OwnedFilesRun& run : kOwnedFilesRuns) {
        for (const OpenerWriter& writer : kOpenerWriters) {
            SCOPED_TRACE(std::string(writer.name) + " as " + run.writer);
            writeOwnedFiles(game_, run);
            const int wrong = asUserOfRun(
                run, [&](const OwnedFile& c) { return writer.write(In(c.name), In("source.txt")); });
            ASSERT_NE(wrong, 100) << "could not become another user";
            for (size_t i = 0; i < run.cases.size(); ++i) {
                const OwnedFile& c = run.cases[i];
                EXPECT_EQ(wrong & (1 << i), 0) << c.name;
                const std::string path = In(c.name);
                const bool appended = std::string(writer.name) == "append";
                EXPECT_EQ(game_.Read(std::string("game/") + c.name),
                          c.replaced ? (appended ? "oldnew" : "new") : "old")
                    << c.name;
                // Root keeps a file it replaced its owner's; what another
                // user replaced, it could not give back to root.
                const uid_t owner = c.replaced && !appended && run.user != 0 ? run.user : c.owner;
                EXPECT_EQ(ownerOf(path), owner) << c.name;
                EXPECT_EQ(modeOf(path), c.mode) << c.name;
            }
            EXPECT_EQ(filesBeneath(folder_).size(), run.cases.size() + 1) << "a temporary file stayed";
            for (const OwnedFile& c : run.cases)
                fs::remove(In(c.name));
        }
    }
}

// A file no write would replace is not taken away either: no removal takes
// it and no rename takes its place, whoever owns it and whoever runs, root
// too; one a write would replace goes. The file renamed itself needs no write
// bit: a read-only file is moved aside. Run as root, which gives files away
// and then works as another user.
TEST_F(GameFilesTest, AFileIsRemovedOrRenamedOverOnlyWhereAWriteWouldReplaceIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user takes root";
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    for (const OwnedFilesRun& run : kOwnedFilesRuns) {
        for (const OpenerWriter& taker : kOpenerTakers) {
            SCOPED_TRACE(std::string(taker.name) + " as " + run.writer);
            writeOwnedFiles(game_, run);
            for (const OwnedFile& c : run.cases) {
                const std::string from = game_.Write(std::string("game/from-") + c.name, "new");
                EXPECT_EQ(::chown(from.c_str(), run.user, run.user), 0);
            }
            const int wrong = asUserOfRun(run, [&](const OwnedFile& c) {
                return taker.write(In(c.name), In(std::string("from-") + c.name));
            });
            ASSERT_NE(wrong, 100) << "could not become another user";
            const bool removed = std::string(taker.name) == "remove";
            for (size_t i = 0; i < run.cases.size(); ++i) {
                const OwnedFile& c = run.cases[i];
                EXPECT_EQ(wrong & (1 << i), 0) << c.name;
                const std::string path = In(c.name);
                if (c.replaced) {
                    EXPECT_EQ(fs::exists(path), !removed) << c.name;
                    if (!removed) {
                        EXPECT_EQ(game_.Read(std::string("game/") + c.name), "new") << c.name;
                    }
                    continue;
                }
                EXPECT_EQ(game_.Read(std::string("game/") + c.name), "old") << c.name;
                EXPECT_EQ(ownerOf(path), c.owner) << c.name;
                EXPECT_EQ(modeOf(path), c.mode) << c.name;
                EXPECT_TRUE(fs::exists(In(std::string("from-") + c.name))) << c.name;
            }
            for (const OwnedFile& c : run.cases) {
                fs::remove(In(c.name));
                fs::remove(In(std::string("from-") + c.name));
            }
        }
    }
    // Moved aside, as a damaged save is, by whoever may change the folder.
    const std::string readOnly = game_.Write("game/read-only.sav", "kept");
    ASSERT_EQ(::chown(readOnly.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    EXPECT_TRUE(GameFiles_Rename(readOnly, In("read-only.sav.broken")));
    EXPECT_EQ(game_.Read("game/read-only.sav.broken"), "kept");
    EXPECT_EQ(modeOf(In("read-only.sav.broken")), 0444u);
}
