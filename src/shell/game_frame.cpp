/*
 * Runs one game frame for the frame loop: UpdateAndDrawFrame handles a forced map transfer or a
 * requested rebuild, runs the map, player, interpreters, windows, pictures, sound and effects in
 * an order chosen by the data version, flushes pending save writes, and draws only when the loop
 * allows it. A state load, a rebuild request or SceneIndex -1 raised by the interpreters stops the
 * frame before saves and drawing, and the rebuild itself happens at the start of the next frame.
 * drawFrame sets PresentPending and resets DrawCredit; the loop presents the picture at the start
 * of its next turn.
 */
#include "shell/game_frame.h"

#include <algorithm>

#include "base/paths.h"
#include "data/common_event.h"
#include "data/game_basic_data.h"
#include "download/game_download.h"
#include "interpreter/common_event_compiler.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_scene.h"
#include "platform/graphics/gfx.h"
#include "platform/system/sys.h"
#include "save/pending_saves.h"
#include "screen/pictures/picture_render.h"
#include "screen/pictures/picture_sources.h"
#include "screen/screen_transition.h"
#include "shell/debug_window.h"
#include "shell/engine_globals.h"
#include "shell/engine_trace.h"
#include "shell/scene_object.h"
#include "shell/status_line.h"
#include "shell/text_input_field.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/graphic_cache.h"
#include "state/screen_effects.h"
#include "state/system_state.h"
#include "variables/database.h"

namespace {

// From this version the player's movement runs before the interpreters and its input after them,
// with parallax, fog and downloads early; older data update the player once after the interpreters
// and the layers last.
constexpr int32_t kNewUpdateOrderVersion = 231;
// From this version DrawnOnce follows DrawThisFrame alone; before it a prepared transition that
// blocks the draw also keeps DrawnOnce unset.
constexpr int32_t kDrawnOnceEveryFrameVersion = 331;

// Counters that scripts and saves may set to any value wrap at 32 bits.
int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void runMainInterpreter() {
    TraceEngineStep("MainInterpreter");
    SystemState.MainInterpreter.Run();
}

// The list of parallel common events may change while they run, so its
// length is read again before every pass.
void runParallelCommonEvents() {
    TraceEngineStep("ParallelCommonEvents");
    for (size_t i = 0; i < CurrentMap.ParallelCommons.size(); ++i) {
        ParallelCommonEvent& slot = CurrentMap.ParallelCommons[i];
        // Empty slots are skipped, and only the front interpreter of a slot runs each frame.
        if (slot.interpreters.empty()) continue;
        Game_EventInterpreter& interpreter = slot.interpreters.front();
        // A slot without a list loads its common event's commands; an index past the list, or a
        // negative one that wraps to a huge size_t, leaves it unloaded.
        if (!interpreter.list) {
            const size_t index = static_cast<size_t>(slot.commonEvent);
            if (index < CommonEventList.size())
                interpreter.LoadCommandList(&CommonEventList[index].commands, -1, slot.commonEvent);
        }
        interpreter.Run();
    }
}

// Checked only after every interpreter has run, so a load, rebuild request or game end raised by
// any of them skips the rest of the frame, drawing and save flushing included.
bool frameEndsEarly() {
    return StateLoadedThisFrame || Game_RuntimeState.RebuildSceneFlag || Game_RuntimeState.SceneIndex == -1;
}

void updateMap() {
    TraceEngineStep("Game_Map::Update");
    CurrentMap.Update();
}

void updatePlayer(bool input, bool movement) {
    TraceEngineStep(input ? (movement ? "Game_Player::Update(input, movement)" : "Game_Player::Update(input)")
                          : "Game_Player::Update(movement)");
    CurrentPlayer.Update(input, movement);
}

void updateLayersAndDownload(Game_Main& scene) {
    TraceEngineStep("ParallaxFog");
    scene.parallax.Update();
    scene.fog.Update();
    TraceEngineStep("PollDownload");
    PollDownload();
}

void transferIfPending(Game_Main& scene) {
    if (!Game_RuntimeState.TransferPending) return;
    TraceEngineStep("TransferToMap");
    TransferToMap(scene);
}

void updateWindowsAndPictures(Game_Main& scene) {
    TraceEngineStep("Windows");
    UpdateChoiceWindow(scene.choiceWindow);
    UpdateMessageWindow(scene.messageWindow);
    TraceEngineStep("UpdatePictures");
    UpdatePictures();
}

void updateSoundAndEffects() {
    TraceEngineStep("SoundManager::Update");
    GlobalSoundManager.Update();
    TraceEngineStep("ScreenEffects");
    StepTransition();
    UpdateScreenEffects();
}

// False when the frame ends before the end of the updates.
bool runUpdates(Game_Main& scene) {
    if (LoadedBasicData.DataVersion >= kNewUpdateOrderVersion) {
        updateMap();
        updatePlayer(false, true);
        updateLayersAndDownload(scene);
        runMainInterpreter();
        runParallelCommonEvents();
        if (frameEndsEarly()) return false;
        updatePlayer(true, false);
        transferIfPending(scene);
        updateWindowsAndPictures(scene);
        updateSoundAndEffects();
        return true;
    }
    updateMap();
    runMainInterpreter();
    runParallelCommonEvents();
    if (frameEndsEarly()) return false;
    updatePlayer(true, true);
    transferIfPending(scene);
    updateWindowsAndPictures(scene);
    updateSoundAndEffects();
    updateLayersAndDownload(scene);
    return true;
}

// Windows, the graphic cache and sprites are rebuilt first; the request flags are cleared only
// then, so the reloads below run with them off.
void rebuildScene(Game_Main& scene) {
    TraceEngineStep("RebuildScene");
    RuntimeStateRecord& rs = Game_RuntimeState;
    rs.TextInputOpen = 0;
    SystemState.TextInputState = -1;
    CloseChoiceWindow(scene.choiceWindow);
    ReleaseGraphicCache();
    scene.RebuildSprites();
    LoadWindowSkin(scene.choiceWindow);
    CloseMessageWindow(scene.messageWindow);
    LoadKeyWaitCursor(scene.messageWindow);

    SoundManager& sm = GlobalSoundManager;
    // Read before the numbers are overwritten, so both tracks can be found again by name.
    const int32_t keptBgm = sm.Bgm.Number();
    const int32_t keptBgs = sm.Bgs.Number();
    rs.RebuildSceneFlag = 0;
    StateLoadedThisFrame = 0;
    // Nothing counts as playing already, so that both play again.
    sm.Bgm.Number() = -100;
    sm.Bgs.Number() = -100;
    const int32_t bgm = sm.RestoreMusicByName(kSoundBgm, keptBgm);
    const int32_t bgs = sm.RestoreMusicByName(kSoundBgs, keptBgs);
    sm.Play(kSoundBgm, bgm, 20, 0, -1);
    sm.Play(kSoundBgs, bgs, 20, 0, -1);

    // Points the variable database back at the system, user and variable databases.
    VariableDb.systemLink = &SystemDb;
    VariableDb.userLink = &UserDb;
    VariableDb.variableLink = &VariableDb;

    // An empty list gets one default entry before the file is loaded.
    if (CommonEventList.empty()) CommonEventList.emplace_back();
    LoadCommonEvents(CommonEventList, BasicDataFolderName + "CommonEvent.dat");
    CompileCommonEvents();

    if (rs.MapLayersReloadPending) CurrentMap.ReloadLayers(CurrentMap.MapId);
    SystemState.MainInterpreter.Reset(true);
    KeepEventLooks = 1;
    CurrentMap.Update();
    KeepEventLooks = 0;
    // reloadBehindNotice sets this, so the notice left on screen is wiped once after the rebuild.
    if (rs.ClearScreenAfterRebuild) {
        Gfx_ClearDrawScreenB();
        Gfx_Present();
        rs.ClearScreenAfterRebuild = 0;
    }
}

// Flash colours may be out of range: 300 gives 255, -5 gives 0.
uint8_t clampColour(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Draws back to front: tone, the map or the frozen screen when live drawing is off, tone again,
// picture layer 0, message and choice windows, picture layer 1, flash, transition and text input
// boxes. A transition capture request draws only the transition.
void drawFrame(Game_Main& scene) {
    TraceEngineStep("Draw");
    RuntimeStateRecord& rs = Game_RuntimeState;
    SystemStateRecord& ss = SystemState;
    scene.PresentPending = 1;
    const int64_t drawStart = Sys_GetMicroseconds();
    ApplyScreenFilter(0);
    Gfx_ClearDrawScreen();
    // Credit restarts at each drawn frame, so it grows only between draws.
    scene.DrawCredit = 0.0f;
    Gfx_SetFilterMode(0);

    if (!rs.TransitionCaptureRequest) {
        DrawScreenTone(false, false);
        if (ss.LiveDrawing) {
            DrawMapScene(MapPartsOf(scene));
        } else {
            Gfx_SetBlendMode(0, 255);
            Gfx_DrawImage(0, 0, rs.FrozenScreen, 0);
        }
        DrawScreenTone(true, false);
        Gfx_SetBrightness(255, 255, 255);
        Gfx_SetFilterMode(TextureFilterSetting);
        ApplyScreenFilter(1);
        // When a capture for pictures happens, pictures using the map screenshot reload so they
        // show the map just drawn.
        if (CaptureScreenForPicture(1) == 1) ReloadPicturesOfFile("<MAP_SCREENSHOT>");
        DrawPictureLayer(0);
        Gfx_SetBrightness(255, 255, 255);
        DrawMessageWindow(scene.messageWindow);
        DrawChoiceWindow(scene.choiceWindow);
        DrawPictureLayer(1);
        Gfx_SetFilterMode(0);
        // The flash fades linearly: 10 of 20 frames left gives alpha 127; a total of 0 or less
        // counts as 1.
        if (ss.FlashFramesLeft > 0) {
            const int32_t total = ss.FlashFramesTotal > 0 ? ss.FlashFramesTotal : 1;
            Gfx_SetBlendMode(1, ss.FlashFramesLeft * 255 / total);
            Gfx_SetBrightness(255, 255, 255);
            Gfx_DrawBox(0, 0, ScreenWidth, ScreenHeight,
                        Gfx_GetColor(clampColour(ss.FlashColor[0]), clampColour(ss.FlashColor[1]),
                                     clampColour(ss.FlashColor[2])),
                        1);
        }
        DrawTransition();
        DrawTextInputBox(ss.MainInterpreter);
        // A text input box may belong to the main interpreter, any event or any parallel common
        // event, so all front interpreters are asked.
        for (Game_Event& event : CurrentMap.Events)
            if (!event.interpreters.empty()) DrawTextInputBox(event.interpreters.front());
        for (ParallelCommonEvent& slot : CurrentMap.ParallelCommons)
            if (!slot.interpreters.empty()) DrawTextInputBox(slot.interpreters.front());
    } else {
        DrawTransition();
    }
    UpdateStatusLine();
    ApplyScreenFilter(2);
    // Covers everything from the first filter call to the status line.
    rs.FrameDrawTime = Sys_GetMicroseconds() - drawStart;
    // Cleared only by a drawn frame, so sprite images are refreshed every frame until one is
    // drawn.
    rs.CharacterImagesChanged = 0;
}

}  // namespace

// A MapId of -1 forces a transfer first; that transfer can set SceneIndex -1, which is checked
// next.
void UpdateAndDrawFrame(Game_Main& scene) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    if (CurrentMap.MapId == -1) {
        TraceEngineStep("TransferToMap");
        TransferToMap(scene);
    }
    if (rs.SceneIndex == -1) return;
    // A rebuild requested during the previous frame runs before any update.
    if (rs.RebuildSceneFlag) rebuildScene(scene);
    // Wraps at ten million: 9999999 + 1 gives 0.
    SystemState.FrameCounter = wrappingAdd(SystemState.FrameCounter, 1) % 10000000;
    if (rs.TilesetReloadRequest) {
        rs.TilesetReloadRequest = 0;
        scene.tileset.Reload();
        if (SystemState.TileImageListMode == 1) scene.tileset.LoadImages();
    }
    // An early end skips the save flush, the timing and the draw, leaving FrameUpdateTimes[0] as
    // the start timestamp.
    if (!runUpdates(scene)) return;

    TraceEngineStep("FlushPendingSaveWrites");
    FlushPendingSaveWrites();
    // Turns the start time stored by RunFrameTurn into the update's duration.
    rs.FrameUpdateTimes[0] = Sys_GetMicroseconds() - rs.FrameUpdateTimes[0];
    // The tileset camera is a quarter of the map scroll: ScrollX 128 gives 32.
    scene.tileset.cameraX = CurrentMap.ScrollX / 4;
    scene.tileset.cameraY = CurrentMap.ScrollY / 4;
    if (rs.CharacterImagesChanged)
        for (CharacterSprite& sprite : scene.eventSprites)
            sprite.UpdateImage();

    // Cleared so that a frame that is not drawn leaves the next turn nothing to present.
    scene.PresentPending = 0;
    const bool drawn = scene.DrawThisFrame && !rs.TransitionPrepared;
    if (LoadedBasicData.DataVersion >= kDrawnOnceEveryFrameVersion ? scene.DrawThisFrame : drawn)
        scene.DrawnOnce = 1;
    if (drawn) drawFrame(scene);
    if (DebugLogChanged) RefreshDebugWindow();
}

// Sounds are released and the map set up only when the map changes, and a setup that ends the game
// returns before music, placement and sprites; a transfer within the same map only moves the
// player.
void TransferToMap(Game_Main& scene) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    rs.TransferPending = 0;
    bool changed = false;
    if (CurrentMap.MapId != rs.TransferMapId) {
        GlobalSoundManager.ReleaseSounds(false);
        CurrentMap.Setup(rs.TransferMapId);
        if (rs.SceneIndex == -1) return;
        CurrentMap.PlayMapMusic();
        changed = true;
    }
    CurrentPlayer.PlaceAt(rs.TransferX, rs.TransferY, 1);
    CenterCamera(rs.TransferX, rs.TransferY);
    // Walking or stepping animations return to the base pattern, and the timer and sprite state
    // restart.
    if (CurrentPlayer.walkAnim || CurrentPlayer.stepAnim) CurrentPlayer.pattern = CurrentPlayer.basePattern;
    CurrentPlayer.animTimer = 0.0;
    CurrentPlayer.spriteState = -1;
    CurrentMap.RefreshRequest = 1;
    CurrentMap.Update();
    // The cache and sprites are rebuilt only after a map change, once the new map has been
    // updated.
    if (changed) {
        ReleaseGraphicCache();
        scene.RebuildSprites();
    }
    CurrentPlayer.ResetFollowers();
}
