// Frames of 62 colour glyphs drawn one at a time, each 512 pixels a side:
// an "sbix" strike of one pixel whose images are 64 pixels a side, drawn at
// 128 (four ems), on a 640 x 480 screen; plain, as a shadow's silhouette,
// and in an outlined font, as placed, scaled or turned. A frame after the
// first draws nothing new, so its cost is what drawing the kept glyphs
// costs. Reports wall and processor time per frame (the draw list's threads
// included), and the glyphs drawn and the texts composed on the processor
// after the first frame. And frames of a text picture of 1,166 distinct
// outlined colour glyphs in a game, as placed, zoomed and turned. And the
// counter of composite bitmap glyphs against FreeType's own loads, on the
// strikes' indexes of the test faces (support/font_writer.h).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "data/game_basic_data.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/font_counts.h"
#include "platform/graphics/gfx.h"
#include "platform/text/unicode.h"
#include "platform/window/win.h"
#include "support/font_writer.h"
#include "support/headless_platform.h"
#include "support/picture_command_writer.h"
#include "support/screen_game.h"
#include "support/script_writer.h"
#include "support/temp_folder.h"

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Spent {
    double cpu = 0, wall = 0;  // seconds
};

// FreeType's own loads of the metrics of the glyphs of U+4E00 on, in the
// first `strikes` strikes of the face, as a measure of what the engine's
// reading of the same strikes costs beside them.
Spent freeTypeMetricLoads(const std::vector<uint8_t>& bytes, int strikes, uint32_t glyphs) {
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    const double cpu = processSeconds();
    const auto wall = std::chrono::steady_clock::now();
    for (int s = 0; s < strikes; ++s) {
        FT_Select_Size(face, s);
        for (char32_t c = 0x4E00; c < 0x4E00 + static_cast<char32_t>(glyphs); ++c)
            FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_BITMAP_METRICS_ONLY);
    }
    const Spent spent{processSeconds() - cpu,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count()};
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return spent;
}

// Runs the benchmark's frames and reports wall and processor time per frame
// (the draw list's threads included), and the glyphs drawn and texts composed
// on the processor after the frames before: per frame, or in all where
// `inAll` (with what the cache keeps otherwise).
template <typename Frame>
void measureFrames(benchmark::State& state, Frame frame, bool inAll) {
    const platform::gfx::fonts::GlyphCounts before = platform::gfx::fonts::GlyphCountsNow();
    int frames = 0;
    const double cpu0 = processSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const platform::gfx::fonts::GlyphCounts after = platform::gfx::fonts::GlyphCountsNow();
    state.counters["wall_ms_a_frame"] = wall * 1000 / frames;
    state.counters["cpu_ms_a_frame"] = (processSeconds() - cpu0) * 1000 / frames;
    const double drawn = static_cast<double>(after.drawn - before.drawn);
    const double composed = static_cast<double>(after.rendered - before.rendered);
    if (inAll) {
        state.counters["glyphs_drawn_again"] = drawn;
        state.counters["texts_composed_again"] = composed;
        return;
    }
    state.counters["glyphs_drawn_a_frame"] = drawn / frames;
    state.counters["texts_composed_a_frame"] = composed / frames;
    state.counters["kept_mb"] = static_cast<double>(after.keptBytes) / (1 << 20);
}

// A face "Game Font A" of the characters, each an orange square of one
// "sbix" strike of ppem `strike` whose images are `side` pixels a side.
TestFaceDesign orangeSquares(std::u32string characters, int strike, int side) {
    TestFaceDesign design{.family = "Game Font A", .characters = std::move(characters)};
    design.strikes = TestFaceDesign::Strikes::Sbix;
    design.strikeSizes = {strike};
    design.strikeSide = side;
    design.strikeColour = 0xFFFF8000u;
    design.outlines = false;
    return design;
}

// Argument: 0 plain, 1 the shadow's silhouette, 2 an outlined font; in an
// outlined font, 3 scaled by 1.5 and 4 turned by half a radian.
void BM_LargeColourGlyphFrames(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    Win_SetScreenMode(640, 480, 32, 60);
    HeadlessPlatform platform;
    const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const TestFaceDesign design =
        orangeSquares(U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 1, 64);
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(design));
    Fnt_AddPrivateFontFile(path.c_str());
    const KitHandle font = Fnt_CreateHandle("Game Font A", 128, -1, kind >= 2 ? 3 : 2);
    const auto frame = [&] {
        for (size_t i = 0; i < characters.size(); ++i) {
            const int x = static_cast<int>(i % 8) * 8;
            if (kind == 3)
                Fnt_DrawStringScaledHandle(x, 0, 1.5, 1.5, characters.substr(i, 1), 0x202020, font, 0xFFFFFF,
                                           false);
            else if (kind == 4)
                Fnt_DrawStringRotatedHandle(x, 0, 1, 1, 0, 0, 0.5, characters.substr(i, 1), 0x202020, font,
                                            0xFFFFFF, false);
            else
                Fnt_DrawStringHandle(x, 0, characters.substr(i, 1), 0x202020, font, 0xFFFFFF, kind == 1);
        }
        Gfx_Present();
    };
    frame();
    measureFrames(state, frame, true);
    Fnt_DeleteHandle(font);
    Fnt_RemovePrivateFontFile(path.c_str());
}
BENCHMARK(BM_LargeColourGlyphFrames)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(20);

// Frames of 1,166 distinct colour glyphs in an outlined font drawn one at a
// time, each 512 pixels a side (an "sbix" strike of one pixel whose images
// are 64 pixels a side, at 128), all on a 640 x 480 screen, 8 pixels apart:
// more than the cache holds where each keeps its outline a byte a pixel.
// Reports as BM_LargeColourGlyphFrames does.
void BM_ManyOutlinedColourGlyphFrames(benchmark::State& state) {
    Win_SetScreenMode(640, 480, 32, 60);
    HeadlessPlatform platform;
    TestFaceDesign design = orangeSquares(U"", 1, 64);
    std::vector<std::string> characters;
    for (char32_t c = 0x4E00; c < 0x4E00 + 1166; ++c) {
        design.characters += c;
        characters.emplace_back();
        AppendUtf8(characters.back(), c);
    }
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(design));
    Fnt_AddPrivateFontFile(path.c_str());
    const KitHandle font = Fnt_CreateHandle("Game Font A", 128, -1, 3);
    const auto frame = [&] {
        for (size_t i = 0; i < characters.size(); ++i)
            Fnt_DrawStringHandle(static_cast<int>(i % 8) * 8, 0, characters[i], 0x202020, font, 0xFFFFFF);
        Gfx_Present();
    };
    Gfx_Present();
    frame();
    measureFrames(state, frame, false);
    Fnt_DeleteHandle(font);
    Fnt_RemovePrivateFontFile(path.c_str());
}
BENCHMARK(BM_ManyOutlinedColourGlyphFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

// The characters of the face: the first 1,166 from U+1F300 on that the file
// BENCH_EMOJI names maps (a copy of Noto Color Emoji), else 1,166 from U+4E00
// on of a face written here whose glyphs are squares of an "sbix" strike of
// 109 pixels, 128 a side, as Noto Color Emoji's are; in lines of 30.
struct ManyColourGlyphs {
    std::vector<uint8_t> file;
    std::string family, text;
};
ManyColourGlyphs manyColourGlyphs() {
    ManyColourGlyphs m;
    const char* other = std::getenv("BENCH_EMOJI");
    if (other && *other) {
        std::ifstream in(other, std::ios::binary);
        m.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        if (!m.file.empty() && FT_Init_FreeType(&library) == 0) {
            if (FT_New_Memory_Face(library, m.file.data(), static_cast<FT_Long>(m.file.size()), 0, &face) ==
                0) {
                FT_UInt index = 0;
                int count = 0;
                for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0 && count < 1166;
                     c = FT_Get_Next_Char(face, c, &index)) {
                    if (c < 0x1F300) continue;
                    AppendUtf8(m.text, static_cast<char32_t>(c));
                    if (++count % 30 == 0) m.text += "\n";
                }
                m.family = face->family_name ? face->family_name : "";
                FT_Done_Face(face);
            }
            FT_Done_FreeType(library);
        }
        return m;
    }
    TestFaceDesign design = orangeSquares(U"", 109, 128);
    for (char32_t c = 0x4E00; c < 0x4E00 + 1166; ++c) {
        design.characters += c;
        AppendUtf8(m.text, c);
        if ((c - 0x4E00 + 1) % 30 == 0) m.text += "\n";
    }
    m.file = TestFace(design);
    m.family = design.family;
    return m;
}

// Frames of a text picture of 1,166 distinct colour glyphs in an outlined
// font (\E) at \f[512] (128 pixels), in lines of 30, on a 640 x 480 screen
// in a game: as placed (argument 0), zoomed to 150% (1) or turned (2). A
// frame after the first few draws the same text the same way. Reports wall
// and processor time per frame (the draw list's threads included), and per
// frame the glyphs drawn and the texts composed on the processor.
void BM_OutlinedColourTextPictureFrames(benchmark::State& state) {
    const ManyColourGlyphs glyphs = manyColourGlyphs();
    if (glyphs.text.empty()) {
        state.SkipWithError("BENCH_EMOJI names no face of colour glyphs");
        return;
    }
    ScreenGame game;
    const std::string family = glyphs.family;
    game.options.editBasicData = [family](GameBasicData& data) { data.FontFaces[0] = family; };
    game.AddFile("font.ttf", glyphs.file);
    PictureLine line;
    line.source = 2;
    line.number = 1;
    line.text = "\\E\\f[512]" + glyphs.text;
    if (state.range(0) == 1) line.zoom = line.zoomY = 150;
    if (state.range(0) == 2) line.angle = 30;
    game.options.commonEvents = {AutoRunCommonEvent({line.Build(), Loop(), Wait(1, 1), LoopEnd()})};
    if (!game.Start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    game.RunFrames(4);
    measureFrames(
        state, [&] { game.RunFrames(1); }, false);
}
BENCHMARK(BM_OutlinedColourTextPictureFrames)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The widths of a face's glyphs at each of its grey strikes, against
// FreeType's own loads of their metrics, in one process: wall and processor
// time of each. Argument 0: 20,000 glyphs at each of 20 strikes (the
// composite counter finds no composite and no glyph far in the index); 1:
// 1,000 glyphs of one strike, each found after about as many entries of its
// index as FreeType may read (its list names .notdef that many times first),
// so that FreeType's own loads scan the index at the ceiling; 2: 20,000
// glyphs of one strike whose one range lists them in order, beside a range
// of a composite, so that the counter reads the strike glyph by glyph and
// finds each by halves.
void BM_StrikeWidthsAgainstFreeType(benchmark::State& state) {
    Win_SetScreenMode(320, 240, 32, 60);
    HeadlessPlatform platform;
    const bool atCeiling = state.range(0) == 1, listed = state.range(0) == 2;
    const int glyphs = atCeiling ? 1000 : 20000;
    TestFaceDesign design{.family = "Game Font A", .characters = U""};
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + static_cast<char32_t>(glyphs); ++c) {
        design.characters += c;
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    design.strikes = TestFaceDesign::Strikes::Grey;
    design.outlines = false;
    if (atCeiling || listed) {
        design.strikeSide = 4;
        design.strikeSizes = {16};
        if (atCeiling) design.strikeIndexPadding = kMaxBitmapGlyphLookups - glyphs - 1;
    } else {
        design.strikeSide = 8;
        design.strikesShareImages = true;
        for (int s = 8; s < 28; ++s)
            design.strikeSizes.push_back(s);
    }
    const uint32_t count = static_cast<uint32_t>(glyphs);
    const std::vector<uint8_t> bytes =
        listed ? WithSharedStrikeList(
                     TestFace(design),
                     {.rangeGlyphs = count, .entries = count, .spread = count, .compositeRange = true})
               : TestFace(design);
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", bytes);
    Fnt_AddPrivateFontFile(path.c_str());
    double engineCpu = 0, freeTypeCpu = 0, engineWall = 0, freeTypeWall = 0;
    const auto wallNow = [] { return std::chrono::steady_clock::now(); };
    const auto since = [&wallNow](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(wallNow() - t).count();
    };
    for (auto _ : state) {
        double t = processSeconds();
        auto wall = wallNow();
        for (int s : design.strikeSizes) {
            const KitHandle font = Fnt_CreateHandle("Game Font A", s, -1, 2);
            benchmark::DoNotOptimize(Fnt_GetStringWidthHandle(text, font));
            Fnt_DeleteHandle(font);
        }
        engineCpu += processSeconds() - t;
        engineWall += since(wall);
        const Spent freeType = freeTypeMetricLoads(bytes, static_cast<int>(design.strikeSizes.size()),
                                                   static_cast<uint32_t>(glyphs));
        freeTypeCpu += freeType.cpu;
        freeTypeWall += freeType.wall;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_cpu_s"] = engineCpu / n;
    state.counters["engine_wall_s"] = engineWall / n;
    state.counters["freetype_cpu_s"] = freeTypeCpu / n;
    state.counters["freetype_wall_s"] = freeTypeWall / n;
    Fnt_RemovePrivateFontFile(path.c_str());
}
BENCHMARK(BM_StrikeWidthsAgainstFreeType)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The widths of a face's glyphs whose strike index is not held (another
// face's index took the share of the glyph cache first), against
// FreeType's own loads of their metrics: wall and processor time of the
// face's first measure of them, the face opened anew each iteration, and
// the entries of its index read and the bytes copied from its tables.
// Argument 0: 1,000 glyphs, each a range of its own, near the start of the
// list of 900,000 entries the ranges share; 1: 1,000 glyphs of a list of
// 60,000, beside a range of a composite; 2: 300 glyphs each a range of its
// own, every one within the ceilings; 3: 40 glyphs of the first 40 of
// 70,040 ranges, beside a range of a composite; 4: 10 glyphs none of whose
// 2,000 lists (each an entry on from the one before, overlapping it) has
// them.
void BM_StrikeIndexNotHeldAgainstFreeType(benchmark::State& state) {
    Win_SetScreenMode(320, 240, 32, 60);
    HeadlessPlatform platform;
    const SharedStrikeList lists[] = {
        {.ranges = 1000, .entries = 900000},
        {.ranges = 1000, .entries = 60000, .spread = 60000, .compositeRange = true},
        {.ranges = 300, .entries = 20000, .spread = 300},
        {.ranges = 40, .entries = 100, .spread = 100, .compositeRange = true, .emptyRanges = 70000},
        {.ranges = 2000, .overlappingLists = true},
    };
    const SharedStrikeList& list = lists[state.range(0)];
    const uint32_t glyphs = list.overlappingLists ? 10 : list.ranges;
    TestFaceDesign design{.family = "Game Font A", .characters = U""};
    design.strikes = TestFaceDesign::Strikes::Grey;
    design.strikeSizes = {16};
    design.strikeSide = 2;
    design.outlines = false;
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + static_cast<char32_t>(list.ranges); ++c) {
        design.characters += c;
        if (c < 0x4E00 + glyphs) AppendUtf8(text, c);
    }
    const std::vector<uint8_t> bytes = WithSharedStrikeList(TestFace(design), list);
    // The face whose index takes the share, held as its first glyph is
    // measured.
    TestFaceDesign taker = design;
    taker.family = "Game Font B";
    taker.characters = U"\u4E00";
    TempFolder folder;
    const std::string takerPath = folder.Write(
        "taker.ttf", WithSharedStrikeList(
                         TestFace(taker),
                         {.entries = static_cast<uint32_t>((kMaxCachedGlyphBytes / 16 - (16 << 10)) / 2)}));
    Fnt_AddPrivateFontFile(takerPath.c_str());
    const KitHandle takerFont = Fnt_CreateHandle("Game Font B", 16, -1, 2);
    benchmark::DoNotOptimize(Fnt_GetStringWidthHandle("\xE4\xB8\x80", takerFont));
    double engineCpu = 0, freeTypeCpu = 0, engineWall = 0, freeTypeWall = 0;
    uint64_t entries = 0, copied = 0;
    const auto wallNow = [] { return std::chrono::steady_clock::now(); };
    const auto since = [&wallNow](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(wallNow() - t).count();
    };
    int n = 0;
    for (auto _ : state) {
        const std::string path = folder.Write("game" + std::to_string(n++) + ".ttf", bytes);
        Fnt_AddPrivateFontFile(path.c_str());
        const KitHandle font = Fnt_CreateHandle("Game Font A", 16, -1, 2);
        const platform::gfx::fonts::GlyphCounts before = platform::gfx::fonts::GlyphCountsNow();
        double t = processSeconds();
        auto wall = wallNow();
        benchmark::DoNotOptimize(Fnt_GetStringWidthHandle(text, font));
        engineCpu += processSeconds() - t;
        engineWall += since(wall);
        const platform::gfx::fonts::GlyphCounts after = platform::gfx::fonts::GlyphCountsNow();
        entries += after.indexEntriesRead - before.indexEntriesRead;
        copied += after.tableBytesCopied - before.tableBytesCopied;
        Fnt_DeleteHandle(font);
        Fnt_RemovePrivateFontFile(path.c_str());
        const Spent freeType = freeTypeMetricLoads(bytes, 1, glyphs);
        freeTypeCpu += freeType.cpu;
        freeTypeWall += freeType.wall;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["engine_cpu_ms"] = engineCpu * 1000 / iterations;
    state.counters["engine_wall_ms"] = engineWall * 1000 / iterations;
    state.counters["freetype_cpu_ms"] = freeTypeCpu * 1000 / iterations;
    state.counters["freetype_wall_ms"] = freeTypeWall * 1000 / iterations;
    state.counters["entries_read"] = static_cast<double>(entries) / iterations;
    state.counters["kb_copied"] = static_cast<double>(copied) / 1024 / iterations;
    Fnt_DeleteHandle(takerFont);
    Fnt_RemovePrivateFontFile(takerPath.c_str());
}
BENCHMARK(BM_StrikeIndexNotHeldAgainstFreeType)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
