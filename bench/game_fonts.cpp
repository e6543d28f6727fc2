// A game's own fonts as the built Game meets them, headless on the real
// clock, one run of Game per iteration: seconds (wall), cpu_s (processor
// time of every thread of the process) and peak_mb (its peak resident
// memory).
// - The start of a game that ships one or four collections of 64 faces that
//   share one character map of variation selectors at the ceiling of the
//   bytes FreeType checks: from the start until the game's script runs. The
//   second argument 1 makes the selectors ones FreeType refuses at the
//   first, so that the figure leaves out FreeType's own check of each face
//   (what is left is reading the files and their maps); no collection at
//   all gives the start alone.
// - The start of a game that ships a collection of two faces whose second
//   face's table directory ends in the first face's character map, and
//   gains a map of 65,535 records that name one subtable of 40,000 groups
//   once the first map's records are made one (support/font_writer.h).
// - A face of colour bitmaps whose PNG states 16,384 pixels a side: a text
//   picture of "A" at 24 pixels, from the start until the frame after it
//   was shown; the same "A" at two sizes kept on screen, the processor
//   time of 3 seconds of play (cpu_s; 3 is a whole processor); and a
//   message of "A" at 31 sizes, the time from a SIGTERM 3 seconds after it
//   began until the process ended (seconds).
// - A face of strikes whose glyph is a composite of copies of a composite
//   over levels of them (copies, levels, 0 grey "EBDT" or 1 colour "CBDT"):
//   a text picture of "A" at 16 pixels, from the start until the frame after
//   it was shown (at most a minute: past it, "finished" is 0 and the process
//   is killed once SIGTERM did not end it in 20 seconds).
// - 16 glyphs of colour bitmaps of 2,040 pixels a side in a message at 24
//   pixels, their strike of 2,040 pixels or of 24: 30 frames once it shows,
//   their frames a second (fps) and processor time (cpu_s).
// - "Hello 🎮 world" at 24 pixels in a game's copy of DejaVu Sans on a
//   desktop whose one face has colour emoji of a strike of 109 pixels: from
//   the start until the frame after it was shown, and the processor time of
//   3 seconds of play (play_cpu_s).
// - Pictures of text kept on screen, 30 frames once they show (seconds and
//   cpu_s of those frames, peak_mb of the run): 1,166 distinct colour emoji
//   of Noto Color Emoji as the game's font, in lines of 30, at 109, 200 and
//   512 (skipped where fonts-noto-color-emoji is not installed; BENCH_EMOJI
//   names another copy of NotoColorEmoji.ttf); and 62 glyphs of an "sbix"
//   face of one strike of one pixel whose images are 64 pixels a side, a
//   line at each size, at 6, 24, 200 and 512 (argument 0), 512 alone (1),
//   6 and 24 (2) or 200 alone (3) (a size past 128 is
//   drawn at 128, so 200 and 512 both give glyphs of 512 pixels, four ems;
//   at 6 the glyphs are made smaller once, as kept): what scaling the
//   strike's kept pixels as each glyph is drawn costs a frame at each size (cpu_ms_a_frame, of
//   all the process's threads; wall_ms_a_frame, which the game's pace of
//   60 frames a second keeps at 16.7 or more).
// - Strikes read for composites, from the start until pictures of their
//   text have shown (seconds, cpu_s, peak_mb): 20,000 glyphs of 8 pixels
//   at 10 and 120 sizes, one strike a size; 1,000 glyphs each found after
//   4 million entries of their strike's index, or after as many as
//   FreeType may read and 1,000 more (which then draw nothing), or the last
//   of them after as many as it may read (all drawn); and 200
//   glyphs each a composite of 255 copies of a colour PNG of 255 pixels a
//   side.
// BENCH_GAME names another Game to measure (that of another build).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/size_limits.h"
#include "data/game_basic_data.h"
#include "platform/text/unicode.h"
#include "support/font_writer.h"
#include "support/game_process.h"
#include "support/picture_command_writer.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string game() {
    const char* other = std::getenv("BENCH_GAME");
    return other && *other ? std::string(other) : BuiltGame();
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// The processor time the process has used so far, from /proc.
double cpuSecondsOf(pid_t pid) {
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!stat) return 0;
    char line[2048] = {};
    const size_t read = std::fread(line, 1, sizeof line - 1, stat);
    std::fclose(stat);
    line[read] = 0;
    // The fields after the name in parentheses: utime and stime are the
    // 12th and 13th of them.
    const char* after = std::strrchr(line, ')');
    unsigned long user = 0, system = 0;
    if (!after ||
        std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A game whose script writes "running.txt" after the lines given, then waits.
void writeGame(TempFolder& folder, std::vector<EventCommand> lines) {
    SmallGameOptions options;
    options.eventsPerMap = 0;
    lines.push_back(StringOp(StrVar(1), 0, "on"));
    lines.push_back(StringOp(StrVar(1), 6, "running.txt"));
    lines.push_back(Loop());
    lines.push_back(Wait(1, 1));
    lines.push_back(LoopEnd());
    options.commonEvents = {AutoRunCommonEvent(lines)};
    options.editBasicData = [](GameBasicData& data) { data.FontFaces[0] = "Game Font A"; };
    WriteSmallGame(folder.Path(), options);
}

struct Run {
    double toRunning = 0;  // seconds from the start until the script ran
    bool running = false;  // it did within the limit
    double cpu = 0, peakMb = 0;
    double ended = 0;  // seconds from SIGTERM to the end
    double cpuWhilePlaying = 0;
    // From "running.txt" until "done.txt", where the script writes one.
    double toDone = 0, cpuToDone = 0;
    bool ok = false;
};

struct RunOptions {
    double play = 0;  // seconds played once the script ran
    bool terminateAtStart = false;
    double terminateAfter = 0;
    double limit = 600;  // seconds waited for "running.txt" (and "done.txt")
    bool waitForDone = false;
    std::vector<std::string> environment = {};
};

// Starts Game in the folder, waits for "running.txt", plays on for a time
// (measuring the processor time of it), then sends SIGTERM and waits for the
// end: 20 seconds at most, then SIGKILL.
Run run(TempFolder& folder, const RunOptions& o) {
    Run r;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto start = Clock::now();
    const pid_t pid = StartGame(folder, game(), {}, 0, {}, o.environment);
    if (pid <= 0) return r;
    const auto limit = std::chrono::duration<double>(o.limit);
    if (o.terminateAtStart) {
        std::this_thread::sleep_for(std::chrono::duration<double>(o.terminateAfter));
    } else {
        while (!(r.running = folder.Exists("running.txt")) && Clock::now() - start < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto ran = Clock::now();
        r.toRunning = std::chrono::duration<double>(ran - start).count();
        const double before = cpuSecondsOf(pid);
        if (o.waitForDone && r.running) {
            while (!folder.Exists("done.txt") && Clock::now() - ran < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            r.toDone = std::chrono::duration<double>(Clock::now() - ran).count();
            r.cpuToDone = cpuSecondsOf(pid) - before;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(o.play));
        r.cpuWhilePlaying = cpuSecondsOf(pid) - before;
    }
    const auto signalled = Clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (Clock::now() - signalled > std::chrono::seconds(20)) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.ended = std::chrono::duration<double>(Clock::now() - signalled).count();
    r.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    r.peakMb = static_cast<double>(usage.ru_maxrss) / 1024;
    r.ok = WIFEXITED(status);
    return r;
}

void report(benchmark::State& state, const Run& r, double time) {
    if (!r.ok) state.SkipWithError("the game did not end by itself");
    state.SetIterationTime(time);
    state.counters["cpu_s"] = r.cpu;
    state.counters["peak_mb"] = r.peakMb;
}

void BM_StartWithCollectionsSharingAMap(benchmark::State& state) {
    TestFaceDesign design;
    design.family = "Game Font A";
    design.characters = U"AB";
    design.mapRecords = 1;
    if (state.range(1) == 0)
        design.variationSelectors = static_cast<int>((kMaxFontCharacterMapBytes - 16 - 24 - 14) / 11);
    else
        design.zeroVariationSelectors = static_cast<int>((kMaxFontCharacterMapBytes - 16 - 24 - 10) / 11);
    const std::vector<uint8_t> collection = AsCollection(TestFace(design), kMaxFontFileFaces);
    for (auto _ : state) {
        TempFolder folder;
        for (int64_t f = 0; f < state.range(0); ++f)
            folder.Write("font" + std::to_string(f) + ".ttc", collection);
        writeGame(folder, {});
        const Run r = run(folder, {});
        report(state, r, r.toRunning);
    }
}
BENCHMARK(BM_StartWithCollectionsSharingAMap)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Args({4, 1})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

void BM_StartWithACollectionWhoseMapMoves(benchmark::State& state) {
    TestFaceDesign moved{.family = "Game Font A", .characters = U"AB"};
    moved.mapRecords = 65535;
    moved.paddingGroups = 40000;
    const std::vector<uint8_t> collection = CollectionWithAMapThatMoves(
        TestFace({.family = "Game Font A", .characters = U"AB"}), TestFace(moved));
    for (auto _ : state) {
        TempFolder folder;
        folder.Write("font.ttc", collection);
        writeGame(folder, {});
        const Run r = run(folder, {});
        report(state, r, r.toRunning);
    }
}
BENCHMARK(BM_StartWithACollectionWhoseMapMoves)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

// The face of colour bitmaps, once per program.
const std::vector<uint8_t>& colourBitmapFace() {
    static const std::vector<uint8_t> face = [] {
        TestFaceDesign design;
        design.family = "Game Font A";
        design.characters = U"A";
        design.strikes = TestFaceDesign::Strikes::Sbix;
        design.strikeSizes = {24};
        design.strikeSide = 16384;
        design.outlines = false;
        return TestFace(design);
    }();
    return face;
}

EventCommand textPicture(const std::string& text) {
    PictureLine line;
    line.source = 2;
    line.number = 1;
    line.text = text;
    return line.Build();
}

void BM_ColourBitmapGlyph(benchmark::State& state) {
    for (auto _ : state) {
        TempFolder folder;
        folder.Write("font.ttf", colourBitmapFace());
        writeGame(folder, {textPicture("\\f[24]A"), Wait(1)});
        const Run r = run(folder, {});
        report(state, r, r.toRunning);
    }
}
BENCHMARK(BM_ColourBitmapGlyph)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_ColourBitmapGlyphAtTwoSizesPlayed3Seconds(benchmark::State& state) {
    for (auto _ : state) {
        TempFolder folder;
        folder.Write("font.ttf", colourBitmapFace());
        writeGame(folder, {textPicture("\\f[24]A\\f[30]A"), Wait(1)});
        const Run r = run(folder, {.play = 3});
        report(state, r, r.toRunning);
        state.counters["cpu_s"] = r.cpuWhilePlaying;
    }
}
BENCHMARK(BM_ColourBitmapGlyphAtTwoSizesPlayed3Seconds)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_ColourBitmapGlyphAt31SizesEndAfterSigterm(benchmark::State& state) {
    std::string text;
    for (int size = 10; size <= 40; ++size)
        text += "\\f[" + std::to_string(size) + "]A";
    for (auto _ : state) {
        TempFolder folder;
        folder.Write("font.ttf", colourBitmapFace());
        writeGame(folder, {textPicture(text), Wait(1)});
        const Run r = run(folder, {.terminateAtStart = true, .terminateAfter = 3});
        report(state, r, r.ended);
    }
}
BENCHMARK(BM_ColourBitmapGlyphAt31SizesEndAfterSigterm)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_CompositeBitmapGlyph(benchmark::State& state) {
    TestFaceDesign design;
    design.family = "Game Font A";
    design.characters = U"A";
    design.strikes = state.range(2) ? TestFaceDesign::Strikes::ColourPng : TestFaceDesign::Strikes::Grey;
    design.strikeSizes = {16};
    design.compositeCopies = static_cast<int>(state.range(0));
    design.compositeLevels = static_cast<int>(state.range(1));
    design.outlines = false;
    const std::vector<uint8_t> face = TestFace(design);
    for (auto _ : state) {
        TempFolder folder;
        folder.Write("font.ttf", face);
        writeGame(folder, {textPicture("\\f[16]A"), Wait(1)});
        const Run r = run(folder, {.limit = 60});
        state.SetIterationTime(r.toRunning);
        state.counters["cpu_s"] = r.cpu;
        state.counters["peak_mb"] = r.peakMb;
        state.counters["finished"] = r.running ? 1 : 0;
        state.counters["font_kb"] = static_cast<double>(face.size()) / 1024;
    }
}
BENCHMARK(BM_CompositeBitmapGlyph)
    ->Args({300, 3, 0})
    ->Args({300, 3, 1})
    ->Args({1000, 8, 0})
    ->Args({1000, 8, 1})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// A message of the text, and beside it a script that writes "running.txt"
// once it shows, then "done.txt" 30 frames later.
void writeFramesGame(TempFolder& folder, const std::string& text) {
    SmallGameOptions options;
    options.eventsPerMap = 0;
    options.commonEvents = {
        AutoRunCommonEvent({Line(101, {}, {text}), Loop(), Wait(1, 1), LoopEnd()}),
        ParallelCommonEventRecord(
            {Wait(2), StringOp(StrVar(1), 0, "on"), StringOp(StrVar(1), 6, "running.txt"), CountedLoop(30),
             Wait(1, 1), LoopEnd(), StringOp(StrVar(1), 6, "done.txt"), Loop(), Wait(1, 1), LoopEnd()},
            true)};
    options.editBasicData = [](GameBasicData& data) { data.FontFaces[0] = "Game Font A"; };
    WriteSmallGame(folder.Path(), options);
}

void BM_LargeColourGlyphsOnScreen(benchmark::State& state) {
    TestFaceDesign design;
    design.family = "Game Font A";
    design.characters = U"ABCDEFGHIJKLMNOP";
    design.strikes = TestFaceDesign::Strikes::Sbix;
    design.strikeSizes = {static_cast<int>(state.range(0))};
    design.strikeSide = 2040;
    design.strikeColour = 0xFFFF8000u;
    design.outlines = false;
    const std::vector<uint8_t> face = TestFace(design);
    for (auto _ : state) {
        TempFolder folder;
        folder.Write("font.ttf", face);
        writeFramesGame(folder, "\\f[24]ABCDEFGHIJKLMNOP");
        const Run r = run(folder, {.limit = 120, .waitForDone = true});
        report(state, r, r.toDone);
        state.counters["fps"] = r.toDone > 0 ? 30 / r.toDone : 0;
        state.counters["cpu_s"] = r.cpuToDone;
        state.counters["first_frame_s"] = r.toRunning;
    }
}
BENCHMARK(BM_LargeColourGlyphsOnScreen)
    ->Arg(2040)
    ->Arg(24)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_ColourEmojiLine(benchmark::State& state) {
    TestFaceDesign emoji{.family = "Test Colour Emoji", .characters = U"\U0001F3AE"};
    emoji.strikes = TestFaceDesign::Strikes::ColourPng;
    emoji.strikeSizes = {109};
    emoji.strikeSide = 128;
    emoji.strikeDescent = 27;
    emoji.strikeColour = 0xFFFF8000u;
    emoji.outlines = false;
    for (auto _ : state) {
        TempFolder folder;
        folder.Write("font.ttf", DejaVuSansNamed("Game Font A"));
        folder.Write("desktop/emoji.ttf", TestFace(emoji));
        const std::string config =
            folder.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + folder.Path() +
                                           "desktop</dir>\n  <cachedir>" + folder.Path() +
                                           "cache</cachedir>\n</fontconfig>\n");
        writeGame(folder, {textPicture("\\f[24]Hello \xF0\x9F\x8E\xAE world"), Wait(1)});
        const Run r = run(folder, {.play = 3, .environment = {"FONTCONFIG_FILE=" + config}});
        report(state, r, r.toRunning);
        state.counters["play_cpu_s"] = r.cpuWhilePlaying;
    }
}
BENCHMARK(BM_ColourEmojiLine)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// A game whose font is "Game Font A" (or the face given) that shows the
// pictures given and keeps them, beside a script that writes "running.txt"
// once they show, then "done.txt" 30 frames later.
void writePicturesFramesGame(TempFolder& folder, std::vector<EventCommand> pictures,
                             const std::string& face = "Game Font A") {
    SmallGameOptions options;
    options.eventsPerMap = 0;
    pictures.push_back(Loop());
    pictures.push_back(Wait(1, 1));
    pictures.push_back(LoopEnd());
    options.commonEvents = {
        AutoRunCommonEvent(pictures),
        ParallelCommonEventRecord(
            {Wait(2), StringOp(StrVar(1), 0, "on"), StringOp(StrVar(1), 6, "running.txt"), CountedLoop(30),
             Wait(1, 1), LoopEnd(), StringOp(StrVar(1), 6, "done.txt"), Loop(), Wait(1, 1), LoopEnd()},
            true)};
    options.editBasicData = [face](GameBasicData& data) { data.FontFaces[0] = face; };
    WriteSmallGame(folder.Path(), options);
}

void reportFrames(benchmark::State& state, const Run& r) {
    report(state, r, r.toDone);
    state.counters["fps"] = r.toDone > 0 ? 30 / r.toDone : 0;
    state.counters["cpu_s"] = r.cpuToDone;
    state.counters["first_frame_s"] = r.toRunning;
}

std::string utf8Of(char32_t c) {
    std::string text;
    AppendUtf8(text, c);
    return text;
}

// Characters from U+4E00 on, each a glyph of the design: their text.
std::string cjkCharacters(int count, TestFaceDesign& design) {
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + static_cast<char32_t>(count); ++c) {
        design.characters += c;
        text += utf8Of(c);
    }
    return text;
}

std::string emojiFont() {
    const char* other = std::getenv("BENCH_EMOJI");
    return other && *other ? std::string(other) : "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
}

// The first 1,166 characters from U+1F300 on that the face maps, in lines of
// 30; empty where it cannot be read.
std::string emojiText(const std::string& path) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string text;
    if (FT_Init_FreeType(&library) != 0) return text;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        FT_UInt index = 0;
        int count = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0 && count < 1166;
             c = FT_Get_Next_Char(face, c, &index)) {
            if (c < 0x1F300) continue;
            text += utf8Of(static_cast<char32_t>(c));
            if (++count % 30 == 0) text += "\n";
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return text;
}

void BM_EmojiPictureFrames(benchmark::State& state) {
    const std::string path = emojiFont();
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> font((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string emoji = font.empty() ? "" : emojiText(path);
    if (emoji.empty()) {
        state.SkipWithError("Noto Color Emoji is not installed");
        return;
    }
    for (auto _ : state) {
        TempFolder folder;
        folder.Write("NotoColorEmoji.ttf", font);
        writePicturesFramesGame(folder, {textPicture("\\f[" + std::to_string(state.range(0)) + "]" + emoji)},
                                "Noto Color Emoji");
        reportFrames(state, run(folder, {.limit = 300, .waitForDone = true}));
    }
}
BENCHMARK(BM_EmojiPictureFrames)
    ->Arg(109)
    ->Arg(200)
    ->Arg(512)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_OnePixelStrikePictureFrames(benchmark::State& state) {
    const std::u32string characters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    TestFaceDesign design{.family = "Game Font A", .characters = characters};
    design.strikes = TestFaceDesign::Strikes::Sbix;
    design.strikeSizes = {1};
    design.strikeSide = 64;
    design.strikeColour = 0xFFFF8000u;
    design.outlines = false;
    const std::vector<uint8_t> face = TestFace(design);
    const std::vector<std::vector<int>> lines = {{6, 24, 200, 512}, {512}, {6, 24}, {200}};
    std::string text;
    for (int size : lines[static_cast<size_t>(state.range(0))]) {
        text += "\\f[" + std::to_string(size) + "]";
        for (char32_t c : characters)
            text += static_cast<char>(c);
        text += "\n";
    }
    for (auto _ : state) {
        TempFolder folder;
        folder.Write("font.ttf", face);
        writePicturesFramesGame(folder, {textPicture(text)});
        const Run r = run(folder, {.limit = 300, .waitForDone = true});
        reportFrames(state, r);
        state.counters["font_kb"] = static_cast<double>(face.size()) / 1024;
        state.counters["cpu_ms_a_frame"] = r.cpuToDone * 1000 / 30;
        state.counters["wall_ms_a_frame"] = r.toDone * 1000 / 30;
    }
}
BENCHMARK(BM_OnePixelStrikePictureFrames)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// A picture of the text at each size given, numbered from 1.
std::vector<EventCommand> picturesAtSizes(const std::string& text, const std::vector<int>& sizes) {
    std::vector<EventCommand> pictures;
    for (size_t i = 0; i < sizes.size(); ++i) {
        PictureLine line;
        line.source = 2;
        line.number = static_cast<int32_t>(i + 1);
        line.text = "\\f[" + std::to_string(sizes[i]) + "]" + text;
        pictures.push_back(line.Build());
    }
    return pictures;
}

// Starts the game and measures it until its pictures show (at most ten
// minutes).
void reportStart(benchmark::State& state, TempFolder& folder, std::vector<EventCommand> pictures,
                 size_t fontBytes) {
    pictures.push_back(Wait(1));
    writeGame(folder, pictures);
    const Run r = run(folder, {});
    report(state, r, r.toRunning);
    state.counters["finished"] = r.running ? 1 : 0;
    state.counters["font_mb"] = static_cast<double>(fontBytes) / (1 << 20);
}

void BM_StrikeGlyphsAtManySizes(benchmark::State& state) {
    const int sizes = static_cast<int>(state.range(0));
    TestFaceDesign design{.family = "Game Font A"};
    const std::string text = cjkCharacters(20000, design);
    design.strikes = TestFaceDesign::Strikes::Grey;
    design.strikeSide = 8;
    design.strikesShareImages = true;
    design.outlines = false;
    for (int size = 8; size < 8 + sizes; ++size)
        design.strikeSizes.push_back(size);
    const std::vector<uint8_t> face = TestFace(design);
    for (auto _ : state) {
        TempFolder folder;
        folder.Write("font.ttf", face);
        reportStart(state, folder, picturesAtSizes(text, design.strikeSizes), face.size());
    }
}
BENCHMARK(BM_StrikeGlyphsAtManySizes)->Arg(10)->Arg(120)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The argument 0 puts each glyph after 4 million entries, 1 past the entries
// FreeType may read, 2 within them (the last glyph at the ceiling).
void BM_GlyphsFoundLateInTheIndex(benchmark::State& state) {
    TestFaceDesign design{.family = "Game Font A"};
    const std::string text = cjkCharacters(1000, design);
    design.strikes = TestFaceDesign::Strikes::Grey;
    design.strikeSizes = {16};
    design.strikeSide = 4;
    const int64_t paddings[] = {4000000, kMaxBitmapGlyphLookups, kMaxBitmapGlyphLookups - 1001};
    design.strikeIndexPadding = paddings[state.range(0)];
    design.outlines = false;
    const std::vector<uint8_t> face = TestFace(design);
    for (auto _ : state) {
        TempFolder folder;
        folder.Write("font.ttf", face);
        reportStart(state, folder, picturesAtSizes(text, {16}), face.size());
    }
}
BENCHMARK(BM_GlyphsFoundLateInTheIndex)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_CompositesOfLargePngs(benchmark::State& state) {
    TestFaceDesign design{.family = "Game Font A"};
    const std::string text = cjkCharacters(200, design);
    design.strikes = TestFaceDesign::Strikes::ColourPng;
    design.strikeSizes = {32};
    design.strikeSide = 255;
    design.compositeCopies = 255;
    design.compositeLevels = 1;
    design.outlines = false;
    const std::vector<uint8_t> face = TestFace(design);
    for (auto _ : state) {
        TempFolder folder;
        folder.Write("font.ttf", face);
        reportStart(state, folder, picturesAtSizes(text, {32}), face.size());
    }
}
BENCHMARK(BM_CompositesOfLargePngs)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
