/*
 * Fills the interpreter's scene, map and picture link tables with lambdas over the runtime state
 * and the current map, and with functions of those levels. Each table is assigned whole from a
 * designated initializer, so any member not named here takes its default value. The interpreter
 * reaches the scene, the map and the pictures only through these tables, which is why this must
 * run before any script does.
 */
#include "shell/start_links.h"

#include "download/game_download.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/script_map_links.h"
#include "interpreter/script_picture_links.h"
#include "interpreter/script_scene_links.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_operations.h"
#include "screen/pictures/picture_sources.h"
#include "screen/window_owner.h"
#include "shell/text_input_field.h"
#include "state/game_runtime_state.h"

namespace {

// An interpreter that goes away (a map change, a load, the end of a child)
// lets go of its text field, of the windows that wait for it, and of the
// download it waits for, whose end must not write to it.
void releaseInterpreter(Game_EventInterpreter& interpreter) {
    ReleaseTextInputField(interpreter);
    ForgetWindowOwner(&interpreter);
    ForgetDownloadBusyFlag(&interpreter.waitDownload);
}

}  // namespace

void ConnectStartLinks() {
    ScriptSceneLinks = {.sceneIndex = [] { return Game_RuntimeState.SceneIndex; },
                        .rebuildingScene = [] { return Game_RuntimeState.RebuildSceneFlag != 0; },
                        .transferToOtherMapPending =
                            [] {
                                return Game_RuntimeState.TransferPending &&
                                       Game_RuntimeState.TransferMapId != CurrentMap.MapId;
                            },
                        .transitionHoldsScripts =
                            [] {
                                // Scripts are held only during an active transition that also has
                                // an option set or a capture requested; an active transition alone
                                // does not hold them.
                                const RuntimeStateRecord& rs = Game_RuntimeState;
                                return rs.TransitionActive &&
                                       (rs.TransitionOption || rs.TransitionCaptureRequest);
                            },
                        .textInputHolds = UpdateTextInputField,
                        .releaseInterpreter = releaseInterpreter};
    ScriptMapLinks = {
        .currentMapId = [] { return CurrentMap.MapId; },
        .requestEventRefresh = [] { CurrentMap.RefreshRequest = 1; },
        .refreshEventsIfRequested =
            [] {
                // A requested refresh runs only here; requestEventRefresh just sets the flag, so
                // several requests before this call cause one refresh.
                if (CurrentMap.RefreshRequest) CurrentMap.RefreshEvents();
            },
        .startRequestedMapEvent = StartRequestedMapEvent,
        .mapEventListEnded = MapEventListEnded,
        .characterByNumber = CharacterByNumber,
        .characterId = [](const Game_Character& character) { return character.id; },
        .forcedRouteRuns = [](const Game_Character& character) { return character.routeForced != 0; },
        .anyForcedRouteRuns = AnyForcedRouteRuns,
        .scrollPending = [] { return CurrentMap.scroll.distanceX > 0 || CurrentMap.scroll.distanceY > 0; }};
    ScriptPictureLinks = {.pictureText = GetPictureText};
}
