// The platform's start and end: a headless start and a second one, the
// termination signals, the virtual clock, the calls that come before the
// start, the reading of the engine's own files, and the signals of the
// programs it starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/files/fil.h"
#include "platform/handles/handles.h"
#include "platform/headless/headless.h"
#include "platform/input/inp.h"
#include "platform/system/sys.h"
#include "platform/system/system_services.h"
#include "platform/window/win.h"
#include "support/hang_guard.h"
#include "support/headless_platform.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"

namespace {

TEST(Platform, OpensAndClosesHeadless) {
    {
        HeadlessPlatform platform;
        ASSERT_TRUE(platform.Started());
        EXPECT_TRUE(Sys_IsRunning());
        EXPECT_EQ(Win_ProcessMessage(), 0);
        platform::Headless_CloseWindow();
        EXPECT_EQ(Win_ProcessMessage(), -1);
        EXPECT_EQ(Win_ProcessMessage(), -1);
    }
    EXPECT_FALSE(Sys_IsRunning());
    HeadlessPlatform again;
    EXPECT_EQ(Win_ProcessMessage(), 0);  // a new start opens a new window
}

TEST(Platform, TerminationSignalActsAsClosingTheWindow) {
    HeadlessPlatform platform;
    EXPECT_EQ(Win_ProcessMessage(), 0);
    std::raise(SIGTERM);
    EXPECT_EQ(Win_ProcessMessage(), -1);
}

// The end forgets the request, so that a new start hears the next signal
// afresh, and tells what it forgot: a restart asked for meanwhile ends the
// game instead. A signal after the end is heard again.
TEST(Platform, TheEndForgetsATerminationSignalAndTellsThatItCame) {
    for (const bool signalled : {true, false}) {
        SCOPED_TRACE(signalled);
        {
            HeadlessPlatform platform;
            if (signalled) std::raise(SIGTERM);
            Sys_End();
        }
        EXPECT_FALSE(Sys_TerminationRequested());
        EXPECT_EQ(Sys_TerminationRequestedAtEnd(), signalled);
    }
    std::raise(SIGTERM);
    EXPECT_TRUE(Sys_TerminationRequested());
    {
        HeadlessPlatform platform;  // whose end forgets it again
    }
    EXPECT_FALSE(Sys_TerminationRequested());
}

TEST(Platform, VirtualClockMovesWithWaitsAndTests) {
    HeadlessPlatform platform;
    int64_t t0 = Sys_GetMicroseconds();
    int32_t m0 = Sys_GetMilliseconds();
    Sys_Wait(16);
    EXPECT_GE(Sys_GetMicroseconds() - t0, 16000);
    EXPECT_LT(Sys_GetMicroseconds() - t0, 17000);
    platform::Headless_AdvanceClock(1'000'000);
    EXPECT_GE(Sys_GetMilliseconds() - m0, 1016);
    // A spin that pumps messages ends: each pump moves the clock a little.
    int64_t start = Sys_GetMicroseconds();
    int passes = 0;
    while (Sys_GetMicroseconds() - start < 1000) {
        Win_ProcessMessage();
        ++passes;
    }
    EXPECT_GT(passes, 0);
}

TEST(Platform, CallsBeforeTheStartDoNothing) {
    ASSERT_FALSE(Sys_IsRunning());
    EXPECT_EQ(Sys_DeleteHandle(1), -1);
    EXPECT_EQ(Fil_OpenRead("no/such/file"), 0);
    uint8_t keys[256];
    keys[5] = 9;
    EXPECT_EQ(Inp_GetAllKeys(keys), -1);
    EXPECT_EQ(keys[5], 0);
    EXPECT_EQ(platform::Handles_Add(HandleKind::Image, std::make_shared<int>(1)), -1);
    EXPECT_EQ(Sys_End(), -1);
}

// The key file is read whole by its own path; what is not a regular file of
// at most the bytes asked for reads as nothing, with the reason, and a pipe
// does not wait.
TEST(Platform, TheEnginesOwnFileIsReadWholeWithinItsSize) {
    TempFolder folder;
    folder.Write("keys.ini", "[Keys]\nA=1\n");
    folder.Write("empty.ini", "");
    ASSERT_EQ(mkfifo((folder / "pipe.ini").c_str(), 0600), 0);
    std::filesystem::create_directories(folder / "folder.ini");
    using enum EngineFileFailure;
    struct Case {
        const char* name;
        size_t maxBytes;
        EngineFileFailure failure;
        std::string bytes;
    } cases[] = {
        {"keys.ini", 1024, None, "[Keys]\nA=1\n"},
        {"keys.ini", 11, None, "[Keys]\nA=1\n"},
        {"keys.ini", 10, TooLarge, ""},
        {"empty.ini", 1024, None, ""},
        {"missing.ini", 1024, Missing, ""},
        {"pipe.ini", 1024, NotRegularFile, ""},
        {"folder.ini", 1024, NotRegularFile, ""},
        {"keys.ini/below", 1024, Unreadable, ""},
        {"", 1024, Missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.maxBytes));
        std::string bytes = "left over";
        EngineFileFailure failure = Unreadable;
        const std::string path = *c.name ? folder / c.name : std::string();
        EXPECT_EQ(Disk_ReadEngineFile(path, c.maxBytes, &bytes, &failure), c.failure == None);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(bytes, c.bytes);
    }
}

// What the process of the given ID ignores: its "SigIgn:" line, or empty.
std::string ignoredBy(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigIgn:", 0) == 0) return line;
    return "";
}

// The processes that this one started.
std::vector<pid_t> children() {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream list(task.path() / "children");
        pid_t child = 0;
        while (list >> child)
            found.push_back(child);
    }
    return found;
}

// xdg-open (here a script on PATH that writes what it ignores) opens a file.
std::string ignoredByTheOpener(const TempFolder& folder, DisplayClient&) {
    Sys_OpenWithDefaultApp(folder / "ignored.txt");
    HangGuard guard(std::chrono::seconds(10));
    while (!folder.Exists("ignored.txt") && guard.Waiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return folder.Exists("ignored.txt") ? folder.Read("ignored.txt") : "";
}

// SDL's box, which it shows from a process of its own: looked at once its
// window shows, then ended.
std::string ignoredByTheBoxProcess(const TempFolder&, DisplayClient& client) {
    const std::string caption = "signals of the box's process";
    const std::vector<pid_t> before = children();  // the display's server among them
    std::thread shower(
        [&caption] { platform::Backend_ShowMessageBox(caption, "text", MessageBoxButtons::Ok); });
    std::string line;
    HangGuard guard(std::chrono::seconds(10));
    while (line.empty() && guard.Waiting()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!client.FindWindow(caption)) continue;
        for (const pid_t child : children()) {
            if (std::find(before.begin(), before.end(), child) != before.end()) continue;
            line = ignoredBy(child);
            kill(child, SIGKILL);
        }
    }
    shower.join();
    return line;
}

// The game ignores SIGPIPE and SIGXFSZ from its entry on; the programs it
// starts get both back, so that a pipeline that they or their helpers run
// ends when its reader goes, as it would started from a terminal: xdg-open
// opening a file, and the process SDL shows its box from. Each once
// inherited an ignored SIGPIPE, and the box's process an ignored SIGXFSZ.
TEST(Platform, TheProgramsTheGameStartsGetTheSignalsItIgnoresBack) {
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    DisplayClient client(display.Name());
    ASSERT_TRUE(client.Connected());
    TempFolder folder;
    const std::string opener =
        folder.Write("bin/xdg-open",
                     "#!/bin/sh\ngrep '^SigIgn:' /proc/self/status > \"$1.part\" && mv \"$1.part\" \"$1\"\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    const struct {
        const char* name;
        std::string (*ignoredByTheProgram)(const TempFolder&, DisplayClient&);
    } cases[] = {{"xdg-open", ignoredByTheOpener}, {"the box's process", ignoredByTheBoxProcess}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool started = false;
        std::string line;
        {
            const ScopedVariables onTheDisplay(DisplayVariables(display.Name(), DisplayRenderer::Software));
            const ScopedEnvironment onPath("PATH", folder.Path() + "bin:/usr/bin:/bin");
            // As the game's entry leaves them.
            const sighandler_t pipe = std::signal(SIGPIPE, SIG_IGN);
            const sighandler_t fileSize = std::signal(SIGXFSZ, SIG_IGN);
            platform::Headless_Force(false);
            started = Sys_Init() == 0;
            if (started) line = c.ignoredByTheProgram(folder, client);
            Sys_End();
            std::signal(SIGPIPE, pipe);
            std::signal(SIGXFSZ, fileSize);
        }
        // A start that goes headless lets go of the display before its server ends.
        HeadlessPlatform release;
        ASSERT_TRUE(started);
        ASSERT_NE(line.find(':'), std::string::npos) << "the program did not run";
        const unsigned long long ignored = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
        EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << line;
        EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << line;
    }
}

}  // namespace
