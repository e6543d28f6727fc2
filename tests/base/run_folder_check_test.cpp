// Every test program compares the folder it ran in (the build folder) at the
// end of its run with the folder at its start (tests/support/fresh_globals.cpp).
// A file may appear there while the tests run without any test writing it, as
// when a build writes into build/ while a test program runs by hand: the
// report says that the folder changed during the run, not that a test left it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/hang_guard.h"
#include "support/temp_folder.h"

namespace {

constexpr char kHelper[] = "ENGINE_RUN_FOLDER_CHECK_HELPER";

// The program runs this test alone in a folder of its own, as the helper:
// it waits for the file that another program writes into that folder.
void waitForTheLateFile() {
    HangGuard guard(std::chrono::seconds(60));
    while (!std::ifstream("late.txt") && guard.Waiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

TEST(RunFolderCheck, SaysThatTheFolderChangedDuringTheRun) {
    if (std::getenv(kHelper)) {
        waitForTheLateFile();
        return;
    }
    TempFolder folder;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=RunFolderCheck.SaysThatTheFolderChangedDuringTheRun";
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        if (chdir(folder.Path().c_str()) != 0) _exit(127);
        setenv(kHelper, "1", 1);
        execl(self.c_str(), self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    ASSERT_GT(child, 0);
    // Once its test runs, the program has looked at its folder: a file
    // written there now is written during the run, by no test.
    std::string said;
    bool written = false;
    for (HangGuard guard(std::chrono::seconds(60)); guard.Waiting();) {
        pollfd wait{out[0], POLLIN, 0};
        const int ready = poll(&wait, 1, 100);
        if (ready == 0) continue;
        if (ready < 0) break;
        char chunk[4096];
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got <= 0) break;
        said.append(chunk, static_cast<size_t>(got));
        if (!written && said.find("[ RUN      ]") != std::string::npos) {
            folder.Write("late.txt", "a build's file");
            written = true;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(written) << said;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << said;
    EXPECT_NE(said.find("the folder the tests ran in changed during the run: late.txt appeared"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("a test left"), std::string::npos) << said;
}
