/*
 * Applies one already-read effect of the effect command to a character by its kind, writing its
 * colour, shake, cycle, fade, look or movement fields or sliding it by pixels. It also sets the
 * screen-mask flag on the followers, the player and the events whose numbers fall in a range, and
 * starts a camera scroll back toward the player. Nothing is kept between calls: all state lives in
 * the character, CurrentPlayer and CurrentMap.
 */
#include "map/character_effect.h"

#include <algorithm>

#include "base/engine_state.h"
#include "map/character_sprite.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/system_state.h"

namespace {

// A colour word: each part -100..100 stored plus 100 in its byte.
int32_t colourWord(int32_t red, int32_t green, int32_t blue) {
    // Each part is clamped to -100..100 and shifted to 0..200 so it fits one byte; red -100, green
    // 0, blue 100 give 0x0064C8.
    auto part = [](int32_t v) { return std::clamp(v, -100, 100) + 100; };
    return part(red) << 16 | part(green) << 8 | part(blue);
}

uint8_t flag(int32_t literal) {
    return static_cast<uint8_t>(std::clamp(literal, 0, 1));
}

int32_t clampSetting(int32_t v) {
    return std::clamp(v, 0, 6);
}

}  // namespace

void ApplyCharacterEffect(Game_Character& c, const CharacterEffect& e) {
    switch (e.kind) {
        case 0:
            c.effectColor = colourWord(e.a, e.b, e.c);
            c.effectTimer = c.effectFrames = e.frames;
            break;
        case 1:
            c.shakeAmpX = e.a;
            c.shakeAmpY = e.b;
            c.shakeCount = e.c;
            // A period of 0 or less becomes 1. The phase starts at two half periods (frames 10
            // gives 20), computed in 64 bits and capped at INT32_MAX.
            c.shakeHalfPeriod = std::max(e.frames, 1);
            c.shakePhase = static_cast<int32_t>(std::min<int64_t>(int64_t{c.shakeHalfPeriod} * 2, INT32_MAX));
            break;
        case 2:
        case 3:
            c.cycleParam = colourWord(e.a, e.b, e.c);
            c.cyclePeriod = e.frames;
            c.cyclePhase = 0;
            c.cycleMode = e.kind - 2;
            break;
        case 4: {
            // The new fade starts from the value the running fade has reached: start 0, target 255
            // over 10 frames with 4 left gives 255 - 255 * 4 / 10 = 153. With no frames left this
            // is the old target, and 0 frames counts as 1.
            const int64_t reached = int64_t{c.fadeTarget} - (int64_t{c.fadeTarget} - c.fadeStart) *
                                                                c.fadeLeft / std::max(c.fadeFrames, 1);
            c.fadeStart = static_cast<int32_t>(std::clamp<int64_t>(reached, INT32_MIN, INT32_MAX));
            c.fadeTarget = e.a;
            c.fadeFrames = c.fadeLeft = e.frames;
            break;
        }
        case 5:
            c.frameOverride = e.a;
            break;
        case 6:
            c.height = e.a;
            break;
        case 7:
            c.SlideByPixels(e.a, e.b);
            break;
        case 8:
            c.standAnimMode = flag(e.a);
            break;
        case 9:
            // Only directions 1..9 other than 5 are taken. They are written directly, so unlike
            // Face this ignores directionFixed.
            if (e.a >= 1 && e.a <= 9 && e.a != 5) c.direction = static_cast<int16_t>(e.a);
            break;
        case 10:
            c.stepAnim = flag(e.a);
            break;
        case 11:
            c.walkAnim = flag(e.a);
            break;
        case 12:
            c.directionFixed = flag(e.a);
            break;
        case 13:
            c.through = flag(e.a);
            break;
        case 14:
            c.drawnAbove = flag(e.a);
            break;
        case 15:
            c.speed = static_cast<int16_t>(clampSetting(e.a));
            break;
        case 16:
            c.frequency = static_cast<int16_t>(clampSetting(e.a));
            break;
        case 17:
            c.animSpeed = static_cast<int16_t>(clampSetting(e.a));
            break;
        case 18:
            c.stepWidth = std::clamp(e.a, 0, 1) + 1;
            break;
        case 50:
        case 51:
            if (e.kind == 50)
                c.SetGraphic(e.name);
            else
                c.SetOverlayGraphic(e.a, e.name);
            if (c.sprite) c.sprite->UpdateImage();
            break;
        default:
            break;
    }
}

void SetCharacterMasks(int32_t first, int32_t last, int32_t eventId, bool on) {
    const uint8_t value = on ? 1 : 0;
    // Followers count down from -3 for the first, at most five of them. The running event is found
    // through eventId, and every map event is also matched by its own id. When first > last
    // nothing is set.
    auto inRange = [&](int64_t number) { return number >= first && number <= last; };
    for (size_t k = 0; k < CurrentPlayer.followers.size() && k < 5; ++k)
        if (inRange(-3 - static_cast<int64_t>(k))) CurrentPlayer.followers[k].spriteEffect = value;
    if (inRange(-2)) CurrentPlayer.spriteEffect = value;
    if (inRange(-1) && eventId != -1) {
        const int32_t index = CurrentMap.FindEvent(eventId);
        if (index >= 0) CurrentMap.Events[static_cast<size_t>(index)].spriteEffect = value;
    }
    for (Game_Event& event : CurrentMap.Events)
        if (inRange(event.id)) event.spriteEffect = value;
}

void ScrollBackToPlayer(int32_t speed) {
    Game_Map& map = CurrentMap;
    const int64_t t = TileSize;
    const int64_t w = ScreenWidth / PixelScale;
    const int64_t h = ScreenHeight / PixelScale;
    // Grid cells are half tiles and scroll runs in quarter pixels, so this centres the player on
    // the screen, shifted by the camera offset. With TileSize 16, 320 pixels wide, scale 1 and x
    // 40: (41 * 16 - 320) * 2 = 672, which is 168 pixels. Non-looping axes clamp to 0..(Width -
    // 20) tiles in quarter pixels.
    int64_t targetX = ((int64_t{CurrentPlayer.x} + 1) * t - w - 2 * int64_t{SystemState.CameraOffsetX}) * 2;
    int64_t targetY = ((int64_t{CurrentPlayer.y} + 1) * t - h - 2 * int64_t{SystemState.CameraOffsetY}) * 2;
    if (!map.LoopX)
        targetX = std::clamp<int64_t>(targetX, 0, std::max<int64_t>((map.Width() - 20) * t * 4, 0));
    if (!map.LoopY)
        targetY = std::clamp<int64_t>(targetY, 0, std::max<int64_t>((map.Height() - 15) * t * 4, 0));
    // The difference is cut to 32 bits and wraps around.
    auto distance = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    map.StartScroll(distance(targetX - map.ScrollX), distance(targetY - map.ScrollY), speed);
}
