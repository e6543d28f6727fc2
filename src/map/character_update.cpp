// One frame of one character: the drawn position follows the grid position
// (or a jump), then the countdowns, shake, animation, forced route and the
// short history of movement.
#include <algorithm>

#include "base/engine_state.h"
#include "data/game_basic_data.h"
#include "map/character_update.h"
#include "map/game_character.h"
#include "map/map_arithmetic.h"
#include "map/route_runner.h"
#include "state/system_state.h"

namespace {

// The first update after start-up fits the thresholds to five patterns for
// the rest of the run.
void adjustThresholdsOnce() {
    // The flag is set before the pattern count is checked, so a run whose data does not have five
    // patterns also never adjusts the table later.
    if (AnimThresholdsAdjusted) return;
    AnimThresholdsAdjusted = 1;
    if (LoadedBasicData.PatternCount != 5) return;
    // Integer division applies. For example, a threshold of 16 for speeds 1 to 4 becomes 8, 60 for
    // speed 5 becomes 40, and 84 for speed 6 becomes 63.
    for (size_t i = 1; i <= 4; ++i)
        AnimThresholds[i] /= 2;
    AnimThresholds[5] = 2 * AnimThresholds[5] / 3;
    AnimThresholds[6] = AnimThresholds[6] * 3 / 4;
}

// Speeds and animation speeds outside the tables use the nearest entry.
size_t tableIndex(int32_t v) {
    // For example, -1 reads entry 0 and 9 reads entry 6.
    return static_cast<size_t>(std::clamp(v, 0, 6));
}

int64_t speedPerFrame(const Game_Character& c) {
    const size_t i = tableIndex(c.speed);
    // The player and followers use the player table and every other character uses the event
    // table. The per-tick value times TicksPerFrame gives the quarter pixels the drawn position
    // advances in one frame.
    const int64_t perTick = c.isPlayer || c.isFollower ? LoadedBasicData.PlayerSpeedTable[i].Get()
                                                       : LoadedBasicData.EventSpeedTable[i].Get();
    return perTick * TicksPerFrame;
}

void advancePattern(Game_Character& c) {
    const int32_t count = LoadedBasicData.PatternCount;
    // With PatternCycle set, animStep runs from 0 to count - 1 and the pattern is offset from
    // cycleBase modulo count. For example, with count 4 and cycleBase 1, steps 1, 2, 3, 0 give
    // patterns 2, 3, 0, 1. The early return avoids a modulo by zero.
    if (LoadedBasicData.PatternCycle != 0) {
        if (count <= 0) return;
        c.animStep = static_cast<int16_t>((c.animStep + 1) % count);
        c.pattern = static_cast<int16_t>((c.cycleBase + c.animStep) % count);
    } else if (count == 3) {
        // Three patterns swing back and forth: with cycleBase 1, steps 1, 2, 3, 0 give 2, 1, 0, 1.
        // Five patterns with cycleBase 2 give 3, 4, 3, 2, 1, 0, 1, 2 over steps 1 to 0. Any other
        // count without PatternCycle leaves the pattern unchanged.
        c.animStep = static_cast<int16_t>((c.animStep + 1) % 4);
        c.pattern =
            static_cast<int16_t>(c.animStep <= 1 ? c.cycleBase + c.animStep : c.cycleBase - c.animStep + 2);
    } else if (count == 5) {
        c.animStep = static_cast<int16_t>((c.animStep + 1) % 8);
        c.pattern = static_cast<int16_t>(c.animStep <= 4 ? c.cycleBase + 2 - std::abs(2 - c.animStep)
                                                         : c.cycleBase - 2 + std::abs(6 - c.animStep));
    }
}

void updateShake(Game_Character& c) {
    if (c.shakeCount < 1) {
        c.shakeOffsetX = c.shakeOffsetY = 0;
        return;
    }
    // The phase counts down from 2p. The offset rises from 0 to the amplitude while t falls from
    // 2p to p, then falls back to 0. For example, with a = 4 and p = 2, phases 4, 3, 2, 1 give 0,
    // 2, 4, 2. The max guards the division when the half period is 0.
    const int64_t p = std::max(c.shakeHalfPeriod, 1);
    const int64_t t = c.shakePhase;
    const int64_t a = c.shakeAmpX;
    const int64_t b = c.shakeAmpY;
    int64_t ox = 0;
    int64_t oy = 0;
    if (t >= p) {
        ox = a - a * (t - p) / p;
        oy = b - b * (t - p) / p;
    } else {
        ox = a * t / p;
        oy = b * t / p;
    }
    // The side follows the parity of shakeCount, so each following half-swing goes to the opposite
    // side.
    const int64_t sign = c.shakeCount % 2 == 1 ? 1 : -1;
    c.shakeOffsetX = Wrap32(sign * ox);
    c.shakeOffsetY = Wrap32(sign * oy);
    c.shakePhase = AddWrapped(c.shakePhase, -1);
    if (c.shakePhase <= 0) {
        // Counts of 100000 and up switch between 100000 and 100001, which keeps the side
        // alternating while the count never falls.
        if (c.shakeCount >= 100000)
            c.shakeCount += c.shakeCount % 2 == 0 ? 1 : -1;
        else
            c.shakeCount -= 1;
        c.shakePhase = Wrap32(2 * p);
    }
}

}  // namespace

void Game_Character::Update() {
    adjustThresholdsOnce();
    if (jumpLeft > 0) {
        // j is the number of ticks left after this frame, and the drawn position covers 1/(j + 1)
        // of the remaining way. For example, from 0 toward 96 with j = 2 then 1 then 0, it reaches
        // 32, 64 and then exactly 96 on landing.
        const int64_t j = std::max(0, jumpLeft - TicksPerFrame);
        jumpLeft = static_cast<int32_t>(j);
        const int64_t gx = 2 * (int64_t{x} * TileSize + 2 * int64_t{pixelX});
        const int64_t gy = 2 * (int64_t{y} * TileSize + 2 * int64_t{pixelY});
        drawnX = Wrap32((drawnX * j + gx) / (j + 1));
        drawnY = Wrap32((drawnY * j + gy) / (j + 1));
    } else if (IsMoving() || pixelMoving) {
        UpdateMove();
    } else {
        UpdateStanding();
    }
    if (effectTimer > 0) effectTimer -= 1;
    if (cyclePeriod > 0) {
        if (cycleMode == 0)
            cyclePhase = static_cast<int32_t>((int64_t{cyclePhase} + 1) % (2 * int64_t{cyclePeriod}));
        else if (cycleMode == 1)
            cyclePhase = static_cast<int32_t>((int64_t{cyclePhase} + 1) % cyclePeriod);
    }
    updateShake(*this);
    if (fadeLeft > 0) fadeLeft -= 1;
    // Once the timer passes the threshold for the animation speed, a character that has stood
    // longer than its pixel-busy frames plus one frame, with no stepping animation and
    // standAnimMode 0, goes back to its standing pattern instead of advancing.
    if (animTimer > AnimThresholds[tableIndex(animSpeed)]) {
        if (!stepAnim && int64_t{idleCounter} > int64_t{pixelBusy} + TicksPerFrame && standAnimMode == 0) {
            pattern = basePattern;
            animStep = 0;
        } else {
            advancePattern(*this);
        }
        animTimer = 0.0;
    }
    // While the wait counts down, a forced route does not advance.
    if (routeWait > 0)
        routeWait -= TicksPerFrame;
    else if (!isPlayer && routeForced)
        RunMoveRoute(*this);
    // moving was written by IsMoving earlier in this frame. These shifts make up the two-frame
    // history that IsBusy reads.
    movedTwoFramesAgo = movedLastFrame;
    movedLastFrame = moving;
    pixelStepXPrev[1] = pixelStepXPrev[0];
    pixelStepXPrev[0] = pixelStepX;
    pixelStepYPrev[1] = pixelStepYPrev[0];
    pixelStepYPrev[0] = pixelStepY;
    if (LoadedBasicData.DataVersion >= 331) {
        // Any pixel step in this frame sets pixelBusy to 4. Otherwise it falls by one per frame
        // and stops at 0.
        pixelBusy = std::max(0, pixelBusy - 1);
        if (pixelStepX != 0 || pixelStepY != 0) pixelBusy = 4;
    }
}

void Game_Character::UpdateMove() {
    const int64_t gx = 2 * (int64_t{x} * TileSize + 2 * int64_t{pixelX});
    const int64_t gy = 2 * (int64_t{y} * TileSize + 2 * int64_t{pixelY});
    const int64_t s = speedPerFrame(*this);
    // When both axes are off target, each axis moves at the speed scaled by its system ratio, at
    // least 1. For example, s = 16 with a ratio of 70 gives 11. An axis whose other axis has
    // already arrived moves at the full speed s.
    const int64_t sx = std::max<int64_t>(1, s * SystemState.MoveRatioX / 100);
    const int64_t sy = std::max<int64_t>(1, s * SystemState.MoveRatioY / 100);
    int64_t dx = drawnX;
    int64_t dy = drawnY;
    // The four moves run in order, and each one sees the axis already updated before it, so an
    // axis that arrives in this frame lets the next one use full speed at once.
    if (gy > dy) dy = std::min(dy + (dx == gx ? s : sy), gy);
    if (gx < dx) dx = std::max(dx - (dy == gy ? s : sx), gx);
    if (gx > dx) dx = std::min(dx + (dy == gy ? s : sx), gx);
    if (gy < dy) dy = std::max(dy - (dx == gx ? s : sy), gy);
    drawnX = Wrap32(dx);
    drawnY = Wrap32(dy);
    // The slide permission of the current step is cleared once the drawn position is still right
    // of the x goal while y is level.
    if (dx - 4 * int64_t{pixelX} > HalfTileToQuarterPixels(x) &&
        dy - 4 * int64_t{pixelY} == HalfTileToQuarterPixels(y))
        slideThisStep = 0;
    // The idle ticks grow only once the goal is reached. From data version 335 they restart at 0
    // while a step is still underway, so the wait before an event's next automatic step is counted
    // from its arrival.
    if (dx == gx && dy == gy)
        idleCounter = AddSaturated(idleCounter, TicksPerFrame);
    else if (LoadedBasicData.DataVersion >= 335)
        idleCounter = 0;
    if (walkAnim)
        animTimer += TicksPerFrame;
    else if (stepAnim)
        animTimer += 0.75 * TicksPerFrame;
}

void Game_Character::UpdateStanding() {
    // Standing, the walking animation advances only with standAnimMode 1. When the pattern differs
    // from the standing pattern, the timer keeps running so that Update can bring the pattern
    // back.
    if (standAnimMode == 1 && walkAnim)
        animTimer += TicksPerFrame;
    else if (stepAnim)
        animTimer += 0.75 * TicksPerFrame;
    else if (pattern != basePattern)
        animTimer += TicksPerFrame;
    idleCounter = AddSaturated(idleCounter, TicksPerFrame);
}
