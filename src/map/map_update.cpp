// The camera, the scroll command's straight-line scroll, the two shake
// channels, the zoom and the fixed order of the per-frame map update.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/engine_state.h"
#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "map/map_arithmetic.h"

namespace {

// A screen size in map pixels: the size is divided by the pixel scale, with a scale below 1
// counting as 1. For example, 640 at scale 2 gives 320.
int32_t screenPixels(int32_t size) {
    return size / std::max(PixelScale, 1);
}

int32_t clampToInt32(double v) {
    // NaN fails v == v and becomes 0. Other values saturate at the int32 bounds before the cast,
    // since casting an out-of-range double is undefined.
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, double{INT32_MIN}, double{INT32_MAX}));
}

// The step of the scroll command for an axis of distance a.
double baseScrollStep(int32_t speed, int64_t a) {
    // At speed 8, the step is twice the tile size times the axis distance, with the distance
    // capped so the product stays near 2,000,000,000. Below 8 the step is 2^(speed+1), and above 8
    // it is 2^speed. For example, speed 3 gives 16.
    if (speed == 8) {
        const int64_t limit = 2000000000 / std::max(2 * TileSize, 1);
        return static_cast<double>(std::min(limit, a)) * TileSize * 2;
    }
    return std::pow(2.0, speed < 8 ? speed + 1 : speed);
}

// Script-given exponents can make strength and speed huge, so the swing is
// worked out in floating point and held inside 32 bits.
void updateShakeChannel(int32_t strength, int32_t speed, int32_t& framesLeft, int32_t& value,
                        int32_t& direction) {
    // A channel with no frames left that rests at 0 is idle and left unchanged.
    if (framesLeft <= 0 && value == 0) return;
    const double swing =
        std::trunc(static_cast<double>(speed) * strength * direction * 64 / std::max(TicksPerFrame, 1));
    const double d = std::trunc(swing / 10);
    // With one frame or fewer left, the swing keeps moving only while it stays on the same side of
    // zero. Once it would reach or cross zero it snaps to 0, so the shake ends at rest.
    if (framesLeft > 1 || (d + value) * value > 0)
        value = clampToInt32(d + value);
    else
        value = 0;
    // Passing ±128 × strength reverses the direction, so the swing bounces between those bounds.
    // The 64-bit product cannot overflow.
    if (value > 128 * int64_t{strength}) direction = -1;
    if (value < -128 * int64_t{strength}) direction = 1;
    // Counts of 100,000 or more are never decremented, so such a shake keeps going until
    // StartShake sets new values.
    if (framesLeft > 0 && framesLeft < 100000) framesLeft -= 1;
}

// Linear interpolation with left of total frames remaining: left = total gives start, and 0 gives
// target. For example, target 200, start 100 and left 1 of 4 give 175.
int32_t interpolate(int32_t target, int32_t start, int32_t left, int32_t total) {
    return Wrap32(target - (int64_t{target} - start) * left / std::max(total, 1));
}

}  // namespace

void Game_Map::ScrollRight(int32_t n) {
    int64_t v = int64_t{ScrollX} + n;
    if (!LoopX) {
        // The ×4 means one unit of ScrollX is a quarter pixel. A non-looping map clamps between 0
        // and its width less one screen; a looping map is only wrapped to 32 bits.
        const int64_t limit = (int64_t{Width()} * TileSize - screenPixels(ScreenWidth)) * 4;
        v = std::max<int64_t>(std::min(v, limit), 0);
    }
    ScrollX = Wrap32(v);
}

void Game_Map::ScrollDown(int32_t n) {
    int64_t v = int64_t{ScrollY} + n;
    if (!LoopY) {
        const int64_t limit = (int64_t{Height()} * TileSize - screenPixels(ScreenHeight)) * 4;
        v = std::max<int64_t>(std::min(v, limit), 0);
    }
    ScrollY = Wrap32(v);
}

void Game_Map::ScrollLeft(int32_t n) {
    // A looping map adds one lap before subtracting, and RemainderOrSelf brings the sum back
    // within the lap. A non-looping map only clamps at 0.
    const int64_t lap = int64_t{Width()} * TileSize * 4;
    if (!LoopX)
        ScrollX = Wrap32(std::max<int64_t>(int64_t{ScrollX} - n, 0));
    else
        ScrollX = Wrap32(RemainderOrSelf(lap - n + ScrollX, lap));
}

void Game_Map::ScrollUp(int32_t n) {
    const int64_t lap = int64_t{Height()} * TileSize * 4;
    if (!LoopY)
        ScrollY = Wrap32(std::max<int64_t>(int64_t{ScrollY} - n, 0));
    else
        ScrollY = Wrap32(RemainderOrSelf(lap - n + ScrollY, lap));
}

void Game_Map::StartScroll(int32_t dx, int32_t dy, int32_t speed) {
    const int64_t ax = std::llabs(int64_t{dx});
    const int64_t ay = std::llabs(int64_t{dy});
    // Direction codes 6 and 4 mean right and left, and 2 and 8 mean down and up. A zero delta
    // counts as left or up but carries no distance.
    scroll.directionX = dx > 0 ? 6 : 4;
    scroll.directionY = dy > 0 ? 2 : 8;
    scroll.distanceX = static_cast<int32_t>(std::min<int64_t>(ax, INT32_MAX));
    scroll.distanceY = static_cast<int32_t>(std::min<int64_t>(ay, INT32_MAX));
    const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    // Each axis gets the base step scaled by its share of the straight-line length, with a minimum
    // of 1, and 1 when both deltas are 0. For example, dx 30, dy 40 at speed 3 give length 50,
    // stepX 9 and stepY 12.
    auto step = [&](int64_t a) {
        if (length == 0.0) return 1;
        const int32_t s =
            clampToInt32(std::trunc(baseScrollStep(speed, a) * static_cast<double>(a) / length));
        return s < 1 ? 1 : s;
    };
    scroll.stepX = step(ax);
    scroll.stepY = step(ay);
}

void Game_Map::StartShake(int32_t strength, int32_t speed, int32_t channel, int32_t duration) {
    // Strength and speed are powers of two. Channel 0 drives Y, channel 1 drives X, and any other
    // channel changes nothing. The current value is kept, so a restart continues from the present
    // offset.
    const int32_t s = clampToInt32(std::pow(2.0, strength));
    const int32_t p = clampToInt32(std::pow(2.0, speed));
    const int32_t frames = AddWrapped(duration, 1);
    if (channel == 0) {
        shake.strengthY = s;
        shake.speedY = p;
        shake.framesLeftY = frames;
        shake.directionY = 1;
    } else if (channel == 1) {
        shake.strengthX = s;
        shake.speedX = p;
        shake.framesLeftX = frames;
        shake.directionX = 1;
    }
}

void Game_Map::UpdateShake() {
    updateShakeChannel(shake.strengthX, shake.speedX, shake.framesLeftX, shake.valueX, shake.directionX);
    updateShakeChannel(shake.strengthY, shake.speedY, shake.framesLeftY, shake.valueY, shake.directionY);
}

void Game_Map::StartZoom(int32_t x, int32_t y, int32_t percent, int32_t frames) {
    // The start is re-based to the point the unfinished zoom has reached, so a new zoom begins
    // where the view currently is. When that percent is exactly 100, the new centre is used as the
    // start directly.
    const int32_t total = std::max(zoom.duration, 1);
    const int32_t left = zoom.framesLeft;
    zoom.startPercent = interpolate(zoom.targetPercent, zoom.startPercent, left, total);
    if (zoom.startPercent == 100) {
        zoom.startX = x;
        zoom.startY = y;
    } else {
        zoom.startX = interpolate(zoom.targetX, zoom.startX, left, total);
        zoom.startY = interpolate(zoom.targetY, zoom.startY, left, total);
    }
    zoom.targetX = x;
    zoom.targetY = y;
    zoom.targetPercent = percent;
    zoom.framesLeft = frames;
    zoom.duration = frames;
}

void Game_Map::Update() {
    // The update runs in a fixed order: step counter, refresh, X then Y scroll command, shake and
    // its offsets, zoom, events, and the animation counter.
    InterpreterStepCounter = 0;
    if (RefreshRequest) RefreshEvents();
    if (scroll.distanceX > 0) {
        // The move is clamped to the remaining distance so that the last step lands exactly. The
        // distance then drops by the full step, with a floor of 0.
        const int32_t m = std::clamp(scroll.stepX, -scroll.distanceX, scroll.distanceX);
        if (scroll.directionX == 4) ScrollLeft(m);
        if (scroll.directionX == 6) ScrollRight(m);
        scroll.distanceX =
            static_cast<int32_t>(std::max<int64_t>(int64_t{scroll.distanceX} - scroll.stepX, 0));
    }
    if (scroll.distanceY > 0) {
        const int32_t m = std::clamp(scroll.stepY, -scroll.distanceY, scroll.distanceY);
        if (scroll.directionY == 2) ScrollDown(m);
        if (scroll.directionY == 8) ScrollUp(m);
        scroll.distanceY =
            static_cast<int32_t>(std::max<int64_t>(int64_t{scroll.distanceY} - scroll.stepY, 0));
    }
    UpdateShake();
    // Shake values are scaled by the tile-size setting over 2,048 into pixel offsets. For example,
    // value 1,024 with setting 16 gives 8.
    const int64_t g = LoadedBasicData.TileSizeSetting;
    ShakeOffsetX = Wrap32(g * shake.valueX / 2048);
    ShakeOffsetY = Wrap32(g * shake.valueY / 2048);
    if (zoom.framesLeft > 0) {
        // The count drops before interpolating, so even the first frame moves. At 0, startPercent
        // takes the target value.
        zoom.framesLeft -= 1;
        if (zoom.framesLeft <= 0) zoom.startPercent = zoom.targetPercent;
        ZoomX = interpolate(zoom.targetX, zoom.startX, zoom.framesLeft, zoom.duration);
        ZoomY = interpolate(zoom.targetY, zoom.startY, zoom.framesLeft, zoom.duration);
        ZoomPercent = interpolate(zoom.targetPercent, zoom.startPercent, zoom.framesLeft, zoom.duration);
    } else {
        ZoomX = zoom.targetX;
        ZoomY = zoom.targetY;
        ZoomPercent = zoom.targetPercent;
    }
    for (size_t i = 0; i < Events.size(); ++i) {
        Events[i].Update();
        // After a state load, the remaining events and the animation counter are left untouched
        // for this frame.
        if (StateLoadedThisFrame) return;
    }
    // The counter wraps to 0 after 2,399,999.
    AnimationCounter = (AnimationCounter + 1) % 2400000;
}
