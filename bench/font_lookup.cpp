// The start's font lookups on desktops of several Japanese faces: the faces
// the default-font choice asks for ("Yu Gothic UI", "Meiryo"), the default
// font and a game's "MS Gothic" made with their fallbacks, each measuring a
// Japanese text. fontconfig and the engine keep what they found for the
// process, so each start is a process of its own (this program again),
// whose fontconfig sees only the desktop's font folders (and the system's
// rules); its cache is made once, before the starts measured, as a desktop
// has it. An IPA desktop finds its families by name; one of VL Gothic finds
// it further down the list of known families; Misaki, a family the engine
// does not name, is what fontconfig finds for Japanese, and DejaVu alone asks
// fontconfig for Japanese and finds none. A desktop whose Japanese face
// lacks some of fontconfig's Japanese set (as M+ does; here a face of the
// texts' characters alone) has each character looked up in fontconfig's
// order. The time is the wall time of those calls in the started process;
// cpu_ms their processor time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/fnt.h"
#include "platform/text/unicode.h"
#include "platform/window/win.h"
#include "support/cpu_clock.h"
#include "support/font_writer.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"

namespace {

constexpr char kStartVariable[] = "ENGINE_BENCH_FONT_START";
constexpr char kDefaultText[] = "起動中です、初期化処理を行っています";
constexpr char kGameText[] = "むかしむかし、ある山奥の村に";

// In the started process: the lookups, then their times on standard output.
int fontStart() {
    Win_SetScreenMode(640, 480, 32, 60);
    HeadlessPlatform platform;
    if (!platform.Started()) return 1;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const char* face = Fnt_FaceExists("Yu Gothic UI", -1) ? "Yu Gothic UI"
                       : Fnt_FaceExists("Meiryo", -1)     ? "Meiryo"
                                                          : "MS Gothic";
    Fnt_SetDefaultFace(face, 7);
    const int width = Fnt_GetStringWidth(kDefaultText);
    const KitHandle font = Fnt_CreateHandle("MS Gothic", 22, -1, 0);
    const int gameWidth = Fnt_GetStringWidthHandle(kGameText, font);
    const double cpu = CpuClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("font start: %.9f %.9f %d\n", wall, cpu, width > 0 && gameWidth > 0 ? 1 : 0);
    return 0;
}

struct Measured {
    double wall = 0, cpu = 0;
    bool drawn = false;
};

Measured startOn(const std::string& config) {
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    const std::string command = std::string("env ") + kStartVariable + "=1 FONTCONFIG_FILE='" + config +
                                "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + self + "'";
    Measured m;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return m;
    char line[256];
    int drawn = 0;
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "font start: %lf %lf %d", &m.wall, &m.cpu, &drawn) == 3) m.drawn = drawn == 1;
    pclose(pipe);
    return m;
}

void fontLookupAtStart(benchmark::State& state, std::vector<std::string> folders, bool textFace = false) {
    for (const std::string& f : folders)
        if (!std::filesystem::is_directory(f)) {
            state.SkipWithError((f + " is not installed").c_str());
            return;
        }
    TempFolder folder;
    if (textFace) {
        TestFaceDesign face;
        face.family = "Text Face";
        face.characters = Utf8ToCodePoints(std::string(kDefaultText) + kGameText);
        folders.push_back(folder.Path() + "faces");
        folder.Write("faces/text.ttf", TestFace(face));
    }
    std::string config = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
    for (const std::string& f : folders)
        config += "  <dir>" + f + "</dir>\n";
    config += "  <cachedir>" + folder.Path() + "cache</cachedir>\n";
    config += "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n";
    const std::string file = folder.Write("fonts.conf", config);
    startOn(file);
    double cpu = 0;
    bool drawn = true;
    for (auto _ : state) {
        const Measured m = startOn(file);
        drawn = drawn && m.drawn;
        cpu += m.cpu;
        state.SetIterationTime(m.wall);
    }
    if (!drawn) state.SkipWithError("the start measured no text");
    state.counters["cpu_ms"] = cpu * 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

const std::string kIpa = "/usr/share/fonts/opentype/ipafont-gothic";
const std::string kIpaMincho = "/usr/share/fonts/opentype/ipafont-mincho";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu";
const std::string kVlGothic = "/usr/share/fonts/truetype/vlgothic";
const std::string kMisaki = "/usr/share/fonts/truetype/misaki";

void BM_FontLookupAtStartIpa(benchmark::State& state) {
    fontLookupAtStart(state, {kIpa, kIpaMincho, kDejaVu});
}
BENCHMARK(BM_FontLookupAtStartIpa)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FontLookupAtStartVlGothic(benchmark::State& state) {
    fontLookupAtStart(state, {kVlGothic, kDejaVu});
}
BENCHMARK(BM_FontLookupAtStartVlGothic)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FontLookupAtStartMisakiByLanguage(benchmark::State& state) {
    fontLookupAtStart(state, {kMisaki, kDejaVu});
}
BENCHMARK(BM_FontLookupAtStartMisakiByLanguage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_FontLookupAtStartByCharacter(benchmark::State& state) {
    fontLookupAtStart(state, {kDejaVu}, true);
}
BENCHMARK(BM_FontLookupAtStartByCharacter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FontLookupAtStartDejaVuAlone(benchmark::State& state) {
    fontLookupAtStart(state, {kDejaVu});
}
BENCHMARK(BM_FontLookupAtStartDejaVuAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv(kStartVariable)) return fontStart();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
