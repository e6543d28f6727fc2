#include "shell/script_world_links.h"

#include "interpreter/game_event_interpreter.h"
#include "interpreter/script_world.h"
#include "map/game_map.h"
#include "map/map_script_links.h"
#include "platform/img.h"
#include "save/system_state.h"
#include "screen/game_runtime_state.h"
#include "shell/engine_globals.h"
#include "shell/game_state_information.h"
#include "shell/shutdown.h"
#include "sound/sound_script_links.h"

namespace {

void freezeScreen() {
    SystemState.LiveDrawing = 0;
    Img_CaptureScreen(ScreenWidth, ScreenHeight, Game_RuntimeState.SubstituteMapImage);
}

}  // namespace

void ConnectScriptWorld() {
    DisconnectScriptWorld();
    World.sceneIndex = [] { return Game_RuntimeState.SceneIndex; };
    World.playStateReplaced = [] { return StateLoadedThisFrame != 0; };
    World.rebuildingScene = [] { return Game_RuntimeState.RebuildSceneFlag != 0; };
    World.transferToOtherMapPending = [] {
        return Game_RuntimeState.TransferPending && Game_RuntimeState.TransferMapId != CurrentMap.MapId;
    };
    World.returnToTitle = [] {
        Game_RuntimeState.SceneIndex = 0;
        TitleReturnKind = 2;
    };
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
}
