// The demo game plays through its tour headless, with scripted input: the
// choice, the text picture, the save, the refused load of the damaged slot,
// the load of the good one and the courier's download; nothing but the
// damaged slot reports an error.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/error_report.h"
#include "data/common_event.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "platform/headless/headless.h"
#include "screen/pictures/picture_list.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/demo_game_writer.h"
#include "support/game_harness.h"
#include "support/hang_guard.h"
#include "support/loopback_http_server.h"
#include "support/scan_codes.h"
#include "support/scoped_locale.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"
#include "variables/game_variables.h"

namespace {

constexpr int kTourFrames = 900;
constexpr char kLetter[] = "The letter came over the loopback.";

int32_t variable(int32_t n) {
    return Variables.GetVariable(2000000 + n);
}

// The player's tile; positions are kept in half tiles, and between two
// tiles the player stands on neither.
DemoTile playerTile() {
    if (CurrentPlayer.x % 2 != 0 || CurrentPlayer.y % 2 != 0) return {-1, -1};
    return {CurrentPlayer.x / 2, CurrentPlayer.y / 2};
}

bool operator==(DemoTile a, DemoTile b) {
    return a.x == b.x && a.y == b.y;
}

// The tour, played by keys through the harness; every step is bounded in
// frames, and a download is waited for in real time.
struct Tour {
    TempFolder folder;
    GameHarness harness;
    int frames = 0;
    explicit Tour(const std::string& address) : harness(folder.Path()) {
        WriteDemoGame(folder.Path(), address);
    }
    void run(int count) { frames += harness.RunFrames(count); }
    void tap(int key) {
        harness.PressKey(key);
        run(1);
        harness.ReleaseKey(key);
        run(1);
    }
    // Straight lines, across first; false when the way was blocked.
    bool walkTo(DemoTile target) {
        int held = 0;
        for (int frame = 0; frame < 240 && !(playerTile() == target && !CurrentPlayer.moving); ++frame) {
            const int32_t x = CurrentPlayer.x, y = CurrentPlayer.y;
            const int key = x < target.x * 2   ? kRight
                            : x > target.x * 2 ? kLeft
                            : y < target.y * 2 ? kDown
                            : y > target.y * 2 ? kUp
                                               : 0;
            if (key != held) {
                if (held != 0) harness.ReleaseKey(held);
                if (key != 0) harness.PressKey(key);
                held = key;
            }
            run(1);
        }
        if (held != 0) harness.ReleaseKey(held);
        return playerTile() == target;
    }
    // Turns to a neighbour that blocks the way, and speaks to the one faced.
    void turn(int key) {
        tap(key);
        run(4);
    }
    void speak() {
        tap(kEnter);
        run(4);
    }
    void talk(int key) {
        turn(key);
        speak();
    }
    std::string errorLog() const {
        return folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : std::string();
    }
    bool messageShown() const {
        return !Game_RuntimeState.PendingMessageText.empty() || !Game_RuntimeState.PendingChoiceText.empty();
    }
    // Enter until the message shown is gone: the next one (as the courier's
    // answer may come at once) is left to wait.
    bool answerOne() {
        const std::string shown = Game_RuntimeState.PendingMessageText;
        for (int i = 0; i < 20 && messageShown() && Game_RuntimeState.PendingMessageText == shown; ++i) {
            tap(kEnter);
            run(6);
        }
        return !messageShown() || Game_RuntimeState.PendingMessageText != shown;
    }
    // Enter until the message (and a choice with it) is gone.
    bool answer() {
        for (int i = 0; i < 20 && messageShown(); ++i) {
            tap(kEnter);
            run(6);
        }
        return !messageShown();
    }
    // Starts the tour, walks from the start to the courier (the way below
    // the bell), asks him for the letter and waits for his answer.
    bool askCourier() {
        if (!harness.Start()) return false;
        run(30);
        if (!walkTo({kDemoStart.x, kDemoStart.y + 1}) || !walkTo({kDemoCourier.x, kDemoCourier.y - 1}))
            return false;
        talk(kDown);
        return answerOne() && awaitMessage();
    }
    // Runs until a message shows, in real time as well for the download (on
    // a busy machine, opening the network library alone may take seconds).
    bool awaitMessage() {
        HangGuard guard(std::chrono::seconds(20));
        const int last = frames + 3000;
        while (!messageShown() && frames < last && guard.Waiting()) {
            run(1);
            if (!messageShown()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return messageShown();
    }
};

// What a refused load must leave alone (the pictures and the screen go on
// changing by themselves).
struct LiveState {
    DemoTile player;
    int16_t direction;
    std::vector<int32_t> variables;
    size_t events;
    int32_t mapId;
    int32_t bgm;
};

LiveState liveState() {
    LiveState s{playerTile(),     CurrentPlayer.direction,      {}, CurrentMap.Events.size(),
                CurrentMap.MapId, GlobalSoundManager.Bgm.Handle};
    for (int32_t n = 0; n < 10; ++n)
        s.variables.push_back(n == kDemoRefusals ? 0 : variable(n));
    return s;
}

// Pixels of the shown frame in the rectangle (clipped to the frame) of exactly this colour.
int pixelsOfColour(int left, int top, int width, int height, uint32_t colour) {
    int w = 0, h = 0;
    const std::vector<uint32_t>& frame = platform::Headless_PresentedFrame(&w, &h);
    int count = 0;
    for (int y = std::max(0, top); y < std::min(h, top + height); ++y)
        for (int x = std::max(0, left); x < std::min(w, left + width); ++x)
            if ((frame[static_cast<size_t>(y) * w + x] | 0xFF000000u) == colour) ++count;
    return count;
}

uint32_t shownPixel(int x, int y) {
    int w = 0, h = 0;
    const std::vector<uint32_t>& frame = platform::Headless_PresentedFrame(&w, &h);
    return x < w && y < h ? frame[static_cast<size_t>(y) * w + x] : 0;
}

bool holdsDownload(const std::vector<EventCommand>& lines) {
    for (const EventCommand& line : lines)
        if (!line.ints.empty() && line.ints[0] == 260) return true;
    return false;
}

}  // namespace

TEST(DemoGame, PlaysTheWholeTourWithoutAnErrorReport) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Route("/letter.txt", {200, kLetter});
    Tour tour(server.Url("/letter.txt"));
    ASSERT_TRUE(tour.harness.Start());
    tour.run(30);
    ASSERT_TRUE(playerTile() == kDemoStart);

    // The greeter's choice: the first answer shows the text picture.
    ASSERT_TRUE(tour.walkTo({kDemoGreeter.x, kDemoGreeter.y + 1}));
    tour.talk(kUp);
    ASSERT_TRUE(tour.messageShown());
    ASSERT_TRUE(tour.answer());
    EXPECT_EQ(variable(kDemoAnswer), 1);
    const Game_Picture* text = FindPicture(kDemoTextPicture);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->textFlag, 0);
    EXPECT_NE(text->text.SourceText.find("Text from the script"), std::string::npos);
    const double shownX = text->xTarget;

    // The bell, walked against.
    ASSERT_TRUE(tour.walkTo({kDemoBell.x - 1, kDemoBell.y - 1}));
    ASSERT_TRUE(tour.walkTo({kDemoBell.x - 1, kDemoBell.y}));
    tour.tap(kRight);
    tour.run(20);
    EXPECT_GE(variable(1), 1);
    // By now the text picture has drifted off, fading.
    text = FindPicture(kDemoTextPicture);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->xTarget, shownX);
    EXPECT_EQ(text->opacityTarget, 0);

    // The scribe saves to slot 1.
    const DemoTile corner{kDemoScribe.x, kDemoScribe.y + 1};
    ASSERT_TRUE(tour.walkTo({kDemoBell.x - 1, corner.y - 1}));
    ASSERT_TRUE(tour.walkTo({corner.x - 1, corner.y - 1}));
    ASSERT_TRUE(tour.walkTo({corner.x - 1, corner.y}));
    ASSERT_TRUE(tour.walkTo(corner));
    tour.talk(kUp);
    ASSERT_TRUE(tour.answer());
    EXPECT_TRUE(tour.folder.Exists("Save/SaveData01.sav"));
    EXPECT_EQ(variable(kDemoSaves), 1);
    EXPECT_EQ(variable(kDemoAfterSave), 1);

    // The cracked tablet's slot is refused, set aside and reported; the game
    // stays as it was.
    tour.turn(kRight);
    const LiveState before = liveState();
    const std::string goodSave = tour.folder.Read("Save/SaveData01.sav");
    tour.speak();
    ASSERT_TRUE(tour.answer());
    EXPECT_EQ(variable(kDemoRefusals), 1);
    const LiveState after = liveState();
    EXPECT_TRUE(after.player == before.player);
    EXPECT_EQ(after.direction, before.direction);
    EXPECT_EQ(after.variables, before.variables);
    EXPECT_EQ(after.events, before.events);
    EXPECT_EQ(after.mapId, before.mapId);
    EXPECT_EQ(after.bgm, before.bgm);
    EXPECT_TRUE(tour.folder.Exists("Save/SaveData02.sav.broken"));
    EXPECT_FALSE(tour.folder.Exists("Save/SaveData02.sav"));
    EXPECT_EQ(tour.folder.Read("Save/SaveData01.sav"), goodSave);
    EXPECT_EQ(LastErrorText,
              std::string(LocalizedText("セーブデータが破損しています、.brokenファイルに置き換えました")) +
                  "\nSave/SaveData02.sav.broken\n");
    // The one report the tour makes; nothing may follow it.
    LastErrorText.clear();
    const std::string errorLog = tour.errorLog();
    EXPECT_NE(errorLog.find("Save/SaveData02.sav.broken"), std::string::npos);

    // The reader loads the scribe's save: what came after it is undone.
    tour.talk(kDown);
    ASSERT_TRUE(tour.answer());
    tour.run(10);
    EXPECT_EQ(variable(kDemoLoadTries), 0);
    EXPECT_EQ(variable(kDemoAfterSave), 0);
    EXPECT_EQ(variable(kDemoRefusals), 0);
    EXPECT_EQ(variable(kDemoSaves), 1);
    EXPECT_EQ(variable(kDemoAnswer), 1);
    EXPECT_EQ(SystemState.LastSlot, kDemoSaveSlot);
    EXPECT_TRUE(playerTile() == corner);

    // The courier downloads the letter from the local address and reads it out.
    ASSERT_TRUE(tour.walkTo({kDemoCourier.x + 1, corner.y}));
    ASSERT_TRUE(tour.walkTo({kDemoCourier.x, corner.y}));
    ASSERT_TRUE(tour.walkTo({kDemoCourier.x, kDemoCourier.y - 1}));
    tour.talk(kDown);
    ASSERT_TRUE(tour.answerOne());
    ASSERT_TRUE(tour.awaitMessage());
    EXPECT_EQ(tour.folder.Read("Download/letter.txt"), kLetter);
    EXPECT_EQ(Variables.GetVariableString(3000003), std::string(kLetter) + "\n");
    EXPECT_EQ(variable(kDemoLetters), 1);
    ASSERT_TRUE(tour.answer());

    // The rest of the tour's frames: the pictures and screen effects play on.
    ASSERT_LE(tour.frames, kTourFrames);
    tour.run(kTourFrames - tour.frames);
    EXPECT_EQ(tour.frames, kTourFrames);
    EXPECT_NE(GlobalSoundManager.Bgm.Handle, 0);
    EXPECT_FALSE(tour.harness.Exited());
    EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
    EXPECT_EQ(LastErrorText, "");
    EXPECT_EQ(tour.errorLog(), errorLog);
}

// The demo written again over an earlier run keeps no letter of it; where
// no letter comes, the courier says why, as far as the game can see it: a
// server that has none there, one that refuses, a letter broken off on its
// way, and nothing answering at all are four different answers.
TEST(DemoGame, TheCourierSaysWhyNoLetterCame) {
    // A port held but never listened on: a connection there is refused, and
    // no other program can take the port meanwhile.
    struct HeldPort {
        int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ~HeldPort() {
            if (socket >= 0) close(socket);
        }
    } held;
    ASSERT_GE(held.socket, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(held.socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(held.socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string silent = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/letter.txt";
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Listening());
    LoopbackResponse refused{403, "Forbidden"};
    server.Route("/refused/letter.txt", refused);
    LoopbackResponse broken{200, "The letter began"};
    broken.contentLength = "1000";
    server.Route("/broken/letter.txt", broken);
    const struct {
        const char* name;
        std::string address;
        const char* says;
    } cases[] = {
        {"nothing answers", silent, "nothing answered at that address"},
        // The server's table has no such path: it answers 404.
        {"not found", server.Url("/letter.txt"),
         "the server has no letter at that address\n(HTTP 404, not found)"},
        {"refused", server.Url("/refused/letter.txt"), "refused it\n(HTTP status 403)"},
        {"broken off", server.Url("/broken/letter.txt"), "the letter\nbroke off on its way"},
    };
    const char* answers[] = {"nothing answered", "404", "refused", "broke off", "The letter says"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tour tour(c.address);
        tour.folder.Write("Download/letter.txt", "A letter of an earlier run.");
        WriteDemoGame(tour.folder.Path(), c.address);
        EXPECT_FALSE(tour.folder.Exists("Download/letter.txt"));
        ASSERT_TRUE(tour.askCourier());
        const std::string& shown = Game_RuntimeState.PendingMessageText;
        EXPECT_NE(shown.find("No letter came"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
        int told = 0;
        for (const char* answer : answers)
            told += shown.find(answer) != std::string::npos;
        EXPECT_EQ(told, 1) << shown;
        EXPECT_EQ(variable(kDemoLetters), 0);
        EXPECT_FALSE(tour.folder.Exists("Download/letter.txt"));
        EXPECT_EQ(LastErrorText, "");
    }
}

// A letter of long lines, written elsewhere with CR LF, shows in rows that
// fit the window, cut between words where it has them and between characters
// where it has none, and says where it was cut short.
TEST(DemoGame, TheCourierFitsTheLetterToTheWindow) {
    // Wide characters take two columns and three bytes each: one row full, the next not.
    std::string wide;
    for (int i = 0; i < kDemoLetterColumns / 2 + 7; ++i)
        wide += i % 2 ? "手" : "紙";
    const size_t kWideRow = kDemoLetterColumns / 2 * 3;
    const std::string latin(kDemoLetterColumns + 10, 'a');
    const std::string letter = wide + "\r\n" + latin + "\r\nshort\r\n\r\nmore\r\nand more\r\n";
    struct Case {
        const char* name;
        std::string letter;
        std::vector<std::string> rows;  // as shown
    } cases[] = {
        {"a long letter",
         letter,
         {wide.substr(0, kWideRow), wide.substr(kWideRow), latin.substr(0, kDemoLetterColumns),
          latin.substr(kDemoLetterColumns), "……"}},
        {"a short one", "one\ntwo", {"one", "two", ""}},
        {"an empty line", "one\r\n\r\ntwo", {"one", "", "two", ""}},
        // Cut between words, the space between two rows shown in neither.
        {"words",
         "The courier walked along the river to the old mill and back again before the sun went down.",
         {"The courier walked along the river to the", "old mill and back again before the sun went", "down.",
          ""}},
        // Letters of two bytes are as wide as Japanese ones, but words hold them.
        {"accented words",
         "Les élèves lisent à la petite bibliothèque municipale tous les après-midi.",
         {"Les élèves lisent à la petite", "bibliothèque municipale tous les", "après-midi.", ""}},
        // Japanese text is cut between any two characters, but a word in it stays whole.
        {"a word in Japanese",
         "日本語の文章を二十文字ちょうどで書いてからEngineという言葉が入ります。",
         {"日本語の文章を二十文字ちょうどで書いてから", "Engineという言葉が入ります。", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        ASSERT_TRUE(server.Listening());
        server.Route("/letter.txt", {200, c.letter});
        Tour tour(server.Url("/letter.txt"));
        ASSERT_TRUE(tour.askCourier());
        std::vector<std::string> rows;
        const std::string shown = Variables.GetVariableString(3000003);
        for (size_t start = 0;;) {
            const size_t end = shown.find('\n', start);
            rows.push_back(shown.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(variable(kDemoLetters), 1);
        EXPECT_EQ(LastErrorText, "");
    }
}

TEST(DemoGame, WithoutAnAddressHoldsNoDownload) {
    TempFolder folder;
    WriteDemoGame(folder.Path());
    EXPECT_FALSE(folder.Exists("Game.ini"));
    // The start-up reads the data; the scripts are then searched as loaded.
    GameHarness harness(folder.Path());
    ASSERT_TRUE(harness.Start());
    harness.RunFrames(2);
    ASSERT_GE(CurrentMap.Events.size(), 7u);
    for (const Game_Event& event : CurrentMap.Events)
        for (const EventPage& page : event.mapEvent.pages)
            EXPECT_FALSE(holdsDownload(page.commands)) << event.mapEvent.name;
    ASSERT_GT(CommonEventList.size(), 1u);
    for (const CommonEvent& common : CommonEventList)
        EXPECT_FALSE(holdsDownload(common.commands));
}

TEST(DemoGame, DownloadsOnlyFromThisMachine) {
    const struct {
        const char* address;
        bool local;
    } cases[] = {
        {"http://127.0.0.1:8080/letter.txt", true},
        {"https://localhost/files/letter.txt", true},
        {"http://[::1]:99/a.bin", true},
        {"http://127.5.6.7/a", true},
        {"http://example.com/letter.txt", false},
        {"http://127.0.0.1.example.com/a", false},
        {"http://user@127.0.0.1/a", false},
        {"ftp://127.0.0.1/a", false},
        {"http://127.0.0.1/", false},
        {"http://127.0.0.1:8080", false},
        {"http://127.0.0.1/a b", false},
        {"http://127.0.0.1/a?x=1", false},
        {"http://128.0.0.1/a", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLocalDownloadAddress(c.address), c.local) << c.address;
    TempFolder folder;
    EXPECT_THROW(WriteDemoGame(folder.Path(), "http://example.com/letter.txt"), std::invalid_argument);
}

// The bell on the path shows its tile: a graphic tile counts the tiles of the
// base image from 0.
TEST(DemoGame, TheBellIsDrawn) {
    Tour tour("");
    ASSERT_TRUE(tour.harness.Start());
    tour.run(10);
    const int left = kDemoBell.x * 32 - CurrentMap.ScrollX / 4;
    const int top = kDemoBell.y * 32 - CurrentMap.ScrollY / 4;
    EXPECT_GT(pixelsOfColour(left - 16, top - 16, 64, 64, kBellColour), 100);
}

// The tour speaks the player's language, Japanese on a Japanese system and
// English on any other, on windows that read over the meadow. The text
// picture shows Japanese drawing beside Latin in both.
TEST(DemoGame, SpeaksThePlayersLanguageOnWindows) {
    const struct {
        const char* lang;
        const char* greeting;
        const char* choice;
    } cases[] = {
        {"ja_JP.UTF-8", "ようこそ、デモの世界へ！", "文字のピクチャーで"},
        {"en_US.UTF-8", "Welcome to the demo!", "With a text picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        ScopedLocale locale(c.lang);
        Tour tour("");
        ASSERT_TRUE(tour.harness.Start());
        tour.run(30);
        ASSERT_TRUE(tour.walkTo({kDemoGreeter.x, kDemoGreeter.y + 1}));
        tour.talk(kUp);
        tour.run(10);
        EXPECT_NE(Game_RuntimeState.PendingMessageText.find(c.greeting), std::string::npos);
        EXPECT_NE(Game_RuntimeState.PendingChoiceText.find(c.choice), std::string::npos);
        // Dark behind the message's first line, left of its text.
        const uint32_t behindMessage = shownPixel(10, 330);
        EXPECT_LT((behindMessage >> 8) & 0xFF, 80u) << std::hex << behindMessage;
        ASSERT_TRUE(tour.answer());
        ASSERT_EQ(variable(kDemoAnswer), 1);
        tour.run(30);
        const Game_Picture* text = FindPicture(kDemoTextPicture);
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text->text.SourceText.find("スクリプトから来た文字のピクチャー"), std::string::npos);
        EXPECT_NE(text->text.SourceText.find("Text from the script"), std::string::npos);
        // Dark in the window's margin left of the text, where the meadow showed before.
        const uint32_t behindText =
            shownPixel(static_cast<int>(text->screenLeft) - 6, static_cast<int>(text->screenTop) + 20);
        EXPECT_LT((behindText >> 8) & 0xFF, 80u) << std::hex << behindText;
    }
}
