#include "shell/start_links.h"

#include "download/game_download.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/script_scene_links.h"
#include "map/game_map.h"
#include "map/map_script_links.h"
#include "screen/pictures/picture_script_links.h"
#include "screen/screen_script_links.h"
#include "screen/window_owner.h"
#include "shell/engine_globals.h"
#include "shell/game_state_information.h"
#include "shell/input_links.h"
#include "shell/message_links.h"
#include "shell/program_restart.h"
#include "shell/shutdown.h"
#include "shell/text_input_field.h"
#include "sound/sound_script_links.h"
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

void connectScriptSceneLinks() {
    ScriptSceneLinks = {.sceneIndex = [] { return Game_RuntimeState.SceneIndex; },
                        .rebuildingScene = [] { return Game_RuntimeState.RebuildSceneFlag != 0; },
                        .transferToOtherMapPending =
                            [] {
                                return Game_RuntimeState.TransferPending &&
                                       Game_RuntimeState.TransferMapId != CurrentMap.MapId;
                            },
                        .releaseInterpreter = releaseInterpreter,
                        .returnToTitle =
                            [] {
                                Game_RuntimeState.SceneIndex = 0;
                                TitleReturnKind = 2;
                            },
                        .endGame =
                            [] {
                                Game_RuntimeState.SceneIndex = -1;
                                ShutdownAndExit(0);
                            },
                        .restartProgram = RestartProgram,
                        .gameInformation = GameStateInformation};
}

}  // namespace

void ConnectStartLinks() {
    connectScriptSceneLinks();
    ConnectScriptScreenLinks();
    ConnectScriptMapLinks();
    ConnectScriptTileLinks();
    ConnectScriptMapViewLinks();
    ConnectScriptCharacterLinks();
    ConnectScriptPictureLinks();
    ConnectScriptSoundLinks();
    ConnectScriptInputLinks();
    ConnectScriptTextInputLinks();
    ConnectScriptMessageLinks();
    ConnectScreenShellLinks();
}
