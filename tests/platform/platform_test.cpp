/*
 * Exercises the headless platform: start and stop, closing the window by call or by SIGTERM, the
 * virtual clock, scripted keys and mouse, calls made before a start, the handle table, file lookup
 * in any letter case, wildcard search and message boxes. A HeadlessPlatform object starts the
 * platform and its end stops it, so Sys_IsRunning is false outside one. Win_ProcessMessage returns
 * 0 while the window is open and -1 from its close on.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <memory>

#include "platform/files/fil.h"
#include "platform/handles/handles.h"
#include "platform/headless/headless.h"
#include "platform/input/inp.h"
#include "platform/system/sys.h"
#include "platform/window/message_box.h"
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
        // Once closed, every pump returns -1, not only the first.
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
    // SIGTERM leaves the same closed state as Headless_CloseWindow.
    std::raise(SIGTERM);
    EXPECT_EQ(Win_ProcessMessage(), -1);
}

TEST(Platform, VirtualClockMovesWithWaitsAndTests) {
    HeadlessPlatform platform;
    int64_t t0 = Sys_GetMicroseconds();
    int32_t m0 = Sys_GetMilliseconds();
    // The clock is virtual: Sys_Wait(16) moves it by 16000 to 16999 µs. Headless_AdvanceClock then
    // adds 1,000,000 µs, so milliseconds grow by at least 16 + 1000 = 1016.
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

TEST(Platform, ScriptedKeysAndMouse) {
    HeadlessPlatform platform;
    uint8_t keys[256];
    platform::Headless_SetKey(28, true);   // Enter
    platform::Headless_SetKey(200, true);  // Up
    ASSERT_EQ(Inp_GetAllKeys(keys), 0);
    EXPECT_EQ(keys[28], 1);
    EXPECT_EQ(keys[200], 1);
    EXPECT_EQ(keys[148], 0);
    platform::Headless_SetKey(28, false);
    Inp_GetAllKeys(keys);
    EXPECT_EQ(keys[28], 0);

    platform::Headless_SetMousePos(12, 34);
    platform::Headless_SetMouseButtons(1 | 4);
    platform::Headless_AddMouseWheel(2);
    int x = 0, y = 0;
    Inp_GetMousePos(&x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    // Mouse buttons are a bit mask, so 1 | 4 reads back as 5.
    EXPECT_EQ(Inp_GetMouseButtons(), 5);
    EXPECT_EQ(Inp_GetMouseWheel(), 2);
    EXPECT_EQ(Inp_GetMouseWheel(), 0);
}

// Before a start, Sys_DeleteHandle, Handles_Add and Sys_End return -1, and Fil_OpenRead returns
// handle 0. Inp_GetAllKeys fails but still zeroes the buffer, as keys[5] shows.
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

// Handles are positive and distinct, and Handles_Get checks the kind as well. Deleting releases
// the table's shared_ptr, so the Probe destructor raises the counter to 1.
// Handles_DeleteAll(Sound) later destroys b and raises it to 2.
TEST(Platform, HandleTable) {
    HeadlessPlatform platform;
    int deleted = 0;
    struct Probe {
        int* counter;
        ~Probe() { ++*counter; }
    };
    KitHandle a = platform::Handles_Add(HandleKind::Image, std::shared_ptr<Probe>(new Probe{&deleted}));
    KitHandle b = platform::Handles_Add(HandleKind::Sound, std::shared_ptr<Probe>(new Probe{&deleted}));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(platform::Handles_Count(HandleKind::Image), 1);
    EXPECT_NE(platform::Handles_Get<Probe>(a, HandleKind::Image), nullptr);
    EXPECT_EQ(platform::Handles_Get<Probe>(a, HandleKind::Sound), nullptr);  // wrong kind
    EXPECT_EQ(Sys_DeleteHandle(a), 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(Sys_DeleteHandle(a), -1);
    // A reused slot does not answer to the old handle.
    KitHandle c = platform::Handles_Add(HandleKind::Image, std::make_shared<int>(3));
    EXPECT_NE(c, a);
    EXPECT_EQ(platform::Handles_Get<int>(a, HandleKind::Image), nullptr);
    for (KitHandle bad : {0, -1, -100})
        EXPECT_EQ(Sys_DeleteHandle(bad), -1);
    platform::Handles_DeleteAll(HandleKind::Sound);
    EXPECT_EQ(deleted, 2);
}

// Each spelling finds the one file, whatever its letter case and with backslashes too. Fil_Read
// asked for 100 bytes returns the 8 the file holds.
TEST(Platform, PlainFilesFoundWhateverTheirLetterCase) {
    TempFolder game;
    game.Write("Data/BasicData/Game.dat", "GAMEDATA");
    HeadlessPlatform platform;
    for (std::string path :
         {"Data/BasicData/Game.dat", "data\\basicdata\\GAME.DAT", "DATA/BasicData/game.dat"}) {
        std::string full = game.Path() + path;
        EXPECT_EQ(Fil_GetSizeByPath(full.c_str()), 8) << path;
        KitHandle f = Fil_OpenRead(full.c_str());
        ASSERT_GT(f, 0) << path;
        char buffer[16] = {};
        EXPECT_EQ(Fil_Read(buffer, 100, f), 8);
        EXPECT_STREQ(buffer, "GAMEDATA");
        EXPECT_EQ(Sys_DeleteHandle(f), 0);
    }
    EXPECT_EQ(Fil_GetSizeByPath((game.Path() + "Data/missing.dat").c_str()), -1);
    EXPECT_EQ(Fil_OpenRead((game.Path() + "Data/missing.dat").c_str()), 0);
    EXPECT_EQ(Fil_OpenRead((game.Path() + "Data").c_str()), 0);  // a folder is no file
}

// Files open, read and close with no platform running, and the name still matches in any case.
TEST(Platform, FilesAreReadBeforeThePlatformStarts) {
    TempFolder game;
    game.Write("Game.ini", "abc");
    ASSERT_FALSE(Sys_IsRunning());
    KitHandle f = Fil_OpenRead((game / "game.INI").c_str());
    ASSERT_GT(f, 0);
    char buffer[4] = {};
    EXPECT_EQ(Fil_Read(buffer, 3, f), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(Sys_DeleteHandle(f), 0);
}

TEST(Platform, FindWithWildcards) {
    TempFolder game;
    game.Write("fonts/a.TTF", "1");
    game.Write("fonts/b.ttf", "22");
    game.Write("fonts/c.otf", "333");
    HeadlessPlatform platform;
    FileFindEntry entry;
    // Folder and pattern match in any letter case. FindNext returns 0 for each further match, in
    // the order a.TTF, b.ttf, and FindFirst gives -1 when nothing matches.
    FileFindHandle find = Fil_FindFirst((game.Path() + "FONTS\\*.ttf").c_str(), &entry);
    ASSERT_NE(find, -1);
    std::vector<std::string> names{entry.name};
    while (Fil_FindNext(find, &entry) == 0)
        names.push_back(entry.name);
    EXPECT_EQ(Fil_FindClose(find), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"a.TTF", "b.ttf"}));
    EXPECT_EQ(Fil_FindFirst((game.Path() + "fonts/*.png").c_str(), &entry), -1);

    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "noext", true}, {"*.ttf", "A.TTF", true}, {"a?c", "abc", true},
        {"a?c", "ac", false},   {"*b*", "abc", true},     {"*.ttf", "a.ttf.bak", false},
    };
    // The whole name must match: "?" takes exactly one character, case is ignored, and "*.*" also
    // matches a name with no dot.
    for (const Case& c : cases)
        EXPECT_EQ(Fil_WildcardMatchName(c.pattern, c.name), c.match) << c.pattern;
}

TEST(Platform, MessageBoxesGoToStderrAndAnswerOk) {
    HeadlessPlatform platform;
    // The box answers Ok even when Cancel is offered and records its caption and text.
    EXPECT_EQ(ShowMessageBox("本文", "エラー", MessageBoxButtons::OkCancel), MessageBoxResult::Ok);
    ASSERT_EQ(platform::Headless_MessageBoxes().size(), 1u);
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].caption, "エラー");
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].text, "本文");
}

}  // namespace
