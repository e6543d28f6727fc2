// The platform's start and end: a headless start and a second one, the
// termination signals, the virtual clock, the calls that come before the
// start, and the reading of the engine's own files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "platform/files/fil.h"
#include "platform/handles/handles.h"
#include "platform/headless/headless.h"
#include "platform/input/inp.h"
#include "platform/system/sys.h"
#include "platform/system/system_services.h"
#include "platform/window/win.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"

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

}  // namespace
