/*
 * Rebuilds every game-wide object from the data files and runs the main loop that drives the
 * scenes. RunResetPass clears images, pictures, sound and replay state, reloads Game.dat, common
 * events, databases, tile sets and fonts, replaces the runtime, variable, player, map and
 * save-cache objects, and sets SceneIndex 1 with a transfer to the start position. AdvanceMainLoop
 * enters the frame loop for scene 1 and runs a reset pass whenever SceneIndex returns to 0. Links
 * between objects are set only after the objects they join are replaced.
 */
#include "shell/reset_loop.h"

#include "base/game_random.h"
#include "base/paths.h"
#include "data/common_event.h"
#include "data/game_basic_data.h"
#include "data/tile_set.h"
#include "interpreter/common_event_compiler.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "platform/audio/snd.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/window/win.h"
#include "save/pending_saves.h"
#include "save/save_slot_cache.h"
#include "screen/font_table.h"
#include "screen/pictures/picture_list.h"
#include "screen/text_icons.h"
#include "shell/engine_globals.h"
#include "shell/engine_trace.h"
#include "shell/frame_loop.h"
#include "shell/game_main.h"
#include "shell/input_state.h"
#include "shell/replay_record.h"
#include "shell/scene_object.h"
#include "shell/shutdown.h"
#include "shell/startup_caption.h"
#include "sound/sound_manager.h"
#include "state/frame_skip.h"
#include "state/game_runtime_state.h"
#include "state/graphic_cache.h"
#include "state/screen_mask.h"
#include "state/system_state.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/database_startup.h"
#include "variables/game_variables.h"

namespace {

// Scene 0: the reset pass that afterScene runs does the work.
void sceneNothing(Game_Main&) {}

void releaseImages() {
    Gfx_SetDrawTarget(kGfxScreen);
    ReleaseGraphicCache();
    Img_DeleteAll();
    Img_DeleteAllSoft();
    ClearScreenMask();
}

// Names map to positions in CommonEventList; unnamed events get no index and a later duplicate
// name replaces an earlier one. A failed load ends the process with 1.
void readCommonEvents() {
    InsertedCommonFiles.clear();
    CommonEventNameIndex.clear();
    CommonEventList.assign(1, CommonEvent());
    CommonEventList[0].id = 0;
    if (!LoadCommonEvents(CommonEventList, BasicDataFolderName + "CommonEvent.dat")) ShutdownAndExit(1);
    for (size_t i = 0; i < CommonEventList.size(); ++i)
        if (!CommonEventList[i].name.empty())
            CommonEventNameIndex[CommonEventList[i].name] = static_cast<int32_t>(i);
}

// The old manager is called and updated while its sounds still exist; Snd_DeleteAll comes only
// after, then a fresh manager sizes its lists.
void resetSound() {
    for (int32_t kind = 0; kind < 3; ++kind)
        GlobalSoundManager.Play(kind, -1, 0, 0, -1);
    for (int i = 0; i < 3; ++i)
        GlobalSoundManager.Update();
    Snd_DeleteAll();
    GlobalSoundManager = SoundManager();
    GlobalSoundManager.SizeSoundLists();
    GlobalSoundManager.Update();
}

void resetReplay() {
    StateLoadedThisFrame = 0;
    // Recording starts a new record, whose seed entry takes the generator's current state; playing
    // instead puts the generator back to the recorded seed.
    if (!ReplayPlaying) {
        GlobalReplayRecord = ReplayRecord();
    } else if (!GlobalReplayRecord.values.empty()) {
        // A replay section of no entries gives no seed; the generator runs on.
        GameRandom(2, static_cast<uint32_t>(GlobalReplayRecord.values.front()));
    }
}

// Each database points at all three, itself included; this runs last in the pass because
// VariableDb is replaced by a fresh object midway.
void linkDatabases() {
    for (Database* db : {&SystemDb, &UserDb, &VariableDb}) {
        db->systemLink = &SystemDb;
        db->userLink = &UserDb;
        db->variableLink = &VariableDb;
    }
}

// A tile position of the database in half tiles; any field value wraps at 32 bits.
int32_t halfTiles(int32_t tiles) {
    // Going through unsigned avoids signed overflow: 12 tiles give 24 half tiles.
    return static_cast<int32_t>(static_cast<uint32_t>(tiles) * 2u);
}

void afterScene(EngineRun& run) {
    if (Game_RuntimeState.SceneIndex == 0)
        RunResetPass(run);
    else if (Game_RuntimeState.SceneIndex == -1)
        run.ended = true;
}

}  // namespace

const SceneFunction kSceneTable[1] = {sceneNothing};

void RunResetPass(EngineRun& run) {
    TraceEngineStep("ResetPass");
    Game_Main& scene = *run.scene;
    const bool firstPass = run.resetPasses == 0;
    run.resetPasses += 1;

    // The screen buffers are made once, below, after the fresh record: making
    // them here too only filled two screen-sized images that were deleted unused.
    releaseImages();
    Game_PictureList.Clear(true);
    PictureSortEnabled = 0;
    LoadKeyWaitCursor(scene.messageWindow);
    LoadWindowSkin(scene.choiceWindow);
    Gfx_CreateMaskScreen();
    Gfx_UseMask(0);

    // The data folder's copy is tried first, then Game.dat in the game folder.
    if (!LoadedBasicData.Load(DataFolderName + BasicDataFolderName + "Game.dat", false))
        LoadedBasicData.Load(GameFolder + "Game.dat", true);
    // From here on a system whose language is not Japanese gets English
    // messages, whatever the game's data chose.
    if (!SystemLanguageName.empty() && SystemLanguageName != "Japanese") LanguageIndex = 1;
    TextureFilterSetting = LoadedBasicData.DrawFilterSetting;
    RunInBackgroundFlag = LoadedBasicData.RunInBackgroundSetting;
    Win_SetRunWhileInactive(RunInBackgroundFlag != 0);
    // SystemState here is still the previous pass's, replaced further down.
    Win_ShowCursor(SystemState.CursorShown);

    TraceEngineStep("LoadCommonEvents");
    readCommonEvents();
    SetStartupCaption(2);
    resetSound();
    resetReplay();

    // The first pass of a run outside test play loads no databases here.
    if (!firstPass || TestPlay) {
        TraceEngineStep("LoadDatabases");
        LoadDatabases(false);
    }
    SelectDefaultFonts();
    LoadTextIcons();

    // Reset after LoadDatabases because the slot bases read SystemDb counts: 25 entries of a kind
    // give a base of 15.
    Game_RuntimeState = RuntimeStateRecord{};
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t count = SystemDb.DataCount(k + 1);
        Game_RuntimeState.SoundSlotBase[k] = count - 10;
        Game_RuntimeState.SoundNameSlotNext[k] = 0;
    }
    VariableDb = Database();
    VariableDb.LoadFiles(BasicDataFolderName + "CDataBase");
    Variables = Game_Variables();
    SystemState = SystemStateRecord();
    CurrentPlayer = Game_Player();
    CurrentPlayer.SetGraphic(LoadedBasicData.PlayerGraphicSetting.Get());
    CurrentMap = Game_Map();
    Game_PictureList = PictureListRecord{};
    ResetInputState();
    // Set after both Variables and SystemState were replaced, so the link names the new
    // SystemState.
    Variables.systemState = &SystemState;
    for (int32_t n = 1; n <= 4; ++n)
        Variables.SetSystemVariable(n, -1);
    CurrentPlayer.ApplyBasicSettings();
    SystemState.FrameSkipSetting = FrameSkipMode;
    SetFrameSkipMode(FrameSkipMode);
    SaveCache = SaveSlotCache{};

    RuntimeStateRecord& rs = Game_RuntimeState;
    // The transfer target comes from fields 0 to 2 of SystemDb type 7, record 0, its position in
    // half tiles.
    rs.SceneIndex = 1;
    CurrentMap.MapId = -1;
    rs.TransferPending = 0;
    rs.TransferMapId = SystemDb.GetNumber(7, 0, 0);
    rs.TransferX = halfTiles(SystemDb.GetNumber(7, 0, 1));
    rs.TransferY = halfTiles(SystemDb.GetNumber(7, 0, 2));
    CreateScreenBuffers();

    TraceEngineStep("LoadTileSets");
    LoadTileSets(LoadedTileSets, BasicDataFolderName + "TileSetData.dat");
    if (TestPlay) {
        BuildDatabaseNameTables();
        rs.TitleInfoMode = 1;
    } else {
        rs.TitleInfoMode = -10;
    }
    SetStartupCaption(3);
    TraceEngineStep("CompileCommonEvents");
    // Compiled after this pass's common events and databases are loaded.
    CompileCommonEvents();
    SetStartupCaption(4);
    SystemState.MainInterpreter.Reset(true);
    linkDatabases();
}

bool AdvanceMainLoop(EngineRun& run) {
    for (;;) {
        if (run.ended) return false;
        // Outside the frame loop each turn pumps messages first; an index other than 0 or 1 only
        // pumps and loops.
        if (!run.inFrameLoop) {
            if (Win_ProcessMessage() != 0) {
                run.ended = true;
                return false;
            }
            // Scene 1 is the frame loop, taken here turn by turn.
            if (Game_RuntimeState.SceneIndex == 1)
                run.inFrameLoop = EnterFrameLoop(*run.scene, run.frameLoop);
            else if (Game_RuntimeState.SceneIndex == 0)
                kSceneTable[0](*run.scene);
        }
        if (run.inFrameLoop) {
            // True as soon as one frame turn ran; when the frame loop ends, afterScene handles the
            // index and the call returns, a reset pass included.
            if (RunFrameTurn(*run.scene, run.frameLoop)) return true;
            run.inFrameLoop = false;
            afterScene(run);
            return !run.ended;
        }
        // Reached when the frame loop was not entered: scene 0 leads here to a reset pass, after
        // which the next turn enters scene 1.
        afterScene(run);
    }
}

void RunMainLoop(EngineRun& run) {
    while (AdvanceMainLoop(run)) {
    }
}

void LeaveMainLoop(EngineRun& run) {
    DestroySceneObject(run.scene);
    FlushPendingSaveWrites();
}

void DestroySceneObject(std::unique_ptr<Game_Main>& scene) {
    SceneMessageWindow = nullptr;
    SceneChoiceWindow = nullptr;
    SceneTilesetGraphics = nullptr;
    // The three scene globals are nulled first; reset on an empty pointer does nothing.
    scene.reset();
}
