#include "shell/game_main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/error_report.h"
#include "base/lowered_ceilings.h"
#include "base/paths.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "data/archive/archive_variant.h"
#include "data/game_basic_data.h"
#include "data/game_data_search.h"
#include "download/game_download.h"
#include "interpreter/text_codes.h"
#include "platform/audio/snd.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/files/log.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/libraries/search_paths.h"
#include "platform/system/sys.h"
#include "platform/text/txt.h"
#include "platform/window/message_box.h"
#include "platform/window/win.h"
#include "save/pending_saves.h"
#include "shell/archive_mount.h"
#include "shell/command_line.h"
#include "shell/debug_window.h"
#include "shell/engine_globals.h"
#include "shell/engine_trace.h"
#include "shell/game_ini.h"
#include "shell/graphics_restore.h"
#include "shell/main_window_hook.h"
#include "shell/monitor_list.h"
#include "shell/program_restart.h"
#include "shell/reset_loop.h"
#include "shell/scene_object.h"
#include "shell/screen_setup.h"
#include "shell/shutdown.h"
#include "shell/start_links.h"
#include "shell/startup_caption.h"
#include "shell/window_state.h"
#include "sound/midi_player.h"
#include "state/system_state.h"
#include "texts/localized_text.h"
#include "variables/database_startup.h"

namespace {

// The executable's file version, major and minor: 3.360.
constexpr int32_t kFileVersionMajor = 3;
constexpr int32_t kFileVersionMinor = 360;
// The longest executable folder (in UTF-16 units) the engine starts from.
constexpr size_t kMaxFolderLength = 210;
// Colour depth of the desktop: always 32 bits here.
constexpr int32_t kDesktopColourDepth = 32;

void logInTestPlay(const char* text) {
    if (TestPlay) Log_Write(text);
}

// SIGTERM, SIGINT or SIGHUP ends the start as it ends the play: "Game.ini" gets back
// the player's frame skip, which the frames would have taken from there (the
// state's copy was made before "Game.ini" was read).
[[noreturn]] void endStartOnSignal() {
    SystemState.FrameSkipSetting = FrameSkipMode;
    ShutdownAndExit(0);
}

// The game is the first place the engine was started from that holds one:
// a link in a game folder makes that folder the game, and a link to a game's
// Game placed elsewhere (a desktop, a folder on PATH) leads to the game. Each
// place is looked at as the game folder it may become, so that nothing above
// it is looked at, with the data folder the player may have named outside it.
// False when none holds a game; the place as invoked stays then, and tried
// holds every folder looked at.
bool chooseGameFolder(const CommandLineOptions& options, std::vector<std::string>* tried) {
    std::vector<std::string> basicDataFolders;
    if (options.basic) basicDataFolders.push_back(*options.basic);
    if (options.basic2) basicDataFolders.push_back(*options.basic2);
    basicDataFolders.push_back("BasicData/");
    for (const ExecutablePlace& place : ExecutablePlaces()) {
        tried->push_back(place.folder);
        if (!GameFiles_OpenFolder(place.folder)) continue;
        GameFiles_OpenDataFolder(place.folder + DataFolderName);
        if (!FolderHoldsGameData(place.folder, basicDataFolders)) continue;
        UseExecutablePlace(place);
        return true;
    }
    GameFiles_OpenFolder("");
    return false;
}

// Without a display the game would play unseen: one line says so, to the
// terminal, so in the system's language whatever the game chose. SDL finds a
// display through these variables.
void reportNoDisplay() {
    LanguageIndex = Sys_LocaleLanguageName() == "Japanese" ? 0 : 1;
    std::string named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) named += std::string(named.empty() ? "" : ", ") + name + "=" + value;
    }
    const std::string line =
        named.empty()
            ? std::string(LocalizedText("画面が見つかりませんでした（DISPLAY も WAYLAND_DISPLAY もあり"
                                        "ません）。画面なしで動かすには SDL_VIDEODRIVER=dummy を指定"
                                        "してください。"))
            : FormatText(LocalizedText("画面を開けませんでした（%s）。画面なしで動かすには "
                                       "SDL_VIDEODRIVER=dummy を指定してください。"),
                         named.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void applyCommandLine(const CommandLineOptions& options) {
    TestPlay = options.testPlay ? 1 : 0;
    DebugWindowEnabled = options.debugWindow ? 1 : 0;
    if (options.dataFolder) DataFolderName = *options.dataFolder;
}

// False (after its box) when a basic-data folder given on the command line
// could leave the data folder.
bool chooseBasicDataFolders(const CommandLineOptions& options) {
    BasicDataFolders.clear();
    if (options.basic) BasicDataFolders.push_back(*options.basic);
    if (options.basic2) BasicDataFolders.push_back(*options.basic2);
    BasicDataFolders.push_back("BasicData/");
    for (size_t i = 0; i + 1 < BasicDataFolders.size(); ++i) {
        const std::string& entry = BasicDataFolders[i];
        if (entry.find(':') == std::string::npos && entry.find("..") == std::string::npos) continue;
        const std::string text = FormatText(
            LocalizedText(
                "引数 %s に「..」や「:」の文字は使用できません。\r\n起動を中断します。\r\n\r\n[ %s ]"),
            "-basic / -basic2", entry.c_str());
        ReportStartupStop(text, "Error!");
        return false;
    }
    return true;
}

void findBasicDataFolder() {
    for (size_t i = 0; i + 1 < BasicDataFolders.size(); ++i) {
        const std::string& entry = BasicDataFolders[i];
        const std::string path = ReplaceAll(DataPath + entry + "Game.dat", "/", "\\");
        FileFindEntry found;
        FileFindHandle find = Fil_FindFirst(path.c_str(), &found);
        if (find != -1) {
            Fil_FindClose(find);
            BasicDataFolderName = entry;
            BasicDataFolderNameW = Utf8ToUtf16(entry);
            return;
        }
    }
}

void chooseScreen() {
    const GameBasicData& data = LoadedBasicData;
    ScreenSettings settings;
    settings.tileSizeSetting = data.TileSizeSetting;
    settings.widthSetting = data.ScreenWidthSetting;
    settings.heightSetting = data.ScreenHeightSetting;
    settings.customScreenSize = data.CustomScreenSizeSetting;
    settings.frameRate = static_cast<int8_t>(data.FrameRateSetting.Get());
    const ScreenChoice choice = ChooseScreen(settings, TileSize);
    TileSize = choice.tileSize;
    ScreenWidth = choice.width;
    ScreenHeight = choice.height;
    PixelScale = choice.pixelScale;
    TicksPerFrame = choice.ticksPerFrame;
    const int32_t colourBits = kDesktopColourDepth == 16 ? 16 : 32;
    Win_SetScreenMode(ScreenWidth, ScreenHeight, colourBits, 60);
    Win_EnableUserResize(true);
    Gfx_SetScreenScaleFilter(data.DrawFilterSetting == 1 ? 0 : 1);
}

void applyWindowMode() {
    if (WindowModeFlag == -1) {
        Win_SetFullScreenNative(true);
        ChangeWindowMode(0);
    } else if (WindowModeFlag == 0) {
        ChangeWindowMode(0);
    } else {
        ChangeWindowMode(WindowModeFlag == 1 ? 1 : 0);
    }
}

void chooseWindowScale() {
    Win_SetWindowScale(1.0, -1.0);
    float scale = (WindowScaleSetting <= 0 ? 1000 : WindowScaleSetting) / 1000.0f;
    double cx = 0, cy = 0;
    MaximisedClientSize(&cx, &cy);
    const float fit = std::min(static_cast<float>(cx / ScreenWidth), static_cast<float>(cy / ScreenHeight));
    if (!(fit > scale)) scale = fit;
    Win_SetWindowScale(scale, -1.0);
}

// The display the game started on, for the debug window: the one under the
// mouse cursor among those collected, unless a display was chosen by number.
// The displays are known once the platform runs.
void recordStartMonitor() {
    StartMonitorRect = MonitorRect{};
    if (Display_Number > 0) return;
    MonitorRect rects[32];
    MonitorList list{rects, 0, 32};
    CollectAllMonitors(&list);
    MonitorRect current;
    if (!Win_GetMonitorWorkArea(Win_GetSelectedMonitor(), &current)) return;
    for (int32_t i = 0; i < list.count; ++i) {
        const MonitorRect& r = rects[i];
        if (r.left == current.left && r.top == current.top && r.right == current.right &&
            r.bottom == current.bottom) {
            StartMonitorRect = r;
            return;
        }
    }
}

void addFonts(const std::string& folder, const std::vector<const char*>& patterns) {
    for (const char* pattern : patterns) {
        FileFindEntry entry;
        FileFindHandle find = Fil_StreamFindFirst((folder + pattern).c_str(), &entry);
        for (int more = find == -1 ? -1 : 0; more == 0; more = Fil_StreamFindNext(find, &entry)) {
            if (entry.isDirectory) continue;
            // A folder of thousands of fonts would hold the start for
            // minutes; SIGTERM, SIGINT or SIGHUP ends it between them.
            if (PrivateFontFiles.size() >= static_cast<size_t>(kMaxFontFiles) || Sys_TerminationRequested())
                break;
            const std::string path = folder + entry.name;
            PrivateFontFiles.push_back(path);
            Fnt_AddPrivateFontFile(path.c_str());
        }
        if (find != -1) Fil_StreamFindClose(find);
    }
}

// Fonts are named relative to GameFolder, both when added and when removed
// at shutdown, so that each removal finds the font it added.
void addPrivateFonts() {
    PrivateFontFiles.clear();
    Fil_SetCurrentDir(GameFolder.c_str());
    addFonts("", {"*.ttf", "*.ttc", "*.otf", "*.fnt"});
    bool exists = false;
    const std::string dataFolder = Fil_ResolvePlainPath(DataPath, &exists);
    if (exists && GameFiles_IsFolder(dataFolder)) addFonts(DataFolderName, {"*.ttf", "*.ttc"});
    Fil_SetCurrentDir(GameFolder.c_str());
}

void loadMidi() {
    if (LoadedBasicData.UseMidiSetting != 1) return;
    MidiPlayer& midi = MidiPlayer::Instance();
    if (midi.Load() == 1) {
        midi.ReportMissing();
    } else {
        midi.OpenDevice(LoadedBasicData.MidiDeviceSetting == 0 ? -1 : -1100);
    }
}

void buildScene(EngineRun& run) {
    run.scene = std::make_unique<Game_Main>();
    Game_Main& scene = *run.scene;
    LoadKeyWaitCursor(scene.messageWindow);
    LoadWindowSkin(scene.choiceWindow);
    SceneMessageWindow = &scene.messageWindow;
    SceneChoiceWindow = &scene.choiceWindow;
}

}  // namespace

EngineRun::~EngineRun() {
    DestroySceneObject(scene);
}

bool StartEngine(const std::string& invokedExecutable, const std::string& commandLine, EngineRun& run) {
    ConnectStartLinks();
    // A desktop without a face for the boxes' Japanese reads them in English.
    MessageBox_SetEnglishWords(EnglishTextOf);
    CommandLineText = commandLine;
    TestPlay = 0;
    InstanceHandle = 1;
    EngineVersion = kFileVersionMajor * 100 + kFileVersionMinor / 10;
    const CommandLineOptions options = ReadCommandLineOptions(SplitCommandLine(CommandLineText));
    applyCommandLine(options);
    Log_EnableFromEngineFlag(TestPlay != 0);

    LanguageIndex = Sys_LocaleLanguageName() == "Japanese" ? 0 : 1;
    // Until Game.dat names the game's code page, names on disk that are not
    // UTF-8 (the data folder's, BasicData's) are read in the one the engine
    // starts with.
    Fil_SetNameCodePage(CodePageOfLocale(GameLocaleName()));
    SetInvokedExecutable(invokedExecutable);
    // A new start reads its first argument in the game folder, the current
    // one by then: the executable as invoked, absolute, links not resolved,
    // so that it chooses the same game.
    const std::string launchedAs = InvokedExecutablePath.empty() ? invokedExecutable : InvokedExecutablePath;
    std::vector<std::string> triedFolders;
    const bool gameFound = chooseGameFolder(options, &triedFolders);
    // Before anything the game holds is read: no search path may lead into it.
    Sys_HoldTerminationSignals();
    SearchPaths_KeepOutOfChosenGameFolder(ExeFolder());
    Sys_ReleaseTerminationSignals();
    // After the executable may have started itself again, so that a bad entry is said once.
    LowerCeilingsFromEnvironment();
    RememberLaunch(launchedAs, SplitCommandLine(CommandLineText));
    if (ExeFolderW().size() >= kMaxFolderLength) {
        const std::string text = FormatText(
            LocalizedText("起動されたフォルダのパスが長すぎて起動できませんでした。\r\n起動を中断しま"
                          "す。\r\n\r\n%s\r\n\r\n上"
                          "のフォルダにゲームデータファイルを移動させて起動し直してみてください。"),
            ExeFolder().c_str());
        ShowMessageBox(text.c_str(), LocalizedText("エラー"));
        ExitProcess(1);
    }
    if (!gameFound) {
        ReportNoGameData(triedFolders);
        ExitProcess(1);
    }
    // A start that cannot be seen stops before it touches the game folder: no
    // "Game.ini", no log, no download moved in.
    if (Sys_DisplayAbsent()) {
        reportNoDisplay();
        ExitProcess(1);
    }
    Win_SetIconResource();
    Gfx_SetUseHardware(1);
    GameFolder = ExeFolder();
    // From here on every file the game names or holds opens beneath this folder.
    GameFiles_OpenFolder(GameFolder);
    // A forced end is logged from here on, where the game's reports are.
    Sys_SetForcedEndLog(LogForcedEnd);
    GameFiles_RemoveStaleTemporaries(kMaxTemporarySearchFolders, kMaxTemporarySearchEntries);
    DataPath = GameFolder + DataFolderName;
    // A data folder the player named outside the game folder is read beneath itself.
    GameFiles_OpenDataFolder(DataPath);
    Fil_SetCurrentDir(GameFolder.c_str());
    // Test play's log lies in the game folder, wherever the player started from.
    logInTestPlay("Main 初期化開始\n");
    bool markerFound = false;
    Fil_ResolvePlainPath(ExeFolder() + "Game_PosErrorStop.txt", &markerFound);
    PositionErrorsSilenced = TestPlay && markerFound;

    Fil_EnableArchive();
    ApplyNetDownloadFolder();
    SetArchiveVariant(0);
    GameDataSearch search = SearchGameData();
    if (!search.ok) return false;
    ArchiveLoadMode = search.loadMode;
    HandArchiveSettingsToReader(search);
    ReadGameIni();

    if (!chooseBasicDataFolders(options)) ShutdownAndExit(1);
    MountArchives(-1, search.variantNumber, search.keyString, ArchiveExtensionName);
    MountArchives(0, search.variantNumber, search.keyString, ArchiveExtensionName);
    findBasicDataFolder();
    IconFolderName = BasicDataFolderName;
    // Game.dat sets the language of the rest of the start; the system's
    // language is applied from the first reset pass on.
    LoadedBasicData.Load(DataFolderName + BasicDataFolderName + "Game.dat", true);
    // In the code page Game.dat names, before the game's first command
    // (docs/names.md, "Folder lists").
    Fil_DecideGameNameForm(GameFolder, DataPath, kNameFormCeilings);
    if (LoadedBasicData.textBlock.size() >= 14 && !LoadedBasicData.IconFolderSetting.Get().empty())
        IconFolderName = LoadedBasicData.IconFolderSetting.Get() + "/";
    Gfx_SetCreateOptionC();
    Snd_SetVolumeCurve(LoadedBasicData.DataVersion <= 210 ? 1 : 0);
    SystemLanguageName = Sys_LocaleLanguageName();
    Win_SetRunWhileInactive(true);
    MidiAvailable = 1;
    logInTestPlay("ゲーム基本情報ファイル読み込み完了\n");

    chooseScreen();
    SystemState.Reset();
    int32_t startFlag = 0;
    ReadGameIni(&startFlag, &SoftModeFlag, &WindowModeFlag, &SEandBGM, &FrameSkipMode);
    GameIniReadWhole = true;
    Win_GetMonitorCount();
    Win_SelectMonitor(Display_Number > 0 ? Display_Number - 1 : -1);
    applyWindowMode();
    if (Old_DirectX_Use == 1) Gfx_ForceDirect3D9Plain();
    if (startFlag == 1) {
        WindowModeFlag = 1;
        ChangeWindowMode(1);
        ShowMessageBox(
            LocalizedText(
                "前回の起動失敗を検知しました。\r\nこのあと起動に失敗した場合は、【ゲームを閉じた後】、"
                "以下のどちらかをお試しください。\r\n\r\n-「Config」を起動し「グラフィック表示モード」を"
                "「ソフトウェアモード」にする。\r\n\r\n- "
                "または「Game.ini」を開き「SoftModeFlag」の行を「SoftModeFlag=1」に書き替える。"),
            LocalizedText("起動中です、初期化処理を行っています"));
    }
    if (SoftModeFlag == 1) {
        Gfx_SetUseHardware(0);
        Gfx_AllowDirect3D11(0);
        Gfx_SetCreateOptionA();
    }
    WriteGameIni(1, 0);
    Win_SetFrameStyle(7);
    SetStartupCaption(-1);
    chooseWindowScale();

    // A signal that came while a box of the start-up waited ends the game before its window opens.
    if (Sys_TerminationRequested()) endStartOnSignal();
    TraceEngineStep("Sys_Init");
    if (Sys_Init() == -1) {
        if (Sys_DisplayMissing()) {
            reportNoDisplay();
            WriteGameIni(0, 0);
            ShutdownAndExit(1);
        }
        ReportStartupStop(
            LocalizedText("起動に失敗しました。\r\nすでにGame.exeが実行されている可能性があります。\r\n\r\n※"
                          "タスクバー上にもGameを確認できない場合は、\r\n　Ctrl+Alt+"
                          "Delの「タスクマネージャ」からGameプロセスを切ってください。"),
            LocalizedText("エラー"));
        WriteGameIni(0, 0);
        ShutdownAndExit(1);
    }
    WriteGameIni(0, 0);
    SetStartupCaption(0);
    for (int i = 0; i < 11; ++i)
        Sys_Wait(16);
    recordStartMonitor();

    addPrivateFonts();
    if (Sys_TerminationRequested()) endStartOnSignal();
    MountArchives(1, search.variantNumber, search.keyString, ArchiveExtensionName);
    std::fill(search.keyString.begin(), search.keyString.end(), '\0');
    search.keyString.clear();

    MainWindowHandle = Win_GetMainWindow();
    Win_SetMessageHook(MainWindowHook);
    Gfx_SetCreateOptionB();
    RemoveErrorLog();
    Log_Write("Start1");
    Win_ClearHookResultFlag();
    SetStartupCaption(1);
    if (DebugWindowEnabled == 1 && WindowModeFlag != 0) CreateDebugWindow();
    loadMidi();

    Log_Write("Start2");
    LoadDatabases(false);
    BuildDatabaseNameTables();
    buildScene(run);
    Gfx_SetRestoreCallback(RestoreGraphics);
    logInTestPlay("タイトル処理開始\n");
    return true;
}

int GameMain(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
        words.push_back(argv[i] ? argv[i] : "");
    EngineRun run;
    if (!StartEngine(argc > 0 && argv[0] ? argv[0] : "", JoinCommandLine(words), run)) return 1;
    RunResetPass(run);
    RunMainLoop(run);
    LeaveMainLoop(run);
    return Game_RuntimeState.ExitCode;
}
