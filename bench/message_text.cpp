// A 4-line, 120-character Japanese message with colour codes and ruby, laid
// out and drawn in full every frame, as a message window does with a text
// that changes. Reports microseconds per frame; the font handles and glyphs
// stay cached between frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "base/paths.h"
#include "data/game_basic_data.h"
#include "platform/graphics/gfx.h"
#include "platform/window/win.h"
#include "screen/font_table.h"
#include "screen/message_renderer.h"
#include "shell/engine_globals.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/database_writer.h"
#include "support/headless_platform.h"
#include "support/message_token_writer.h"
#include "support/temp_folder.h"
#include "variables/database_startup.h"

namespace {

// 30 characters a line: kana, kanji, a colour change and one ruby group.
std::string benchMessage() {
    const std::string colour1 = MessageTokenBytes(2, 1), colour0 = MessageTokenBytes(2, 0);
    const std::string ruby = MessageTokenBytes(9) + "漢字,かんじ]";
    const std::string lines[4] = {
        "むかしむかし、ある" + colour1 + "山奥" + colour0 + "の村に" + ruby + "を読むのが好きな少年が住んで",
        "いました。少年は毎朝" + colour1 + "早起き" + colour0 + "して、" + ruby + "の本を開いては声に出",
        "して読みました。村の人々は" + colour1 + "その声" + colour0 + "を聞いて" + ruby + "の音を覚えま",
        "した。やがて村中の子どもたちが" + colour1 + "集まり" + colour0 + "、" + ruby + "を学ぶようになりま",
    };
    return lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3];
}

void BM_MessageTextFrame(benchmark::State& state) {
    RestoreGlobalsBeforeStartup();
    Win_SetScreenMode(640, 480, 32, 60);
    HeadlessPlatform platform;
    TempFolder folder;
    GameFolder = folder.Path();
    DataFolderName = DataPath = folder.Path() + "Data/";
    SmallGameDatabases dbs = MakeSmallGameDatabases();
    DbTypeSpec colours;
    colours.name = "Colors";
    colours.fields = {{"R", 1, 0}, {"G", 1, 0}, {"B", 1, 0}};
    colours.entries = {{{255, 255, 255}, {}}, {{255, 200, 80}, {}}};
    dbs.system.types[12] = colours;
    WriteSmallGameDatabases(folder, dbs);
    LoadDatabases(false);
    LoadedBasicData = GameBasicData();
    LoadedBasicData.FontModeSetting = 0;  // anti-aliased, the usual setting
    SystemState = SystemStateRecord();
    Game_RuntimeState = RuntimeStateRecord{};
    SelectDefaultFonts();

    MessageText text;
    text.SourceText = benchMessage();
    text.OriginX = 16.0f;
    text.OriginY = 300.0f;
    int64_t frames = 0;
    double micros = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Gfx_ClearDrawScreen();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        text.LaidOutText.clear();
        DrawMessageText(text, false);
        text.RevealPos = 1e6;
        DrawMessageText(text, true);
        micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    state.counters["us_per_frame"] = micros / static_cast<double>(frames);
    state.counters["created_fonts"] = FontTable.CreatedCount;
    RestoreGlobalsBeforeStartup();
}
BENCHMARK(BM_MessageTextFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
