// The built Game ended by SIGTERM, SIGINT or SIGHUP while its thread hangs
// in a call that never returns: the process ends all the same, says so on
// standard error and in "Game_ErrorLog.txt", and a file it was writing keeps
// what it held. And every way out of the process whose exit hangs: it ends
// with its own code, signal or not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/game_process_fixture.h"
#include "support/hang_guard.h"
#include "support/picture_command_writer.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using ForcedEnd = GameProcessTest;

// What the forced end says after the signal named, in English as the small
// games choose.
std::string forcedEndLine(const std::string& signal) {
    return "The game did not end in time after " + signal +
           " and was stopped. A file it was writing keeps what it held before.";
}

// The library beside the tests that makes one call never return
// (tests/shell/hanging_library.c).
std::string hangingLibrary() {
    std::error_code ec;
    const fs::path library = fs::read_symlink("/proc/self/exe", ec).parent_path() / "libhanging_library.so";
    return !ec && fs::exists(library, ec) ? library.string() : std::string();
}

// The environment of a game whose call named by hangIn never returns, on a
// machine whose load reads as loadSaid where one is given. A sanitizer
// build's runtime then loads after the library, which it allows.
std::vector<std::string> hangingIn(const std::string& hangIn, const std::string& loadSaid) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> variables = {
        "LD_PRELOAD=" + hangingLibrary(), "HANG_IN=" + hangIn,
        std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
    if (!loadSaid.empty()) variables.push_back("LOAD_SAID=" + loadSaid);
    return variables;
}

// Starts the game of the folder with those variables, its standard error
// going to the file given (the folder's "stderr.txt" by default), under the
// wrapper given.
pid_t startHanging(const TempFolder& folder, const std::string& executable, const std::string& hangIn,
                   const std::string& errors = "", const std::string& wrapper = "",
                   const std::string& loadSaid = "") {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder / "Game", ec))) fs::create_symlink(executable, folder / "Game");
    GameCommand start{.folder = folder.Path(),
                      .errors = errors.empty() ? folder / "stderr.txt" : errors,
                      .variables = hangingIn(hangIn, loadSaid)};
    if (!wrapper.empty()) {
        start.command = wrapper;
        start.arguments = {"./Game"};
    }
    return StartGameCommand(start);
}

// Waits for the condition while the process runs; false when it ended or the
// time ran out first.
bool waitWhileRunning(pid_t pid, const std::function<bool()>& condition) {
    HangGuard guard(std::chrono::seconds(60));
    while (guard.Waiting()) {
        if (condition()) return true;
        siginfo_t ended{};
        if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == pid)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Whether a write of a file whose name holds the text has begun and not ended.
bool holdsTemporary(const TempFolder& folder, const std::string& of = "") {
    for (const std::string& name : TemporariesBeneath(folder))
        if (name.find(of) != std::string::npos) return true;
    return false;
}

// A game whose first frame writes "a.txt", then shows a text as a picture:
// its first glyph is the call that hangs.
SmallGameOptions textInTheFirstFrame() {
    PictureLine text = ShowImage(1, "Hello", 10, 10);
    text.source = 2;
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent(
        {StringOp(StrVar(1), 0, "on"), StringOp(StrVar(1), 6, "a.txt"), text.Build(), Wait(3600)})};
    return game;
}

// The result of one case, said as the lines that failed.
struct Outcome {
    std::string failed;
    void Check(bool holds, const std::string& what) {
        if (!holds) failed += what + "\n";
    }
};

// Waits for the game to reach the hang the case means; where it does not,
// ends it and says what did not come.
bool reachesTheHang(pid_t pid, const std::function<bool()>& hung, const std::string& missing, Outcome& out) {
    if (waitWhileRunning(pid, hung)) return true;
    WaitForExit(pid, std::chrono::seconds(1));
    out.Check(false, missing);
    return false;
}

// Sends the signal, waits for the end and checks what the forced end says
// (on standard error unless it goes into a pipe nobody reads).
void endByForce(pid_t pid, const TempFolder& folder, int signal, bool onStandardError, Outcome& out) {
    kill(pid, signal);
    // The forced end comes within 30 seconds however loaded the machine
    // reads; this only guards a hang.
    const int code = WaitForExit(pid, std::chrono::seconds(90));
    const std::string name = sigabbrev_np(signal);
    out.Check(code == 128 + signal, "exit code " + std::to_string(code) + ", not 128 + SIG" + name);
    const std::string line = forcedEndLine("SIG" + name);
    if (onStandardError)
        out.Check(folder.Read("stderr.txt").find(line + "\n") != std::string::npos,
                  "standard error: " + folder.Read("stderr.txt"));
    const std::string log = folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : "";
    const std::string tail = log.substr(log.size() - std::min<size_t>(log.size(), 300));
    const size_t said = log.find(line + "\r\n--------------------\r\n");
    out.Check(said != std::string::npos, "error log ending in: " + tail);
    // An entry of its own, after the reports before it, never inside one.
    const std::string separator = "--------------------\r\n";
    out.Check(said == std::string::npos || said == 0 ||
                  (said >= separator.size() &&
                   log.compare(said - separator.size(), separator.size(), separator) == 0),
              "the forced end's line inside a report: " + tail);
}

// The first frame draws a text and FreeType's glyph load never returns.
Outcome textThatHangs(const std::string& executable, int signal, const std::string& wrapper = "",
                      const std::string& loadSaid = "") {
    Outcome out;
    TempFolder folder;
    WriteSmallGame(folder.Path(), textInTheFirstFrame());
    const pid_t pid = startHanging(folder, executable, "FT_Load_Glyph", "", wrapper, loadSaid);
    if (!reachesTheHang(
            pid, [&] { return folder.Exists("a.txt"); }, "no first frame", out))
        return out;
    if (!wrapper.empty()) {
        // Ignored under nohup, a hang-up neither ends the game nor starts the
        // forced end: well past its bound the game still runs.
        kill(pid, SIGHUP);
        std::this_thread::sleep_for(std::chrono::seconds(8));
        int status = 0;
        out.Check(waitpid(pid, &status, WNOHANG) == 0, "the hang-up ended the game under nohup");
    }
    endByForce(pid, folder, signal, true, out);
    return out;
}

// A save is being written when its sync never returns. The old save stays
// whole, and the next start removes the temporary file that the write left.
Outcome saveThatHangs(const std::string& executable) {
    Outcome out;
    TempFolder folder;
    if (RunGameToEnd(folder, executable, {SetVar(Var(1), 1), Line(220, {0, 1})}) != 0) {
        out.Check(false, "the first save: " + folder.Read("stderr.txt"));
        return out;
    }
    const std::string saved = folder.Read("Save/SaveData01.sav");
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent({SetVar(Var(1), 2), Line(220, {0, 1}), Wait(3600)})};
    WriteSmallGame(folder.Path(), game);
    const pid_t pid = startHanging(folder, executable, "fsync:SaveData01");
    if (!reachesTheHang(
            pid, [&] { return holdsTemporary(folder, "SaveData01"); }, "no save", out))
        return out;
    endByForce(pid, folder, SIGTERM, true, out);
    out.Check(folder.Read("Save/SaveData01.sav") == saved, "the old save changed");
    const int code = RunGameToEnd(folder, executable,
                                  {Line(221, {Var(2), 1, Var(1)}), StringOp(StrVar(1), 0, "\\v[2]"),
                                   StringOp(StrVar(1), 6, "read.txt")});
    out.Check(code == 0 && folder.Read("read.txt") == "1", "the next start read no slot value 1");
    out.Check(!holdsTemporary(folder), "the next start left a temporary file");
    return out;
}

// The start writes "Game.ini" and its sync never returns: the player's
// "Game.ini" stays as it was.
Outcome gameIniThatHangs(const std::string& executable) {
    Outcome out;
    TempFolder folder;
    const std::string ini = "[DEFAULT]\r\nFrameSkip=1\r\n";
    folder.Write("Game.ini", ini);
    WriteSmallGame(folder.Path(), textInTheFirstFrame());
    const pid_t pid = startHanging(folder, executable, "fsync:Game.ini");
    if (!reachesTheHang(
            pid, [&] { return holdsTemporary(folder, "Game.ini"); }, "no Game.ini", out))
        return out;
    endByForce(pid, folder, SIGTERM, true, out);
    out.Check(folder.Read("Game.ini") == ini, "Game.ini changed: " + folder.Read("Game.ini"));
    return out;
}

// A game whose first frame reports for good, two reports in turn (a copy
// failing, the picture named missing) so that none repeats the one before it.
SmallGameOptions reportsInALoop(const std::string& missing) {
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent({Loop(), At(1, Line(10001, {18}, {"a.txt z.txt"})),
                                             At(1, ShowImage(1, missing, 0, 0).Build()), LoopEnd()})};
    return game;
}

// The game reports in a loop, and its thread's second write to the error log
// never returns: the forced end's entry follows the last report it wrote whole.
Outcome reportThatHangs(const std::string& executable) {
    Outcome out;
    TempFolder folder;
    WriteSmallGame(folder.Path(), reportsInALoop("Picture/missing.png"));
    const pid_t pid = startHanging(folder, executable, "write:Game_ErrorLog");
    if (reachesTheHang(
            pid, [&] { return folder.Exists("Game_ErrorLog.txt"); }, "no report", out))
        endByForce(pid, folder, SIGTERM, true, out);
    return out;
}

// The orderly end writes all it writes, and the process's exit then never
// returns (a library's destructor): the process ends all the same, with the
// orderly end's code and nothing said of a forced end.
Outcome exitThatHangs(const std::string& executable) {
    Outcome out;
    TempFolder folder;
    SmallGameOptions game;
    game.commonEvents = {
        AutoRunCommonEvent({StringOp(StrVar(1), 0, "on"), StringOp(StrVar(1), 6, "a.txt"), Wait(3600)})};
    WriteSmallGame(folder.Path(), game);
    const pid_t pid = startHanging(folder, executable, "exit");
    if (!reachesTheHang(
            pid, [&] { return folder.Exists("a.txt"); }, "no first frame", out))
        return out;
    kill(pid, SIGTERM);
    // The process ends within 30 seconds of the signal; this only guards a hang.
    const int code = WaitForExit(pid, std::chrono::seconds(90));
    out.Check(code == 0, "exit code " + std::to_string(code) + ", not 0");
    out.Check(folder.Read("Game.ini").find("Start=0") != std::string::npos,
              "Game.ini: " + folder.Read("Game.ini"));
    const std::string said = folder.Read("stderr.txt") +
                             (folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : "");
    out.Check(said.find(forcedEndLine("SIGTERM")) == std::string::npos, "a forced end said: " + said);
    return out;
}

// Standard error goes into a pipe that nobody reads, and the first frame
// reports until the pipe is full: the game's thread waits in the print for
// good. The forced end's words then go to the error log alone.
Outcome fullPipe(const std::string& executable) {
    Outcome out;
    TempFolder folder;
    // The long name fills the pipe well within the reports a run writes.
    WriteSmallGame(folder.Path(), reportsInALoop("Picture/" + std::string(200, 'n') + ".png"));
    const std::string pipe = folder / "stderr.fifo";
    if (mkfifo(pipe.c_str(), 0600) != 0) {
        out.Check(false, "no FIFO");
        return out;
    }
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int size = fcntl(reader, F_GETPIPE_SZ);
    fs::create_symlink(executable, folder / "Game");
    const pid_t pid = StartGameCommand({.folder = folder.Path(), .errors = pipe});
    const auto full = [&] {
        int held = 0;
        return ioctl(reader, FIONREAD, &held) == 0 && held > size - 4096;
    };
    if (reachesTheHang(pid, full, "the pipe did not fill", out)) endByForce(pid, folder, SIGTERM, false, out);
    close(reader);
    return out;
}

// A way out of the process, with the folder it is taken in: the game folder
// made beneath the test's folder (a path ending in "/"), the variables it
// needs besides, and the code it ends with.
struct WayOut {
    const char* name;
    std::function<std::string(const TempFolder&)> game;
    std::vector<std::string> variables;
    int code;
};

// A small game written into the folder given beneath the test's one, changed
// by what the case does to it.
std::function<std::string(const TempFolder&)> smallGame(
    const std::string& at = "", std::vector<EventCommand> lines = {Wait(3600)},
    const std::function<void(const std::string&)>& change = {}) {
    return [=](const TempFolder& folder) {
        const std::string game = folder.Path() + at;
        SmallGameOptions options;
        options.commonEvents = {AutoRunCommonEvent(lines)};
        WriteSmallGame(game, options);
        if (change) change(game);
        return game;
    };
}

// The way out taken, and the exit after it never returns (a library's
// destructor): the process ends all the same, with the code of its way out
// and nothing said of a forced end, whether a signal came while it hung or
// none did.
Outcome exitOfAWayOut(const std::string& executable, const WayOut& way, bool signalled) {
    Outcome out;
    TempFolder folder;
    const std::string game = way.game(folder);
    fs::create_symlink(executable, game + "Game");
    GameCommand start{.folder = game, .errors = folder / "stderr.txt", .variables = hangingIn("exit", "")};
    start.variables.insert(start.variables.end(), way.variables.begin(), way.variables.end());
    const pid_t pid = StartGameCommand(start);
    const auto exiting = [&] { return folder.Read("stderr.txt").find("exit hangs\n") != std::string::npos; };
    if (!reachesTheHang(pid, exiting, "no exit began", out)) {
        out.Check(false, "standard error: " + folder.Read("stderr.txt"));
        return out;
    }
    if (signalled) kill(pid, SIGTERM);
    // The exit is cut within 30 seconds of its start; this only guards a hang.
    const int code = WaitForExit(pid, std::chrono::seconds(90));
    out.Check(code == way.code, "exit code " + std::to_string(code) + ", not " + std::to_string(way.code));
    const std::string said =
        folder.Read("stderr.txt") + folder.Read(game.substr(folder.Path().size()) + "Game_ErrorLog.txt");
    out.Check(said.find(forcedEndLine("SIGTERM")) == std::string::npos, "a forced end said: " + said);
    return out;
}

}  // namespace

// Every way out of the process passes the end's one state: the game's own
// end, the stops before the game folder opens, a damaged data file, a
// missing database and a restart that failed. An exit whose destructors
// hang is ended with the code of its way out: without a signal it once ran
// on for good, and after a signal it was taken for a game that hangs, ended
// by force with 128 + the signal. The cases run side by side.
TEST_F(ForcedEnd, EveryWayOutEndsWithItsOwnCodeWhenItsExitHangs) {
    if (hangingLibrary().empty()) GTEST_SKIP() << "libhanging_library.so is not built";
    const auto damagedSum = [](const std::string& game) {
        const std::string file = game + "Data/BasicData/DataBase.dat";
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A key byte switches the sum test on; the stored sum is then wrong.
        bytes.at(0) = 1;
        bytes.at(2) ^= 0xFF;
        WriteFileBytes(file, bytes);
    };
    const auto missingDatabase = [](const std::string& game) {
        fs::remove(game + "Data/BasicData/DataBase.project");
    };
    const WayOut ways[] = {
        {"the game's own end", smallGame("", {EndGame()}), {}, 0},
        {"a folder without a game", [](const TempFolder& folder) { return folder.Path(); }, {}, 1},
        {"a folder whose path is too long", smallGame(std::string(220, 'a') + "/"), {}, 1},
        {"no display", smallGame(), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, 1},
        {"a data file whose sum is wrong", smallGame("", {Wait(3600)}, damagedSum), {}, 1},
        {"a missing database", smallGame("", {Wait(3600)}, missingDatabase), {}, 1},
        {"a restart that failed", smallGame("", {Line(10001, {14}), Wait(3600)}), {"EXEC_FAILS=1"}, 1},
    };
    std::mutex lock;
    std::string failed;
    std::vector<std::thread> runs;
    for (const WayOut& way : ways)
        for (const bool signalled : {false, true})
            runs.emplace_back([&, signalled] {
                const Outcome out = exitOfAWayOut(executable, way, signalled);
                const std::lock_guard<std::mutex> hold(lock);
                if (!out.failed.empty())
                    failed += std::string(way.name) + (signalled ? ", SIGTERM while it hangs" : "") + ":\n" +
                              out.failed;
            });
    for (std::thread& run : runs)
        run.join();
    EXPECT_EQ(failed, "");
}

// Each case hangs the game's thread in a call that never returns, then sends
// a signal: the game ends with the exit code of a program the signal ended,
// having said so, and a file it was writing keeps what it held. Such a game
// once ran on for good, deaf to every signal, as the end waited for the
// frame, and one whose machine was loaded far past its processors waited
// minutes. The cases run side by side, each in a game of its own.
TEST_F(ForcedEnd, AGameWhoseThreadHangsInACallEndsAfterASignal) {
    if (hangingLibrary().empty()) GTEST_SKIP() << "libhanging_library.so is not built";
    const struct {
        const char* name;
        std::function<Outcome()> run;
    } cases[] = {
        {"SIGTERM in a glyph's load", [&] { return textThatHangs(executable, SIGTERM); }},
        {"SIGINT in a glyph's load", [&] { return textThatHangs(executable, SIGINT); }},
        {"SIGHUP in a glyph's load", [&] { return textThatHangs(executable, SIGHUP); }},
        {"SIGTERM after a hang-up under nohup", [&] { return textThatHangs(executable, SIGTERM, "nohup"); }},
        {"SIGTERM in a glyph's load at a load of 1000",
         [&] { return textThatHangs(executable, SIGTERM, "", "1000"); }},
        {"SIGTERM in the sync of a save", [&] { return saveThatHangs(executable); }},
        {"SIGTERM in the sync of Game.ini at the start", [&] { return gameIniThatHangs(executable); }},
        {"SIGTERM in a print into a full pipe", [&] { return fullPipe(executable); }},
        {"SIGTERM in a write of a report to the error log", [&] { return reportThatHangs(executable); }},
        {"SIGTERM, then an exit that never returns", [&] { return exitThatHangs(executable); }},
    };
    std::mutex lock;
    std::string failed;
    std::vector<std::thread> runs;
    for (const auto& c : cases)
        runs.emplace_back([&] {
            const Outcome out = c.run();
            const std::lock_guard<std::mutex> hold(lock);
            if (!out.failed.empty()) failed += std::string(c.name) + ":\n" + out.failed;
        });
    for (std::thread& run : runs)
        run.join();
    EXPECT_EQ(failed, "");
}
