/*
 * Draws the map in one pass from back to front. The order is the parallax, picture band -2, tile
 * layer 0, picture band -1, then the sprite row list, which interleaves rows of tile layer 1 with
 * character sprites, and finally tile layer 2 and the fog. The screen tone is applied again and
 * the texture filter switched before each stage, with SmoothMapDrawing choosing the filter.
 */
#include "map/map_scene.h"

#include "base/engine_state.h"
#include "map/game_map.h"
#include "platform/graphics/gfx.h"
#include "screen/pictures/picture_render.h"
#include "state/screen_effects.h"
#include "state/screen_mask.h"
#include "state/system_state.h"

namespace {

void toneBrightness() {
    DrawScreenTone(false, false);
}

// Maps a row-list code to a sprite. Codes of 0 and up are event indices, kPlayerDrawCode is the
// player, and the 9 codes below it are followers; for example, kPlayerDrawCode - 2 gives
// followers[1]. Any other code gives null and is skipped.
CharacterSprite* spriteOfCode(const MapSceneParts& scene, int32_t code) {
    if (code >= 0)
        return static_cast<size_t>(code) < scene.events.size() ? &scene.events[static_cast<size_t>(code)]
                                                               : nullptr;
    if (code == kPlayerDrawCode) return &scene.player;
    const int32_t follower = kPlayerDrawCode - code;
    if (follower >= 1 && follower <= 9 && static_cast<size_t>(follower) <= scene.followers.size())
        return &scene.followers[static_cast<size_t>(follower - 1)];
    return nullptr;
}

}  // namespace

void DrawMapScene(const MapSceneParts& scene) {
    const bool smooth = SystemState.SmoothMapDrawing == 1;
    toneBrightness();
    scene.parallax.Draw();
    DrawPictureLayer(-2);

    SetMaskUse(0);
    toneBrightness();
    Gfx_SetFilterMode(smooth ? 2 : 0);
    scene.tiles.visibleRangeValid = false;
    DrawMapTiles(scene.tiles, 0, 0);
    Gfx_SetFilterMode(TextureFilterSetting);
    DrawPictureLayer(-1);

    SetMaskUse(0);
    Gfx_SetFilterMode(smooth ? 1 : 0);
    toneBrightness();
    scene.rows.Build();
    ToneBrightness rgb;
    DrawScreenTone(false, false, &rgb);

    // The camera top is ScrollY/4 wrapped into [0, mapPixels). For example, with mapPixels 480 and
    // ScrollY/4 = -20, the top is 460. A map of height 0 skips the wrap.
    const int64_t mapPixels = int64_t{CurrentMap.Height()} * TileSize;
    int64_t cameraTop = CurrentMap.ScrollY / 4;
    if (mapPixels > 0) {
        cameraTop %= mapPixels;
        if (cameraTop < 0) cameraTop += mapPixels;
    }
    for (;;) {
        Gfx_SetBrightness(rgb.red, rgb.green, rgb.blue);
        const int32_t code = scene.rows.Next(static_cast<int32_t>(cameraTop));
        if (code == kEndDrawCode) break;
        // Codes of -20 or lower stand for a row of tile layer 1, and the row is -1000 - code; for
        // example, -1005 draws row 5.
        if (code <= -20) {
            DrawMapTiles(scene.tiles, 1, -1000 - code);
            continue;
        }
        if (CharacterSprite* sprite = spriteOfCode(scene, code)) sprite->Draw();
    }
    DrawMapTiles(scene.tiles, 2, 0);
    scene.fog.Draw();
}
