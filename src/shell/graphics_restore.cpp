/*
 * Reloads every image owner after the graphics device has dropped its images: window skins and the
 * key-wait cursor of whichever scene windows exist, the graphic cache, text icons, pictures,
 * screen buffers and the transition image. The two public entry points differ only in the mode
 * passed to the cache and picture reloads, and both end by asking for the tileset to be reloaded.
 */
#include "shell/graphics_restore.h"

#include <cstdint>

#include "base/paths.h"
#include "platform/files/fil.h"
#include "screen/font_table.h"
#include "screen/pictures/picture_restore.h"
#include "screen/screen_transition.h"
#include "screen/text_icons.h"
#include "shell/engine_trace.h"
#include "shell/scene_object.h"
#include "state/game_runtime_state.h"
#include "state/graphic_cache.h"

namespace {

void restore(int32_t mode) {
    TraceEngineStep(mode == 0 ? "RestoreGraphics" : "RestoreGraphicsAfterModeChange");
    // Image files are opened by relative paths, so the current directory must be GameFolder before
    // any reload.
    Fil_SetCurrentDir(GameFolder.c_str());
    // Scene windows may not exist yet, and only the ones that exist get their images back.
    if (SceneChoiceWindow) LoadWindowSkin(*SceneChoiceWindow);
    if (SceneMessageWindow) LoadKeyWaitCursor(*SceneMessageWindow);
    ReLoadGraphic(mode);
    LoadTextIcons();
    RestorePictureGraphics(mode);
    CreateScreenBuffers();
    SetTransitionImage(-2, 0, 0);
    // The tileset is not reloaded here; the flag asks for it on a later pass.
    Game_RuntimeState.TilesetReloadRequest = 1;
}

}  // namespace

void RestoreGraphics() {
    restore(0);
}

void RestoreGraphicsAfterModeChange() {
    restore(1);
}
