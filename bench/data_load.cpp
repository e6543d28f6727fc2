// Loading a large game's data: 2,000 common events of 200 commands and 200
// maps of 100x100 tiles with 100 events each, written by the test writers.
// bytes_per_second is the load rate; the memory-read benchmark times a plain
// copy of the same bytes for comparison. Then the lookups alone: every file
// of a game's data folder opened by name through the archive table, as the
// engine finds its images and sounds, with the game folder four folders
// below the top: named as they stand on disk, in another letter case, and
// Japanese names stored on disk in the game's code page (as an unpacker that
// keeps the archive's bytes leaves them) asked for in UTF-8, and the same
// names as unzip leaves them (the code page's bytes through its table),
// found only after every other form has been tried; Japanese names that are
// missing, which try every form, and the making of unzip's form alone. Then
// one scan of a folder of 10,000 names, half of them Japanese in the code
// page, as after every change of the folder. Then the string command's
// existence check ("<<GET_FILE_EXIST>>") in a folder of 20,000 names, as a
// game asks whether a save or a picture is there. Then the names of a
// folder of 10,000 read as a game's folder list gives them, and the list
// itself. Last, the start's look at the names beneath a game folder, which
// tells how they stand.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "base/paths.h"
#include "base/size_limits.h"
#include "base/text_encoding.h"
#include "commands/string_file_operations.h"
#include "data/archive/archive_file_table.h"
#include "data/common_event.h"
#include "data/event_command.h"
#include "data/map_data.h"
#include "interpreter/game_event_interpreter.h"
#include "platform/files/disk_names.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/system/sys.h"
#include "support/common_event_writer.h"
#include "support/event_command_writer.h"
#include "support/headless_platform.h"
#include "support/map_writer.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"

namespace {

constexpr int kCommonEvents = 2000;
constexpr int kCommandsPerEvent = 200;
constexpr int kMaps = 200;
constexpr int kMapSide = 100;
constexpr int kEventsPerMap = 100;
constexpr int kCommandsPerPage = 20;

// A mix like an authored script: variable operations, messages, branches,
// calls and a move route now and then.
std::vector<EventCommand> script(int count) {
    std::vector<EventCommand> commands;
    commands.reserve(static_cast<size_t>(count));
    for (int i = 0; i + 1 < count; ++i) {
        switch (i % 5) {
            case 0:
                commands.push_back(MakeEventCommand({121, 1000000 + i, 2000000, 5, 0x100}, {}, 1));
                break;
            case 1:
                commands.push_back(
                    MakeEventCommand({101}, {"こんにちは、\\cself[0]さん。今日はいい天気ですね。"}));
                break;
            case 2:
                commands.push_back(MakeEventCommand({111, 1, 1000001, 0, 0x10}, {}, 1));
                break;
            case 3:
                commands.push_back(MakeEventCommand({210, 500023, 0, 2, 3, 4, 0}, {"引数", ""}, 2));
                break;
            default: {
                EventCommand move = MakeEventCommand({201, -1, 0});
                MoveRoute route;
                route.commands = {MakeMoveCommand(1), MakeMoveCommand(2), MakeMoveCommand(14, {30})};
                move.routes = {route};
                commands.push_back(move);
            }
        }
    }
    commands.push_back(MakeEventCommand({0}));
    return commands;
}

struct LargeGame {
    HeadlessPlatform platform;
    TempFolder folder;
    std::vector<std::vector<uint8_t>> files;  // the same bytes, kept for the memory read
    int64_t bytes = 0;

    LargeGame() {
        DataPath = folder / "Data/";
        DataFolderName = DataPath;
        std::vector<CommonEvent> events(kCommonEvents);
        const std::vector<EventCommand> commands = script(kCommandsPerEvent);
        for (int i = 0; i < kCommonEvents; ++i) {
            events[static_cast<size_t>(i)].name = "コモン" + std::to_string(i);
            events[static_cast<size_t>(i)].commands = commands;
        }
        add("BasicData/CommonEvent.dat", MakeCommonEventFile(events));

        MapData map;
        map.header.width = kMapSide;
        map.header.height = kMapSide;
        map.SizeLayers();
        for (auto& layer : map.layers)
            for (size_t x = 0; x < layer.size(); ++x)
                for (size_t y = 0; y < layer[x].size(); ++y)
                    layer[x][y] = static_cast<int32_t>((x * 7 + y) % 300);
        MapEvent event;
        event.name = "村人";
        event.pages[0].graphicName = "CharaChip/villager.png";
        event.pages[0].commands = script(kCommandsPerPage);
        for (int i = 0; i < kEventsPerMap; ++i) {
            event.id = i;
            event.x = i % kMapSide;
            map.events.push_back(event);
        }
        for (int m = 0; m < kMaps; ++m)
            add(mapName(m), MakeMapFile(map));
    }

    static std::string mapName(int m) { return "MapData/Map" + std::to_string(m) + ".mps"; }

    void add(const std::string& name, std::vector<uint8_t> file) {
        folder.Write("Data/" + name, file);
        bytes += static_cast<int64_t>(file.size());
        files.push_back(std::move(file));
    }
};

LargeGame& game() {
    static auto* instance = new LargeGame();
    return *instance;
}

void BM_LoadLargeGame(benchmark::State& state) {
    LargeGame& g = game();
    std::vector<CommonEvent> events;
    MapData map;
    for (auto _ : state) {
        if (LoadCommonEvents(events, "BasicData/CommonEvent.dat") != 1) state.SkipWithError("common events");
        for (int m = 0; m < kMaps; ++m)
            if (!map.Load(LargeGame::mapName(m))) state.SkipWithError("map");
        benchmark::DoNotOptimize(events.data());
        benchmark::DoNotOptimize(map.events.data());
    }
    state.SetBytesProcessed(state.iterations() * g.bytes);
    state.counters["file_bytes"] = static_cast<double>(g.bytes);
}
BENCHMARK(BM_LoadLargeGame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReadSameBytesFromMemory(benchmark::State& state) {
    LargeGame& g = game();
    std::vector<uint8_t> target;
    for (auto _ : state) {
        for (const auto& file : g.files) {
            target.resize(file.size());
            std::memcpy(target.data(), file.data(), file.size());
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * g.bytes);
}
BENCHMARK(BM_ReadSameBytesFromMemory)->Unit(benchmark::kMillisecond);

// How a benchmark names its files, and how they stand on disk.
enum class NameForm {
    AsOnDisk,
    OtherLetterCase,
    CodePageOnDisk,
    UnzippedOnDisk,
    UnzippedFromUtf8OnDisk,
    ReadAsCp437OnDisk,
    Utf8ReadAsCp437OnDisk
};

// Small files in the folders a game's images and sounds live in.
struct ManyFiles {
    TempFolder folder;
    std::string game = folder.Path() + "home/player/Games/Large/";
    std::vector<std::string> names;  // as the game asks for them

    explicit ManyFiles(NameForm form) {
        const bool japanese = form != NameForm::AsOnDisk && form != NameForm::OtherLetterCase;
        const std::vector<std::string> kinds =
            japanese ? std::vector<std::string>{"キャラチップ", "マップチップ", "ピクチャ", "効果音", "曲"}
                     : std::vector<std::string>{"CharaChip", "MapChip", "Picture", "SE", "BGM"};
        for (const std::string& kind : kinds)
            for (int i = 0; i < 100; ++i) {
                const std::string name =
                    "Data/" + kind + "/" + (japanese ? "画像" : "file") + std::to_string(i) + ".png";
                const std::string onDisk =
                    form == NameForm::CodePageOnDisk           ? Utf8ToCodePage(name.c_str(), "932")
                    : form == NameForm::UnzippedOnDisk         ? UnzippedPath(name)
                    : form == NameForm::UnzippedFromUtf8OnDisk ? FormedPath(name, GameNameForm::UnzippedUtf8)
                    : form == NameForm::ReadAsCp437OnDisk      ? FormedPath(name, GameNameForm::Cp437)
                    : form == NameForm::Utf8ReadAsCp437OnDisk  ? FormedPath(name, GameNameForm::Cp437Utf8)
                                                               : name;
                folder.Write(game.substr(folder.Path().size()) + onDisk, std::string(1024, 'x'));
                std::string asked = name;
                if (form == NameForm::OtherLetterCase)
                    for (char& c : asked)
                        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                names.push_back(game + asked);
            }
    }
};

void openDataFilesByName(benchmark::State& state, NameForm form) {
    static std::map<NameForm, ManyFiles*> files;
    if (!files.count(form)) files[form] = new ManyFiles(form);
    const ManyFiles& f = *files[form];
    GameFiles_OpenFolder(f.game);
    Fil_SetCurrentDir(f.game.c_str());
    Fil_EnableArchive();
    Fil_SetArchiveExtension("zerk");
    char head[16];
    for (auto _ : state) {
        for (const std::string& name : f.names) {
            const KitHandle file = Fil_OpenRead(name.c_str());
            if (file == 0 || Fil_Read(head, sizeof head, file) != sizeof head)
                state.SkipWithError("not read");
            Sys_DeleteHandle(file);
        }
    }
    ArchiveModuleEnd();
    GameFiles_OpenFolder("");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.names.size()));
}

void BM_OpenDataFilesByName(benchmark::State& state) {
    openDataFilesByName(state, NameForm::AsOnDisk);
}
BENCHMARK(BM_OpenDataFilesByName)->Unit(benchmark::kMillisecond);

void BM_OpenDataFilesInAnotherLetterCase(benchmark::State& state) {
    openDataFilesByName(state, NameForm::OtherLetterCase);
}
BENCHMARK(BM_OpenDataFilesInAnotherLetterCase)->Unit(benchmark::kMillisecond);

void BM_OpenDataFilesNamedInTheCodePage(benchmark::State& state) {
    openDataFilesByName(state, NameForm::CodePageOnDisk);
}
BENCHMARK(BM_OpenDataFilesNamedInTheCodePage)->Unit(benchmark::kMillisecond);

void BM_OpenDataFilesNamedAsUnzipLeftThem(benchmark::State& state) {
    openDataFilesByName(state, NameForm::UnzippedOnDisk);
}
BENCHMARK(BM_OpenDataFilesNamedAsUnzipLeftThem)->Unit(benchmark::kMillisecond);

// As unzip leaves names stored in UTF-8 (argument 0), as a reader of CP437
// leaves them kept in the code page (1) or stored in UTF-8 (2): each found
// after every form before it.
void BM_OpenDataFilesNamedAsOtherUnpackersLeftThem(benchmark::State& state) {
    const NameForm forms[] = {NameForm::UnzippedFromUtf8OnDisk, NameForm::ReadAsCp437OnDisk,
                              NameForm::Utf8ReadAsCp437OnDisk};
    openDataFilesByName(state, forms[state.range(0)]);
}
BENCHMARK(BM_OpenDataFilesNamedAsOtherUnpackersLeftThem)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Each Japanese name of the game in a folder beside it that does not hold
// it: every form is tried, unzip's last.
void BM_LookUpMissingJapaneseNames(benchmark::State& state) {
    static auto* files = new ManyFiles(NameForm::CodePageOnDisk);
    GameFiles_OpenFolder(files->game);
    std::vector<std::string> missing;
    for (const std::string& name : files->names) {
        const size_t slash = name.rfind('/');
        missing.push_back(name.substr(0, slash) + "/無" + name.substr(slash + 1));
    }
    for (auto _ : state) {
        for (const std::string& name : missing) {
            bool exists = true;
            Fil_ResolvePlainPath(name, &exists);
            if (exists) state.SkipWithError("found");
        }
    }
    GameFiles_OpenFolder("");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(missing.size()));
}
BENCHMARK(BM_LookUpMissingJapaneseNames)->Unit(benchmark::kMillisecond);

// The part of each lookup above that is unzip's form: made from the name.
void BM_MakeUnzippedForms(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i)
        names.push_back("無画像" + std::to_string(i) + ".png");
    FormedName form;
    for (auto _ : state) {
        for (const std::string& name : names)
            if (!FormedNameOf(GameNameForm::Unzipped, name, 932, &form)) state.SkipWithError("no form");
        benchmark::DoNotOptimize(form.bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_MakeUnzippedForms)->Unit(benchmark::kMillisecond);

// A folder holding count pictures beneath the folder named (ending in "/"),
// half of them named in Japanese and standing on disk in the code page.
TempFolder* folderOfPictures(const std::string& pictures, int count) {
    auto* folder = new TempFolder();
    for (int i = 0; i < count; ++i) {
        const std::string name =
            i % 2 ? pictures + "pict" + std::to_string(i) + ".png"
                  : Utf8ToCodePage((pictures + "画像" + std::to_string(i) + ".png").c_str(), "932");
        folder->Write(name, "x");
    }
    return folder;
}

// Gives the folder another modification time, as when a file in it changes.
void changeFolder(const std::string& folder, int64_t* tick) {
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000000 + ++*tick, 0}};
    utimensat(AT_FDCWD, folder.c_str(), times, 0);
}

// One name looked up in a folder of 10,000 right after the folder changed:
// the scan is nearly all of it. Asked in another letter case (argument 0) the
// name is found as it stands; asked by its Japanese name (1), every name is
// read in the code page as well.
void BM_ScanFolderOf10000Names(benchmark::State& state) {
    static auto* folder = folderOfPictures("Picture/", 10000);
    const std::string game = folder->Path();
    GameFiles_OpenFolder(game);
    const std::string asked = game + (state.range(0) ? "Picture/画像5000.PNG" : "Picture/PICT4999.PNG");
    const std::string pictures = game + "Picture";
    int64_t tick = 0;
    for (auto _ : state) {
        changeFolder(pictures, &tick);
        bool exists = false;
        Fil_ResolvePlainPath(asked, &exists);
        if (!exists) state.SkipWithError("not found");
    }
    GameFiles_OpenFolder("");
}
BENCHMARK(BM_ScanFolderOf10000Names)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "<<GET_FILE_EXIST>>" asked of a folder of 20,000 names, half of them
// Japanese in the code page: a picture asked for in another letter case
// (argument 0), a Japanese one by its text (1), a name that is not there (2),
// each in a folder that stays as it is; the first again right after the
// folder changed, as after a save (3); and a wildcard (4). The time is per
// check, wall and processor.
void BM_FileExistsInAFolderOf20000Names(benchmark::State& state) {
    static auto* folder = folderOfPictures("Data/Picture/", 20000);
    const char* const asked[] = {"Data/Picture/PICT4999.PNG", "Data/Picture/画像5000.png",
                                 "Data/Picture/pict5000.png", "Data/Picture/PICT4999.PNG",
                                 "Data/Picture/pict4*9.png"};
    const std::string question = std::string("<<GET_FILE_EXIST>>") + asked[state.range(0)];
    const bool changing = state.range(0) == 3;
    const std::string expected = state.range(0) == 2 ? "0" : "1";
    const std::string savedGameFolder = GameFolder;
    GameFolder = folder->Path();
    GameFiles_OpenFolder(GameFolder);
    Fil_SetCurrentDir(GameFolder.c_str());
    Fil_EnableArchive();
    Fil_SetArchiveExtension("zerk");
    Game_EventInterpreter interpreter;
    const EventCommand command = MakeEventCommand({122, 3000001, 5 << 8, 0}, {question});
    const std::string pictures = folder->Path() + "Data/Picture";
    int64_t tick = 0;
    for (auto _ : state) {
        if (changing) changeFolder(pictures, &tick);
        if (ReadTextFileOrInformation(interpreter, command, question) != expected)
            state.SkipWithError("wrong answer");
    }
    ArchiveModuleEnd();
    GameFiles_OpenFolder("");
    GameFolder = savedGameFolder;
}
BENCHMARK(BM_FileExistsInAFolderOf20000Names)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The names of a folder of 10,000 read as a game's folder list gives them,
// half of them Japanese: in UTF-8 (argument 0), kept in the code page (1), as
// unzip leaves them (2), as it leaves them stored in UTF-8 (3), read as CP437
// (4), stored in UTF-8 and read as CP437 (5), each in a game whose names
// stand so (benchName). Each is listed under a name that finds it in the
// folder.
const GameNameForm kBenchForms[] = {GameNameForm::NotShown, GameNameForm::CodePage,
                                    GameNameForm::Unzipped, GameNameForm::UnzippedUtf8,
                                    GameNameForm::Cp437,    GameNameForm::Cp437Utf8};

// The Japanese name of file i of a folder in a form: of kanji and katakana,
// or in the forms the other unpackers leave, of kanji that read back as one
// name alone (the katakana "ン" comes out as other kana do).
std::string benchName(int64_t i, int form) {
    return form >= 3 ? "勇者" + std::to_string(i) + "_月夜.png"
                     : "主人公画像" + std::to_string(i) + "_ウィンドウ.png";
}

std::string inBenchForm(const std::string& name, int form) {
    if (form == 0) return name;
    if (form == 1) return Utf8ToCodePage(name.c_str(), "932");
    return FormedPath(name, kBenchForms[form]);
}

void BM_FolderNamesAsText(benchmark::State& state) {
    const int form = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i) {
        const std::string name = i % 2 ? "pict" + std::to_string(i) + ".png" : benchName(i, form);
        names.push_back(i % 2 ? name : inBenchForm(name, form));
    }
    std::sort(names.begin(), names.end());
    for (auto _ : state) {
        const std::vector<std::string> texts = FolderNamesAsText(names, 932, kBenchForms[form]);
        if (std::find(texts.begin(), texts.end(), benchName(0, form)) == texts.end())
            state.SkipWithError("a name not read");
    }
}
BENCHMARK(BM_FolderNamesAsText)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The string command's folder list of 10,000 names on disk, half of them
// Japanese, as a game asks for it, in each form of BM_FolderNamesAsText. The
// start has looked at the names beneath the game folder, so that they have
// shown how its names stand. Each list reads the folder afresh.
void BM_ListFolderOf10000Names(benchmark::State& state) {
    const int form = static_cast<int>(state.range(0));
    TempFolder folder;
    for (int i = 0; i < 10000; ++i) {
        const std::string name = i % 2 ? "pict" + std::to_string(i) + ".png" : benchName(i, form);
        folder.Write("Data/Picture/" + (i % 2 ? name : inBenchForm(name, form)), "x");
    }
    const std::string savedGameFolder = GameFolder;
    GameFolder = folder.Path();
    GameFiles_OpenFolder(GameFolder);
    Fil_SetNameCodePage(932);
    if (Fil_DecideGameNameForm(GameFolder, GameFolder + "Data/", kNameFormCeilings) != kBenchForms[form])
        state.SkipWithError("the names showed another form");
    for (auto _ : state) {
        const std::optional<std::string> list = ListFolder("Data/Picture");
        if (!list || list->find(benchName(0, form)) == std::string::npos)
            state.SkipWithError("a name not listed");
    }
    GameFiles_OpenFolder("");
    GameFolder = savedGameFolder;
}
BENCHMARK(BM_ListFolderOf10000Names)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// BM_DecideGameNameForm's Western game: 10,000 files in 100 folders, the
// names of every other one with accented letters, in a form.
void decideWesternNameForm(benchmark::State& state, GameNameForm form) {
    static const char* const kWords[] = {"Café", "Smørrebrød", "Fußball", "Guðrún", "Ñandú", "Þór", "Crème"};
    TempFolder folder;
    for (int64_t i = 0; i < 10000; ++i) {
        const std::string number = std::to_string(i);
        std::string bytes = "pict" + number + ".png";
        FormedName formed;
        if (i % 2 == 0 && FormedNameOf(form, kWords[i / 2 % 7] + number + ".png", 1252, &formed))
            bytes = formed.bytes;
        folder.Write("Data/" + std::to_string(i % 100) + "/" + bytes, "x");
    }
    GameFiles_OpenFolder(folder.Path());
    Fil_SetNameCodePage(1252);
    int64_t looked = 0;
    for (auto _ : state) {
        if (Fil_DecideGameNameForm(folder.Path(), folder.Path() + "Data/", kNameFormCeilings) != form)
            state.SkipWithError("another form");
        looked += 10000;
    }
    state.SetItemsProcessed(looked);
    Fil_SetNameCodePage(932);
    GameFiles_OpenFolder("");
}

// The start's look at the names beneath a game folder to tell how they
// stand: a game of 10,000 files in 100 folders, half of them named in
// Japanese, in UTF-8 (argument 0), kept in the code page (1), as unzip leaves
// them (2), where they read in the code page too ("主人公" as "ﾄﾕﾉlⅸ") and
// one name in the last folder shows unzip's form; and the ceilings (3): the
// data folder and kMaxNameFormFolders - 1 folders beneath it, which hold
// kMaxNameFormNames names in all, all Japanese and as unzip leaves them, where
// no name shows a form: each is looked at in every form, the most a look
// costs. Each look lists the folders afresh, as a start does. Then the
// 10,000 (of BM_FolderNamesAsText's names) as unzip leaves them stored in
// UTF-8 (4), read as CP437 (5), stored in UTF-8 and read as CP437 (6). Then
// a Western game (code page 1252) whose names Windows' zip stored in CP850,
// kept so (7) and read as CP437 (8), half of them with accented letters.
void BM_DecideGameNameForm(benchmark::State& state) {
    const int form = static_cast<int>(state.range(0));
    if (form >= 7) {
        decideWesternNameForm(state, form == 7 ? GameNameForm::Oem : GameNameForm::OemCp437);
        return;
    }
    const bool ceiling = form == 3;
    const int64_t folders = ceiling ? kMaxNameFormFolders - 1 : 100;
    const int64_t files = ceiling ? kMaxNameFormNames - folders : 10000;
    TempFolder folder;
    for (int64_t i = 0; i < files; ++i) {
        const std::string number = std::to_string(i);
        const std::string name = i % 2 && !ceiling ? "pict" + number + ".png"
                                 : form >= 4       ? benchName(i, form - 1)
                                                   : "主人公" + number + "_ウィンドウ.png";
        FormedName unzipped;
        std::string bytes = name;
        if (i % 2 == 0 && form == 1) bytes = Utf8ToCodePage(name.c_str(), "932");
        if ((i % 2 == 0 || ceiling) && form >= 2 && form <= 3 &&
            FormedNameOf(GameNameForm::Unzipped, name, 932, &unzipped))
            bytes = unzipped.bytes;
        if (i % 2 == 0 && form >= 4) bytes = inBenchForm(name, form - 1);
        folder.Write("Data/" + std::to_string(i % folders) + "/" + bytes, "x");
    }
    if (form == 2) folder.Write("Data/z/" + UnzippedPath("キー.png"), "x");
    GameFiles_OpenFolder(folder.Path());
    Fil_SetNameCodePage(932);
    const GameNameForm expected[] = {
        GameNameForm::NotShown,     GameNameForm::CodePage, GameNameForm::Unzipped, GameNameForm::NotShown,
        GameNameForm::UnzippedUtf8, GameNameForm::Cp437,    GameNameForm::Cp437Utf8};
    int64_t looked = 0;
    for (auto _ : state) {
        if (Fil_DecideGameNameForm(folder.Path(), folder.Path() + "Data/", kNameFormCeilings) !=
            expected[form])
            state.SkipWithError("another form");
        looked += files;
    }
    state.SetItemsProcessed(looked);
    GameFiles_OpenFolder("");
}
BENCHMARK(BM_DecideGameNameForm)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
