/*
 * Builds the drawing state of the running game and rebuilds it on request. The constructor sets
 * the sprite row unit from the loaded tile size and then calls RebuildSprites. RebuildSprites
 * remakes the player sprite, five follower sprites and one sprite per map event, plus a fresh tile
 * set and empty parallax and fog layers, and points the runtime state at those two layers.
 * MapPartsOf hands the map scene references to the members it draws.
 */
#include "shell/scene_object.h"

#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/sprite_row_list.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"

Game_Main::Game_Main() {
    SystemState.FogFollow = 0;
    rowLists.rowUnit = SpriteRowUnit(LoadedBasicData.TileSizeSetting, 4);
    rowLists.firstRowOffset = 0;
    RebuildSprites();
}

void Game_Main::RebuildSprites() {
    playerSprite = CharacterSprite(&CurrentPlayer);
    playerSprite.Draw();
    CurrentPlayer.overlayChanged = 1;

    // There are always five follower slots; a slot beyond the player's followers gets a sprite
    // built from null and has no follower to flag.
    followerSprites.resize(5);
    for (size_t i = 0; i < 5; ++i) {
        Game_Character* follower = i < CurrentPlayer.followers.size() ? &CurrentPlayer.followers[i] : nullptr;
        followerSprites[i] = CharacterSprite(follower);
        followerSprites[i].Draw();
        if (follower) follower->overlayChanged = 1;
    }

    eventSprites.clear();
    eventSprites.reserve(CurrentMap.Events.size());
    for (Game_Event& event : CurrentMap.Events)
        eventSprites.emplace_back(&event);
    for (CharacterSprite& sprite : eventSprites)
        sprite.Draw();

    tileset = TilesetGraphics();

    parallax = ParallaxLayer{};
    fog = FogLayer{};
    SystemState.FogFollow = 0;
    // These pointers reach members of this object, which cannot be copied or assigned, so they
    // stay valid as long as the object lives.
    Game_RuntimeState.SceneParallaxLayer = &parallax;
    Game_RuntimeState.SceneFogLayer = &fog;
}

MapSceneParts MapPartsOf(Game_Main& scene) {
    return {scene.playerSprite, scene.followerSprites, scene.eventSprites, scene.tileset, scene.parallax,
            scene.fog,          scene.rowLists};
}
