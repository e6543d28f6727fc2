// The built Game, headless and under an address-space limit, on small games
// whose sounds, pictures and downloads are larger than memory can hold. The
// sounds and pictures once ended the process with an allocation failure, and
// a download into a string held the whole response; now a load fails the way
// its command's loads fail, a download stops at what a string holds, and the
// game goes on to its end. Most tests lower the ceilings they check
// (ENGINE_LOWER_CEILINGS, base/lowered_ceilings.h), so that their games need
// megabytes where the real ceilings take gigabytes of a machine the tests
// share; the pictures' test keeps the real values.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/font_writer.h"
#include "support/game_process_fixture.h"
#include "support/hang_guard.h"
#include "support/image_writer.h"
#include "support/loopback_http_server.h"
#include "support/picture_command_writer.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"
#include "support/theora_writer.h"

namespace {

// A game that decodes dozens of images of 8192 x 8192 pixels, the longest
// here, runs for some seconds on an idle machine.
constexpr auto kLimit = std::chrono::seconds(120);
constexpr uint64_t kGiB = uint64_t{1} << 30;

// The sanitizer reserves far more address space than it uses: there the
// games run without a limit (and the fixed engine takes little memory).
uint64_t addressSpace(uint64_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    (void)bytes;
    return 0;
#else
    return bytes;
#endif
}

// The header of a mono 8-bit WAV at 1000 Hz whose samples fill the file.
std::vector<uint8_t> wavHead(uint32_t dataBytes) {
    std::vector<uint8_t> head;
    const auto text = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            head.push_back(static_cast<uint8_t>(t[i]));
    };
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            head.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto u16 = [&](uint32_t v) {
        head.push_back(static_cast<uint8_t>(v));
        head.push_back(static_cast<uint8_t>(v >> 8));
    };
    text("RIFF");
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);     // PCM
    u16(1);     // mono
    u32(1000);  // samples per second
    u32(1000);  // bytes per second
    u16(1);     // block
    u16(8);     // bits
    text("data");
    u32(dataBytes);
    return head;
}

// The sound command: play a file by name, or an author's sound by number.
EventCommand playByName(int32_t kind, const std::string& name) {
    return Line(140, {kind << 4 | 2 << 24, 0, 0, 0, 0, 0, 0}, {name});
}
EventCommand playNumber(int32_t kind, int32_t number) {
    return Line(140, {kind << 4 | number << 8, 0, 0, 0, 0, 0, 0});
}
// An effect by number under an id (a variable call ID or a number): any id but
// 0 plays on a copy of its own.
EventCommand playEffectUnderId(int32_t number, int32_t id) {
    return Line(140, {2 << 4 | number << 8, 0, 0, 0, 0, 0, id});
}

// The most memory the game has held (the kernel's "VmHWM:"), or the most
// address space it has taken ("VmPeak:"), read until it ends; its exit code in
// *exitCode (-2 after a signal, -1 when it had to be killed). Until the child
// has become the game it is a copy of the test (the server's responses and
// all), which does not count.
int64_t peakBytes(pid_t pid, int* exitCode, const std::string& field = "VmHWM:") {
    int64_t peak = 0;
    HangGuard guard(kLimit);
    while (guard.Waiting()) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        bool game = false;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0) game = line.find("Game") != std::string::npos;
            if (game && line.rfind(field, 0) == 0)
                peak = std::max<int64_t>(peak, std::stoll(line.substr(field.size())) * 1024);
        }
        int code = 0;
        if (::waitpid(pid, &code, WNOHANG) == pid) {
            *exitCode = WIFEXITED(code) ? WEXITSTATUS(code) : -2;
            return peak;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    *exitCode = WaitForExit(pid, std::chrono::seconds(0));
    return peak;
}

// Lines that fill string variables 1 to count with 2^doublings bytes each:
// "a" doubled that many times, then copied.
std::vector<EventCommand> doubledStrings(int32_t count, int32_t doublings) {
    std::vector<EventCommand> lines = {StringOp(StrVar(1), 0, "a"), CountedLoop(doublings),
                                       Line(122, {StrVar(1), 1 | (1 << 8), StrVar(1)}), LoopEnd()};
    for (int32_t k = 2; k <= count; ++k)
        lines.push_back(Line(122, {StrVar(k), 1, StrVar(1)}));
    return lines;
}

std::vector<EventCommand> withLines(std::vector<EventCommand> lines, const std::vector<EventCommand>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

constexpr int64_t kMiB = int64_t{1} << 20;

// The environment of a run whose ceilings are lowered by the entries given
// ("kMaxHeldImageBytes=32MiB"), so that a game of megabytes reaches them.
std::vector<std::string> lowered(const std::string& entries) {
    return {"ENGINE_LOWER_CEILINGS=" + entries};
}

// A run that took the setting whole says nothing of it.
void expectTheSettingTaken(const TempFolder& folder) {
    EXPECT_EQ(folder.Read("stderr.txt").find("ENGINE_LOWER_CEILINGS"), std::string::npos)
        << folder.Read("stderr.txt");
}

// Runs the game under the address-space limit (which bounds what an engine
// that goes wrong could take from the machine), in the environment given,
// expects it to end as written, and gives the most memory it held.
int64_t peakOfGame(const TempFolder& folder, const std::string& executable, uint64_t limit,
                   const std::vector<std::string>& environment = {}) {
    const pid_t pid = StartGame(folder, executable, {}, limit, {}, environment);
    EXPECT_GT(pid, 0);
    int exitCode = -3;
    const int64_t peak = pid > 0 ? peakBytes(pid, &exitCode) : 0;
    EXPECT_EQ(exitCode, 0) << folder.Read("stderr.txt");
    expectTheSettingTaken(folder);
    std::printf("peak resident memory: %lld MiB\n", static_cast<long long>(peak / kMiB));
    return peak;
}

// A game that runs its first lines, waits some frames, writes "on" to
// went-on.txt and ends.
void writeGameThatGoesOn(const TempFolder& folder, SmallGameOptions game = {},
                         std::vector<EventCommand> lines = {}, int waitFrames = 2) {
    lines.push_back(Wait(waitFrames));
    lines.push_back(StringOp(StrVar(1), 0, "on"));
    lines.push_back(StringOp(StrVar(1), 6, "went-on.txt"));
    lines.push_back(EndGame());
    game.commonEvents = {AutoRunCommonEvent(lines)};
    WriteSmallGame(folder.Path(), game);
}

class MemoryCeilingsProcess : public GameProcessTest {
  protected:
    struct Run {
        const char* what;
        int side;  // of the images, in pixels
        // The limit of the address space, or where roomPastItsOwn is given,
        // what the game takes without the images and that much more.
        uint64_t addressSpace;
        std::vector<std::string> environment;
        uint64_t roomPastItsOwn = 0;
    };
    // A game that uses count different square images (a few hundred
    // kilobytes each on disk at most), each through the line made for it,
    // one after another, run as each run says: it ends as written, and its
    // error log holds each of the texts.
    void ExpectLargeImagesToFail(int count, const char* nameFormat,
                                 EventCommand (*use)(int index, const std::string& name),
                                 std::initializer_list<Run> runs, std::initializer_list<std::string> texts) {
        for (const Run& run : runs) {
            SCOPED_TRACE(run.what);
            const std::vector<uint8_t> png = MakeSolidPng(run.side, run.side, 0xFF3060A0);
            TempFolder folder;
            SmallGameOptions game;
            std::vector<EventCommand> lines;
            for (int i = 0; i < count; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, nameFormat, i);
                game.extraFiles.push_back({name, png});
                lines.push_back(use(i, name));
            }
            lines.push_back(Wait(2));
            lines.push_back(EndGame());
            game.commonEvents = {AutoRunCommonEvent(lines)};
            WriteSmallGame(folder.Path(), game);
            uint64_t addressSpace = run.addressSpace;
            if (run.roomPastItsOwn > 0) {
                TempFolder plain;
                SmallGameOptions bare;
                bare.commonEvents = {AutoRunCommonEvent({Wait(2), EndGame()})};
                WriteSmallGame(plain.Path(), bare);
                const pid_t pid = StartGame(plain, executable, {}, 0, {}, run.environment);
                ASSERT_GT(pid, 0);
                int exitCode = -3;
                addressSpace =
                    static_cast<uint64_t>(peakBytes(pid, &exitCode, "VmPeak:")) + run.roomPastItsOwn;
                ASSERT_EQ(exitCode, 0) << plain.Read("stderr.txt");
            }
            const pid_t pid = StartGame(folder, executable, {}, addressSpace, {}, run.environment);
            ASSERT_GT(pid, 0);
            EXPECT_EQ(WaitForExit(pid, kLimit), 0) << folder.Read("stderr.txt");
            expectTheSettingTaken(folder);
            ASSERT_TRUE(folder.Exists("Game_ErrorLog.txt"));
            const std::string log = folder.Read("Game_ErrorLog.txt");
            for (const std::string& text : texts)
                EXPECT_NE(log.find(text), std::string::npos) << text;
        }
    }
};

}  // namespace

// Sound files of 8 GiB (a hole), played by name as an effect, as music and as
// a background sound, and as an author's effect by number; and an effect of
// 20 MiB whose samples at the device rate would take 8 GB.
TEST_F(MemoryCeilingsProcess, SoundsLargerThanMemoryFailOrStreamAndTheGameGoesOn) {
    const int64_t huge = int64_t{8} << 30;
    struct Case {
        const char* what;
        EventCommand play;
    };
    const Case cases[] = {
        {"an effect by name", playByName(2, "Sound/huge.ogg")},
        {"music by name", playByName(0, "Sound/huge.ogg")},
        {"a background sound by name", playByName(1, "Sound/huge.ogg")},
        {"an author's effect", playNumber(2, 0)},
        {"a long effect decoded whole", playByName(2, "Sound/long.wav")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        SmallGameOptions game;
        game.sounds[2] = {{"Sound/huge.ogg"}};
        game.commonEvents = {AutoRunCommonEvent({c.play, Wait(10), EndGame()})};
        WriteSmallGame(folder.Path(), game);
        folder.WriteSparse("Data/Sound/huge.ogg", {'O', 'g', 'g', 'S'}, huge);
        const uint32_t longBytes = 20u << 20;
        folder.WriteSparse("Data/Sound/long.wav", wavHead(longBytes), 44 + longBytes);
        const pid_t pid = StartGame(folder, executable, {}, addressSpace(2 * kGiB));
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, kLimit), 0) << folder.Read("stderr.txt");
    }
}

// Twenty-four different pictures of 8192 x 8192 pixels (256 MiB each held)
// shown one after another: past the budget of images held, or past what the
// address space holds, a picture fails with the load report and the game
// goes on. This test keeps the real ceilings: the budget of images is the
// largest of the totals, most of what a game may hold, and the pictures are
// the largest that one image may be, so it shows that the real values hold
// together within a real address space of 3 GiB, and that memory that ends
// first ends inside a decode of that size.
TEST_F(MemoryCeilingsProcess, PicturesPastTheBudgetOrTheMemoryFailWithTheirReport) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the point is the address space, which the sanitizer's own reservations fill";
#endif
    ExpectLargeImagesToFail(
        24, "Picture/p%02d.png",
        [](int i, const std::string& name) { return ShowImage(i + 1, name, 0, 0).Build(); },
        {{"the budget is reached first", 8192, 3 * kGiB, {}},
         {"the address space ends first", 8192, kGiB + kGiB / 4, {}}},
        {"Suspect insufficient memory"});
}

// Thirty-two different mask images stamped into the screen mask one after
// another: they count in the budget of images held like pictures, and a mask
// past it or past what the address space holds fails with the mask's load
// report while the game goes on. Masks of 2048 x 2048 pixels (4 MiB each
// held, each decoded through 16 MiB) reach a budget lowered to 32 MiB, and
// fill an address space of 64 MiB past what the game takes without them.
TEST_F(MemoryCeilingsProcess, MasksPastTheBudgetOrTheMemoryFailWithTheirReport) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the point is the address space, which the sanitizer's own reservations fill";
#endif
    constexpr int32_t kStampMask = 3 | 5 << 4;
    ExpectLargeImagesToFail(32, "Mask/m%02d.png",
                            [](int, const std::string& name) {
                                return Line(290, {kStampMask, 0, 0, 0, 0, 0, 0}, {name});
                            },
                            {{"the budget is reached first", 2048, kGiB, lowered("kMaxHeldImageBytes=32MiB")},
                             {"the address space ends first", 2048, 0, {}, 64 * kMiB}},
                            {"LoadGraphic ERROR: Cannot find the following files", "Mask/m31.png"});
}

// A response of 32 MiB without an announced length, downloaded into a string
// variable while a string holds 1 MiB at most: the transfer stops where a
// string ends, so the game's memory grows by that and the copies of a growing
// text (and under the sanitizer its quarantine), well below half the
// response, where it once held the whole response.
TEST_F(MemoryCeilingsProcess, ADownloadIntoAStringHoldsNoMoreThanAStringHolds) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Listening());
    server.Route("/long.txt", {200, std::string(size_t{32} << 20, 'a'), ""});
    server.Route("/short.txt", {200, "a", ""});
    const auto peakWith = [&](const std::string& path) {
        TempFolder folder;
        SmallGameOptions game;
        const int32_t textOnlyAndWait = 1 | 2;
        game.commonEvents = {AutoRunCommonEvent(
            {Line(260, {textOnlyAndWait, StrVar(1)}, {server.Url(path), ""}), Wait(30), EndGame()})};
        WriteSmallGame(folder.Path(), game);
        folder.Write("Game.ini", "[DEFAULT]\r\nProxy=NO\r\nProxyPort=\r\n");
        return peakOfGame(folder, executable, addressSpace(kGiB), lowered("kMaxStringBytes=1MiB"));
    };
    const int64_t grown = peakWith("/long.txt") - peakWith("/short.txt");
    EXPECT_LT(grown, 16 * kMiB);
}

// A game saves five strings of 16 MiB (80 MiB), and a later run loads them
// into play: it holds the save's unpacked bytes and the strings once beside
// them, not a second copy, so its memory grows by less than two and a
// quarter times the strings it adds over the load of a save of one (a second
// copy would take it past three times). The checked copy goes into play as
// it is, and the loaded game writes one of its strings and ends itself. The
// load once read the save a second time, into play.
TEST_F(MemoryCeilingsProcess, ASaveLoadedIntoPlayIsHeldOnceBesideItsBytes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the point is the memory held, which the sanitizer's own bookkeeping changes";
#endif
    constexpr int32_t kStrings = 5;
    constexpr int64_t kString = 16 * kMiB;
    // The most memory the loading run held, after a run that saved count strings.
    const auto peakOfLoading = [&](int32_t count) {
        TempFolder folder;
        SmallGameOptions game;
        game.commonEvents = {AutoRunCommonEvent(
            withLines(doubledStrings(count, 24), {SetVar(Var(2), 1), Line(220, {0, 1}),  // save slot 1
                                                  EndGame()}))};
        WriteSmallGame(folder.Path(), game);
        const pid_t saving = StartGame(folder, executable, {}, kGiB);
        EXPECT_GT(saving, 0);
        EXPECT_EQ(WaitForExit(saving, kLimit), 0) << folder.Read("stderr.txt");
        EXPECT_TRUE(folder.Exists("Save/SaveData01.sav"));

        game.commonEvents = {AutoRunCommonEvent({
            Branch({{Var(2), 1, 2}}),
            Case(1),  // the loaded game
            At(1, StringOp(StrVar(count), 6, "loaded.txt")),
            At(1, EndGame()),
            ElseCase(),
            At(1, Line(220, {1, 1})),  // load slot 1
            At(1, EndGame()),
            BranchEnd(),
        })};
        WriteSmallGame(folder.Path(), game);
        std::filesystem::remove(folder.Path() + "Game");
        const int64_t peak = peakOfGame(folder, executable, kGiB);
        EXPECT_EQ(static_cast<int64_t>(folder.Read("loaded.txt").size()), kString);
        return peak;
    };
    const int64_t grown = peakOfLoading(kStrings) - peakOfLoading(1);
    EXPECT_LT(grown, (kStrings - 1) * kString * 9 / 4);
}

// A save larger than the reader takes (five strings of 1 MiB, where the
// reader takes 4 MiB) is refused with the save command's report, and the slot
// keeps the save it had; the game goes on. Such a save was once written over
// the good one and could never be loaded.
TEST_F(MemoryCeilingsProcess, ASaveLargerThanTheReaderTakesIsRefusedAndTheSlotKeepsItsSave) {
    const std::vector<std::string> environment = lowered("kMaxSaveBodyBytes=4MiB");
    TempFolder folder;
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent({Line(220, {0, 1}), EndGame()})};
    WriteSmallGame(folder.Path(), game);
    const pid_t first = StartGame(folder, executable, {}, addressSpace(kGiB), {}, environment);
    ASSERT_GT(first, 0);
    ASSERT_EQ(WaitForExit(first, kLimit), 0) << folder.Read("stderr.txt");
    const std::string good = folder.Read("Save/SaveData01.sav");
    ASSERT_FALSE(good.empty());

    game.commonEvents = {AutoRunCommonEvent(
        withLines(doubledStrings(5, 20), {Line(220, {0, 1}), StringOp(StrVar(40), 0, "on"),
                                          StringOp(StrVar(40), 6, "went-on.txt"), EndGame()}))};
    WriteSmallGame(folder.Path(), game);
    std::filesystem::remove(folder.Path() + "Game");
    const pid_t second = StartGame(folder, executable, {}, addressSpace(kGiB), {}, environment);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitForExit(second, kLimit), 0) << folder.Read("stderr.txt");
    expectTheSettingTaken(folder);
    EXPECT_EQ(folder.Read("Save/SaveData01.sav"), good);
    EXPECT_EQ(folder.Read("went-on.txt"), "on");
    EXPECT_NE(folder.Read("Game_ErrorLog.txt").find("ERROR: Saved data could not be saved"),
              std::string::npos);
}

// Sixteen different effects of 12 MB (the header of a WAV, then a hole),
// played by name in one go while the total of sounds held is lowered to
// 32 MiB: each is too long to decode whole, so it keeps its file to decode as
// it plays. The first two fill the total; the others, finding no room while
// those play, fail as an undecodable file does, unreported, and the game goes
// on. All sixteen were once held at once, and kept after they ended. (Effects
// that have ended make room for the next:
// SoundGame.EffectsThatHaveEndedMakeRoomInTheTotalOfSoundsHeld.)
TEST_F(MemoryCeilingsProcess, ManyLargeEffectsPlayedByNameHoldNoMoreThanTheSoundTotal) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the point is the memory held, which the sanitizer's own bookkeeping changes";
#endif
    constexpr uint32_t kEffectBytes = 12000000;
    TempFolder folder;
    SmallGameOptions game;
    std::vector<EventCommand> lines;
    for (int i = 0; i < 16; ++i)
        lines.push_back(playByName(2, "SE/e" + std::to_string(i) + ".wav"));
    writeGameThatGoesOn(folder, game, lines);
    for (int i = 0; i < 16; ++i) {
        const std::string name = "Data/SE/e" + std::to_string(i) + ".wav";
        folder.WriteSparse(name, wavHead(kEffectBytes), 44 + kEffectBytes);
    }
    const int64_t peak = peakOfGame(folder, executable, kGiB, lowered("kMaxHeldSoundBytes=32MiB"));
    EXPECT_LT(peak, 96 * kMiB);
    EXPECT_EQ(folder.Read("went-on.txt"), "on");
}

// One effect, long enough to be decoded as it plays (400 s at 1000 Hz),
// played 6,000 times in a row, each time under a new id and so on a copy of
// its own with a decoder of its own: the copies count what they hold in the
// total of sounds held and have a ceiling of their own, so the plays past them
// fail as effects that cannot be loaded (test play's log says so once) and the
// game goes on. Every copy was once held until it had played, 31 KB each here
// (30,000 took 939 MB).
TEST_F(MemoryCeilingsProcess, CopiesOfAnEffectPlayedUnderNewIdsHoldNoMoreThanTheirCeilings) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the point is the memory held, which the sanitizer's own bookkeeping changes";
#endif
    constexpr int32_t kPlays = 6000;
    const auto peakWith = [&](int32_t plays, std::string* log) {
        TempFolder folder;
        SmallGameOptions game;
        game.sounds[2] = {{"SE/long.wav"}};
        game.commonEvents = {AutoRunCommonEvent(
            {SetVar(Var(1), 1), CountedLoop(plays), At(1, playEffectUnderId(0, Var(1))),
             At(1, SetVar(Var(1), 1, 0, 1)), LoopEnd(), Wait(10), StringOp(StrVar(1), 0, "on"),
             StringOp(StrVar(1), 6, "went-on.txt"), EndGame()})};
        WriteSmallGame(folder.Path(), game);
        folder.WriteSparse("Data/SE/long.wav", wavHead(400000), 44 + 400000);
        const pid_t pid = StartGame(folder, executable, {"Test_Of_Main"}, addressSpace(4 * kGiB));
        EXPECT_GT(pid, 0);
        int exitCode = -3;
        const int64_t peak = pid > 0 ? peakBytes(pid, &exitCode) : 0;
        EXPECT_EQ(exitCode, 0) << folder.Read("stderr.txt");
        EXPECT_EQ(folder.Read("went-on.txt"), "on");
        *log = folder.Exists("Log.txt") ? folder.Read("Log.txt") : std::string();
        return peak;
    };
    std::string log;
    const int64_t one = peakWith(1, &log);
    const std::string refused = "Data/SE/long.wav is not played again";
    EXPECT_EQ(log.find(refused), std::string::npos);
    const int64_t many = peakWith(kPlays, &log);
    std::printf("one copy: %lld MiB, %d copies: %lld MiB\n", static_cast<long long>(one / kMiB), kPlays,
                static_cast<long long>(many / kMiB));
    EXPECT_LT(many - one, 96 * kMiB);
    const size_t first = log.find(refused);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(refused, first + 1), std::string::npos);
}

// One effect chained from 20,000 Vorbis links (files joined end to end) of
// some kilobytes each, long enough to be decoded as it plays, played as four
// copies under ids: a file that begins more streams than a sound may is
// refused before libvorbis reads it, as a file that cannot be decoded is,
// and the game goes on. libvorbisfile once read and kept the headers of every
// link for the load and for each copy, 400 MB and seconds each, and under
// the address-space limit the process died inside it.
TEST_F(MemoryCeilingsProcess, AnEffectChainedFromManyLinksIsRefusedBeforeItIsRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the point is the memory held, which the sanitizer's own bookkeeping changes";
#endif
    TempFolder folder;
    SmallGameOptions game;
    game.sounds[2] = {{"SE/chain.ogg"}};
    std::vector<EventCommand> lines;
    for (int32_t id = 1; id <= 4; ++id)
        lines.push_back(playEffectUnderId(0, id));
    writeGameThatGoesOn(folder, game, lines, 10);
    // 150 samples at 8 kHz a link: 72 MB at the device rate, past what an
    // effect decoded whole may take.
    folder.Write("Data/SE/chain.ogg",
                 JoinAsOggChain(MakeOggVorbis(SineWave(150, 8000, 440, 0.5, 1), 8000, 1), 20000));
    const int64_t peak = peakOfGame(folder, executable, kGiB);
    EXPECT_LT(peak, 256 * kMiB);
    EXPECT_EQ(folder.Read("went-on.txt"), "on");
}

// Six movies of 32 x 24 pixels, each padded to 64 MiB, shown as pictures
// while the budget of images held is lowered to 128 MiB: a movie's file
// counts in the budget while the movie is held, so the second fails with the
// load report and the game goes on. Each was once held beside the budget
// (twice while it loaded).
TEST_F(MemoryCeilingsProcess, MoviesCountTheirFilesInTheBudgetOfImagesHeld) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the point is the memory held, which the sanitizer's own bookkeeping changes";
#endif
    const std::vector<uint8_t> movie = SolidColourMovie(32, 24, 30, std::vector<uint32_t>(30, 0x3060A0));
    ASSERT_FALSE(movie.empty());
    TempFolder folder;
    SmallGameOptions game;
    std::vector<EventCommand> lines;
    for (int i = 0; i < 6; ++i)
        lines.push_back(ShowImage(i + 1, "Picture/m" + std::to_string(i) + ".ogv", 0, 0).Build());
    lines.push_back(Wait(2));
    lines.push_back(EndGame());
    game.commonEvents = {AutoRunCommonEvent(lines)};
    WriteSmallGame(folder.Path(), game);
    for (int i = 0; i < 6; ++i) {
        const std::string name = "Data/Picture/m" + std::to_string(i) + ".ogv";
        folder.WriteSparse(name, movie, 64 * kMiB);
    }
    const int64_t peak = peakOfGame(folder, executable, kGiB, lowered("kMaxHeldImageBytes=128MiB"));
    EXPECT_LT(peak, 128 * kMiB);
    EXPECT_NE(folder.Read("Game_ErrorLog.txt").find("Suspect insufficient memory"), std::string::npos);
}

// One picture file of 2048 x 2048 pixels (16 MiB held), some kilobytes on
// disk, shown with seven different piece counts while the budget of images
// held is lowered to 64 MiB: each count has its pieces, but all cut from one
// image, held once, and no load fails. It was once decoded and held once per
// count, past that budget.
TEST_F(MemoryCeilingsProcess, OnePictureFileShownWithManySplitsIsHeldOnce) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the point is the memory held, which the sanitizer's own bookkeeping changes";
#endif
    TempFolder folder;
    SmallGameOptions game;
    game.extraFiles.push_back({"Picture/big.png", MakeSolidPng(2048, 2048, 0xFF3060A0)});
    std::vector<EventCommand> lines;
    for (int i = 0; i < 7; ++i) {
        PictureLine show = ShowImage(i + 1, "Picture/big.png", 0, 0);
        show.splitX = i + 1;
        lines.push_back(show.Build());
    }
    lines.push_back(Wait(2));
    lines.push_back(EndGame());
    game.commonEvents = {AutoRunCommonEvent(lines)};
    WriteSmallGame(folder.Path(), game);
    const int64_t peak = peakOfGame(folder, executable, kGiB, lowered("kMaxHeldImageBytes=64MiB"));
    EXPECT_LT(peak, 96 * kMiB);
    EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt")) << folder.Read("Game_ErrorLog.txt");
}

// Pictures of 57 bytes whose second chunk declares 1 GiB (as the crashers of
// libpng's own test set), one of each kind of chunk: each is refused as a
// file that cannot be read, and the game goes on. Texts, suggested palettes
// and calibrations were each read into 1 GiB, cleared first, for seconds.
TEST_F(MemoryCeilingsProcess, PicturesThatDeclareHugeChunksAreRefusedAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the point is the memory held, which the sanitizer's own bookkeeping changes";
#endif
    TempFolder folder;
    SmallGameOptions game;
    std::vector<EventCommand> lines;
    int picture = 0;
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "eXIf", "iCCP", "bKGD", "cHRM",
                             "gAMA", "hIST", "pHYs", "sRGB", "sTER", "tIME", "juNK", "juNk", "IDAT"}) {
        const std::string name = std::string("Picture/huge_") + type + ".png";
        game.extraFiles.push_back({name, MakePngDeclaringHugeChunk(type)});
        lines.push_back(ShowImage(++picture, name, 0, 0).Build());
    }
    writeGameThatGoesOn(folder, game, lines);
    const int64_t peak = peakOfGame(folder, executable, 4 * kGiB);
    EXPECT_LT(peak, 256 * kMiB);
    EXPECT_EQ(folder.Read("went-on.txt"), "on");
}

// Three fonts of the game padded to 1 GiB each (a real font, then a hole)
// beside a real one: the three are past the ceiling of a font file and are
// never read, the real one is added, and the game goes on. They were once
// read whole and held for the whole run, 3.1 GB.
TEST_F(MemoryCeilingsProcess, FontFilesPastTheirCeilingAreNeverRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the point is the memory held, which the sanitizer's own bookkeeping changes";
#endif
    TempFolder folder;
    writeGameThatGoesOn(folder);
    for (const char* name : {"big.ttf", "big.ttc", "big.otf", "game.ttf"}) {
        const std::vector<uint8_t> font = DejaVuSansNamed("Game Font A");
        ASSERT_FALSE(font.empty()) << "DejaVu Sans (fonts-dejavu-core, scripts/setup) is installed";
        const bool padded = std::string(name) != "game.ttf";
        ASSERT_TRUE(WritePaddedFont(folder.Write(name, std::string()), font,
                                    padded ? int64_t{1} << 30 : static_cast<int64_t>(font.size())));
    }
    const int64_t peak = peakOfGame(folder, executable, 4 * kGiB);
    EXPECT_LT(peak, 512 * kMiB);
    EXPECT_EQ(folder.Read("went-on.txt"), "on");
}

// A font of the game whose name table gives 5,000 family names of 32,000
// characters each, and one whose table gives its family and then 10,921
// licence texts of 32,767 characters, all reading one stretch of text (some
// hundred kilobytes on disk): its face is added by its family name, and no
// more than the first of the names are read. All the family names were once
// read and held, 458 MiB for the one face, after half a minute; and FreeType
// kept the 700 MB of licence texts that were looked at, for seconds.
TEST_F(MemoryCeilingsProcess, AFontWithManyLongNamesIsAddedByTheNamesItBeginsWith) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the point is the memory held, which the sanitizer's own bookkeeping changes";
#endif
    constexpr int kFamilyName = 1, kLicence = 13;
    const struct {
        const char* what;
        int count, length, nameId;
    } cases[] = {{"family names", 5000, 32000, kFamilyName}, {"licence texts", 10922, 0x7FFF, kLicence}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        writeGameThatGoesOn(folder);
        const std::vector<uint8_t> font =
            WithManyLongNames(DejaVuSansNamed("DejaVu Sans"), "Game Font A", c.count, c.length, c.nameId);
        ASSERT_FALSE(font.empty()) << "DejaVu Sans (fonts-dejavu-core, scripts/setup) is installed";
        folder.Write("names.ttf", font);
        const int64_t peak = peakOfGame(folder, executable, 4 * kGiB);
        EXPECT_LT(peak, 128 * kMiB);
        EXPECT_EQ(folder.Read("went-on.txt"), "on");
    }
}
