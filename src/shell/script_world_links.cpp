/*
 * Fills the interpreter's World hooks and the shell's mouse link with lambdas over the engine's
 * globals. Through them, script code reads the scene index and pending transfers, returns to the
 * title, ends the game, freezes the screen and releases interpreters. ConnectScriptWorld first
 * disconnects the script, screen and picture worlds, then sets its own hooks and calls each
 * subsystem's Connect function, so a repeated call starts again from unconnected links.
 */
#include "shell/script_world_links.h"

#include "download/download_script_links.h"
#include "download/game_download.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/picture_world.h"
#include "interpreter/screen_world.h"
#include "interpreter/script_world.h"
#include "map/game_map.h"
#include "map/map_effect_links.h"
#include "map/map_script_links.h"
#include "map/tileset_graphics.h"
#include "platform/img.h"
#include "save/system_state.h"
#include "screen/game_runtime_state.h"
#include "screen/picture_info.h"
#include "screen/picture_script_links.h"
#include "screen/screen_script_links.h"
#include "screen/screen_shell_links.h"
#include "screen/window_owner.h"
#include "shell/command_world_links.h"
#include "shell/engine_globals.h"
#include "shell/game_state_information.h"
#include "shell/input_state.h"
#include "shell/message_world_links.h"
#include "shell/shutdown.h"
#include "shell/text_input_field.h"
#include "sound/sound_script_links.h"

namespace {

// Live drawing stops before the capture. unfreezeScreen only sets LiveDrawing back to 1; the
// captured image stays in FrozenScreen.
void freezeScreen() {
    SystemState.LiveDrawing = 0;
    Img_CaptureScreen(ScreenWidth, ScreenHeight, Game_RuntimeState.FrozenScreen);
}

}  // namespace

void ConnectScriptWorld() {
    DisconnectScriptWorld();
    DisconnectScreenWorld();
    DisconnectPictureWorld();
    World.sceneIndex = [] { return Game_RuntimeState.SceneIndex; };
    World.playStateReplaced = [] { return StateLoadedThisFrame != 0; };
    World.rebuildingScene = [] { return Game_RuntimeState.RebuildSceneFlag != 0; };
    // True only while a transfer is pending and its target differs from the current map; a pending
    // transfer within the same map does not count.
    World.transferToOtherMapPending = [] {
        return Game_RuntimeState.TransferPending && Game_RuntimeState.TransferMapId != CurrentMap.MapId;
    };
    World.returnToTitle = [] {
        Game_RuntimeState.SceneIndex = 0;
        TitleReturnKind = 2;
    };
    // The scene index is set to -1 before ShutdownAndExit, which does not return, so code that
    // reads the index during the shutdown sees the ended state.
    World.endGame = [] {
        Game_RuntimeState.SceneIndex = -1;
        ShutdownAndExit(0);
    };
    World.freezeScreen = freezeScreen;
    World.unfreezeScreen = [] { SystemState.LiveDrawing = 1; };
    World.moveRouteStepAtOnce = [] { return SystemState.InstantMoveRoutes != 0; };
    World.gameInformation = GameStateInformation;
    ConnectMapToScripts();
    ConnectSoundToScripts();
    ConnectDownloadToScripts();
    ConnectCommandWorld();
    ConnectMessageWorld();
    // An interpreter that goes away (a map change, a load, the end of a child)
    // lets go of its text field, of the windows that wait for it, and of the
    // download it waits for, whose end must not write to it.
    World.releaseInterpreter = [](Game_EventInterpreter& interpreter) {
        ReleaseTextInputField(interpreter);
        ForgetWindowOwner(&interpreter);
        ForgetDownloadBusyFlag(&interpreter.waitDownload);
    };
    ConnectMapEffectsToScripts();
    ConnectScreenToScripts();
    ConnectPicturesToScripts();
    ScreenShellLinks.mousePosition = [](int32_t* x, int32_t* y) {
        *x = InputState.mouseX;
        *y = InputState.mouseY;
    };
}
