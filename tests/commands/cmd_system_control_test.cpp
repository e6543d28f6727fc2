#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "base/paths.h"
#include "commands/cmd_system_control.h"
#include "interpreter/game_event_interpreter.h"
#include "platform/system/sys.h"
#include "save/pending_saves.h"
#include "save/save_slot_cache.h"
#include "shell/engine_globals.h"
#include "shell/program_restart.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/codes_fixture.h"
#include "support/event_command_writer.h"
#include "support/hang_guard.h"
#include "support/small_game_writer.h"
#include "variables/game_variables.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::vector<std::string>> g_starts;
bool g_flushedBeforeStart = false;

int recordStart(const std::vector<std::string>& arguments) {
    g_starts.push_back(arguments);
    g_flushedBeforeStart = SaveCache.PendingWrites.empty();
    return 0;
}

class SystemControl : public CodesTest {
  protected:
    void SetUp() override {
        CodesTest::SetUp();
        interpreter.eventId = -1;
        interpreter.commonId = 1;
        game = GameFolder;
    }
    void TearDown() override {
        SetProgramStartFunction(nullptr);
        CodesTest::TearDown();
    }
    void run(int32_t operation, const std::string& text = "") {
        CmdSystemControl(interpreter, MakeEventCommand({10001, operation}, {text}));
    }
    void writeGameFile(const std::string& name, const std::string& bytes) {
        WriteFileBytes(game + name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    Game_EventInterpreter interpreter;
    std::string game;
};

TEST_F(SystemControl, FoldersScreensAndCopies) {
    run(16, "made");
    EXPECT_TRUE(fs::is_directory(game + "made"));
    run(16, "made");  // an existing folder is no failure
    EXPECT_EQ(TakeReportCount(), 0);
    // File-system failures of the three operations pass silently.
    run(16, "no/such/parent");
    EXPECT_FALSE(fs::exists(game + "no"));
    EXPECT_EQ(TakeReportCount(), 0);

    Variables.SetVariable(2000001, 3);
    run(17, "shot\\v[1].jpg");
    EXPECT_TRUE(fs::exists(game + "shot3.jpg"));
    run(17, "no/such/shot.jpg");
    EXPECT_EQ(TakeReportCount(), 0);

    writeGameFile("a.txt", "source");
    writeGameFile("b.txt", "old");
    run(18, "a.txt>>b.txt");
    EXPECT_EQ(ReadFileText(game + "b.txt"), "source");
    run(18, "a.txt b.txt");
    EXPECT_NE(TakeReportText().find("[Copy Error] Not found \">>\""), std::string::npos);
    run(18, "missing.txt>>b.txt");
    EXPECT_FALSE(fs::exists(game + "b.txt"));  // the old file went first
    run(18, "a.txt>>no/such/b.txt");
    EXPECT_EQ(TakeReportCount(), 0);
    // An empty name names no file, inside the game folder or out: a failure,
    // silent, which still takes the old file away first.
    run(18, "a.txt>>b.txt");
    run(16, "");
    run(17, "");
    run(18, "a.txt>>");
    run(18, ">>");
    EXPECT_EQ(ReadFileText(game + "b.txt"), "source");
    run(18, ">>b.txt");
    EXPECT_EQ(TakeReportCount(), 0);
    EXPECT_FALSE(fs::exists(game + "b.txt"));
    run(19);
    run(99);
    EXPECT_EQ(TakeReportCount(), 0);
}

// Where there is nothing to copy (a missing source, a folder) the copy takes
// the old file away, which is how a game deletes a file. A refused source
// refuses the whole copy, and a file copied onto itself, in any spelling,
// stays.
TEST_F(SystemControl, ACopyOfNothingTakesTheOldFileAway) {
    fs::create_directories(game + "folder");
    fs::create_directories(game + "target");
    const struct {
        const char* text;
        bool kept;
        int reports;
    } cases[] = {
        {"missing.txt>>old.txt", false, 0}, {"folder>>old.txt", false, 0},
        {"folder/>>old.txt", false, 0},     {"old.txt>>old.txt", true, 0},
        {"old.txt>>OLD.TXT", true, 0},      {"./old.txt>>old.txt", true, 1},
        {"../old.txt>>old.txt", true, 1},   {"missing.txt>>target", true, 0},
        {"missing.txt>>old.txt/", true, 0},
    };
    for (const auto& c : cases) {
        writeGameFile("old.txt", "old");
        run(18, c.text);
        EXPECT_EQ(fs::exists(game + "old.txt"), c.kept) << c.text;
        if (c.kept) {
            EXPECT_EQ(ReadFileText(game + "old.txt"), "old") << c.text;
        }
        EXPECT_EQ(TakeReportCount(), c.reports) << c.text;
    }
    EXPECT_TRUE(fs::is_directory(game + "target"));
    EXPECT_TRUE(fs::is_directory(game + "folder"));
    // A link at the name is taken away as itself.
    writeGameFile("kept.txt", "kept");
    fs::create_symlink("kept.txt", game + "link.txt");
    run(18, "missing.txt>>link.txt");
    EXPECT_FALSE(fs::is_symlink(game + "link.txt"));
    EXPECT_EQ(ReadFileText(game + "kept.txt"), "kept");
    // A file the player made read-only is neither replaced nor taken away,
    // by root either.
    for (const char* text :
         {"kept.txt>>read-only.txt", "missing.txt>>read-only.txt", "folder>>read-only.txt"}) {
        writeGameFile("read-only.txt", "old");
        fs::permissions(game + "read-only.txt",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        run(18, text);
        EXPECT_EQ(ReadFileText(game + "read-only.txt"), "old") << text;
        EXPECT_EQ(TakeReportCount(), 0) << text;
        fs::permissions(game + "read-only.txt", fs::perms::owner_write, fs::perm_options::add);
    }
}

// A source that is a file this user may not read has something to copy: the
// copy fails while it reads and the old file stays, as after any copy that
// fails. Run as root, which copies as another user.
TEST_F(SystemControl, ACopyFromAFileThisUserMayNotReadKeepsTheOldFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "copying as another user takes root";
    constexpr uid_t kNobody = 65534;
    writeGameFile("secret.txt", "secret");
    writeGameFile("old.txt", "old");
    ASSERT_EQ(::chmod(game.c_str(), 0777), 0);
    ASSERT_EQ(::chmod((game + "secret.txt").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((game + "old.txt").c_str(), 0666), 0);
    const pid_t child = fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(100);
        run(18, "secret.txt>>old.txt");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFileText(game + "old.txt"), "old");
}

TEST_F(SystemControl, MapSettingTable) {
    const MapSettingTableRecord& t = SystemState.MapSettingTable;
    run(20, "tiles.png=>3,0,0/4,2");
    ASSERT_EQ(t.imageNames.size(), 5u);
    EXPECT_EQ(t.imageNames[4], "tiles.png");
    EXPECT_EQ(t.firstValues[4], 0);
    EXPECT_EQ(t.secondValues[4], 0);
    EXPECT_EQ(t.firstCounts[4], 4);
    EXPECT_EQ(t.secondCounts[4], 2);
    EXPECT_EQ(t.imageNames[1], "");
    EXPECT_EQ(Game_RuntimeState.TilesetReloadRequest, 1);

    run(20, "five.png=>5");
    ASSERT_EQ(t.imageNames.size(), 7u);
    EXPECT_EQ(t.firstValues[6], 5);
    EXPECT_EQ(t.secondValues[6], 5);
    EXPECT_EQ(t.firstCounts[6], 1);
    EXPECT_EQ(t.secondCounts[6], 1);

    run(20, "more.png=>3,0,0/4,2,9");
    EXPECT_EQ(t.imageNames[4], "more.png");
    EXPECT_EQ(t.secondCounts[4], 2);
    run(20, "zero.png=>3,7,8/0,0");
    EXPECT_EQ(t.firstCounts[4], 1);
    EXPECT_EQ(t.secondCounts[4], 1);

    run(20, "none.png=>0,1,1/1,1");
    run(20, "none.png=>-4,1,1/1,1");
    EXPECT_EQ(t.imageNames.size(), 7u);
    EXPECT_EQ(TakeReportCount(), 0);
    run(20, "huge.png=>2000000000,1,1/1,1");
    run(20, "no arrow");
    EXPECT_EQ(TakeReportCount(), 2);
    EXPECT_EQ(t.imageNames.size(), 7u);

    Game_RuntimeState.TilesetReloadRequest = 0;
    run(20, "RESET");
    EXPECT_TRUE(t.imageNames.empty());
    EXPECT_TRUE(t.secondCounts.empty());
    EXPECT_EQ(Game_RuntimeState.TilesetReloadRequest, 0);
}

TEST_F(SystemControl, RestartFlushesTheSlotWritesAndStartsTheSameProgram) {
    g_starts.clear();
    SetProgramStartFunction(recordStart);
    RememberLaunch("./Game", {"Test_Of_Main", "-f", "My Data"});
    AddPendingSave("Save/SaveData01.sav");
    ASSERT_FALSE(SaveCache.PendingWrites.empty());
    run(14);
    ASSERT_EQ(g_starts.size(), 1u);
    EXPECT_EQ(g_starts[0], (std::vector<std::string>{"./Game", "Test_Of_Main", "-f", "My Data"}));
    EXPECT_TRUE(g_flushedBeforeStart);
    EXPECT_FALSE(Sys_IsRunning());
    EXPECT_EQ(ExitInProgress, 1);
}

// A signal in the restart's last moment, after its last look at the request
// and before the exec replaces the process, waits, held back on the thread
// that starts the new process, for that process to take as it begins (here:
// as the start returns and the hold ends). So it does where it lands on
// another thread. The handler once took it at once, and the exec lost it:
// the new process played on, deaf to the signal.
bool g_heldAtStart = false;
bool g_fromAnotherThread = false;

int signalAtStart(const std::vector<std::string>&) {
    if (g_fromAnotherThread)
        std::thread([] { kill(getpid(), SIGTERM); }).join();
    else
        std::raise(SIGTERM);
    // The handler of another thread hands it on to this one.
    sigset_t pending;
    sigemptyset(&pending);
    HangGuard guard(std::chrono::seconds(5));
    while (guard.Waiting()) {
        sigpending(&pending);
        if (sigismember(&pending, SIGTERM)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_heldAtStart = sigismember(&pending, SIGTERM) == 1 && (g_fromAnotherThread || !Sys_TerminationRequested());
    return 0;
}

TEST_F(SystemControl, ASignalInTheRestartsLastMomentWaitsForTheNewProcess) {
    // The end of a platform that ran forgets the request, and the next end
    // that it had come: no case leaves it to the next, nor the test to others.
    const auto forgetTheRequest = [this] {
        for (int start = 0; start < 2; ++start) {
            platform.reset();
            platform = std::make_unique<HeadlessPlatform>();
        }
    };
    for (const bool fromAnotherThread : {false, true}) {
        SCOPED_TRACE(fromAnotherThread ? "sent to the process from another thread" : "raised on this thread");
        forgetTheRequest();
        ASSERT_FALSE(Sys_TerminationRequested());
        g_heldAtStart = false;
        g_fromAnotherThread = fromAnotherThread;
        SetProgramStartFunction(signalAtStart);
        RememberLaunch("./Game", {});
        run(14);
        EXPECT_TRUE(g_heldAtStart) << "the signal was not held for the new process";
        EXPECT_TRUE(Sys_TerminationRequested()) << "the new process takes the signal";
        sigset_t pending;
        sigpending(&pending);
        EXPECT_FALSE(sigismember(&pending, SIGTERM)) << "the hold ends with the start";
    }
    forgetTheRequest();
}

}  // namespace
