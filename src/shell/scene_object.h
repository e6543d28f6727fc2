// Game_Main, the scene object: the drawing state of the running game and the
// frame-timing state of the frame loop. One lives for the whole run; it is
// rebuilt in part, never replaced.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "map/character_sprite.h"
#include "map/map_scene.h"
#include "map/parallax_fog.h"
#include "map/sprite_row_list.h"
#include "map/tileset_graphics.h"
#include "screen/choice_window.h"
#include "screen/message_window.h"

struct Game_Main {
    CharacterSprite playerSprite;
    std::vector<CharacterSprite> followerSprites;
    TilesetGraphics tileset;
    ParallaxLayer parallax;
    FogLayer fog;
    std::vector<CharacterSprite> eventSprites;  // in the order of CurrentMap's events
    SpriteRowList rowLists;
    // Destroyed before the rest (members go in reverse order): the choice
    // window, then the message window.
    Game_MessageWindow messageWindow;
    Game_ChoiceWindow choiceWindow;

    // Frame timing of the frame loop.
    uint8_t DrawThisFrame = 0;
    float DrawCredit = 0.0f;  // grows by the draw ratio every turn; drawing needs 1.0
    int32_t FrameStartMs = 0;
    int32_t FramePeriod = 17;
    int32_t BaseFramePeriod = 17;
    int32_t ThreeFrameBudget = 50;
    std::array<int32_t, 3> RecentFrameDurations{17, 17, 17};  // newest first
    int64_t FrameStartUs = 0;
    uint8_t PresentPending = 0;
    uint8_t DrawnOnce = 0;

    Game_Main();
    Game_Main(const Game_Main&) = delete;
    Game_Main& operator=(const Game_Main&) = delete;

    // Sprites for the player, five followers and every map event, a fresh
    // tile set and empty layers.
    void RebuildSprites();
};

// The members the map scene draws.
MapSceneParts MapPartsOf(Game_Main& scene);

// Pointers into the one scene object, for code outside it.
extern Game_MessageWindow* SceneMessageWindow;
extern Game_ChoiceWindow* SceneChoiceWindow;
