/*
 * Moves map characters on a grid where each tile is two units across, so map sizes are doubled to
 * w2 and h2. CanStep runs canStepFromRow, which wraps or bounds the target and tests tile
 * passability from both sides, then events and then the player. Straight and diagonal steps turn
 * the character, move it with wrapping, reset its idle counter and record the player's steps. They
 * also clear pixel offsets that would hang over a blocked edge. Pursuit and flight take the
 * shortest offset on looping maps and choose directions according to the 4- or 8-direction
 * setting. Diagonal moves may slide along one axis when the diagonal is blocked.
 */
#include "map/character_steps.h"

#include <cmath>
#include <cstdlib>

#include "base/engine_state.h"
#include "base/game_random.h"
#include "data/game_basic_data.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_arithmetic.h"

// Directions follow the number pad: 2 is down, 8 up, 4 left and 6 right. For example, d 9 with
// width 2 gives (2, -2). Any other d, including 5, gives no offset.
StepOffset DirectionOffset(int32_t d, int32_t w) {
    switch (d) {
        case 1:
            return {-w, w};
        case 2:
            return {0, w};
        case 3:
            return {w, w};
        case 4:
            return {-w, 0};
        case 6:
            return {w, 0};
        case 7:
            return {-w, -w};
        case 8:
            return {0, -w};
        case 9:
            return {w, -w};
        default:
            return {};
    }
}

// 10 - d mirrors a number-pad direction, for example 3 to 7 and 2 to 8. Invalid directions and 5
// give 0.
int32_t OppositeDirection(int32_t d) {
    return d >= 1 && d <= 9 && d != 5 ? 10 - d : 0;
}

// On a looping axis the offset is compared with its copies one map length (2 * size) either way,
// and the smallest absolute value wins. For example, size 20 and d 35 give -5. A tie keeps d.
int64_t NearestOffsetOnLoop(int64_t d, int64_t size, bool loops) {
    if (!loops) return d;
    int64_t chosen = d;
    if (std::llabs(d - 2 * size) < std::llabs(d)) chosen = d - 2 * size;
    if (std::llabs(d + 2 * size) < std::llabs(chosen)) chosen = d + 2 * size;
    return chosen;
}

// An event counts when it is in this column or the one to the left. A tall event also counts when
// y is the row after its own. Only events that have a graphic and are not marked through block.
bool IsEventFreeAt(int32_t x, int32_t y) {
    const Game_Map& map = CurrentMap;
    const int64_t w2 = 2 * int64_t{map.Width()};
    const int64_t h2 = 2 * int64_t{map.Height()};
    const int64_t leftX = RemainderOrSelf(int64_t{x} - 1 + w2, w2);
    const int64_t ownX = RemainderOrSelf(x, w2);
    const int64_t ownY = RemainderOrSelf(y, h2);
    for (const Game_Event& e : map.Events) {
        const int64_t ex = RemainderOrSelf(e.x + w2, w2);
        const int64_t ey = RemainderOrSelf(e.y + h2, h2);
        const bool columns = ex == ownX || ex == leftX;
        const bool rows = ey == ownY || (e.tallFootprint && int64_t{y} == ey + 1);
        if (columns && rows && !e.through && e.HasGraphic()) return false;
    }
    return true;
}

namespace {

// (v + m) mod m as the step test takes it, without a division for the
// positions inside the map that nearly every character has.
int64_t wrapAxis(int64_t v, int64_t m) {
    // Positions already inside the map are returned without a division.
    if (v >= 0 && v < m) return v;
    return RemainderOrSelf(v + m, m);
}

// Rows are compared first: most events stand in other rows, and the columns
// are only worked out for the few that do not.
bool blockedByEvents(const Game_Character& c, int64_t tx, int64_t ty, int64_t w2, int64_t h2) {
    // Party members pass through graphic-less events that block everyone else.
    const bool partyMember = c.isPlayer || c.isFollower;
    const int64_t rowHere = RemainderOrSelf(ty, h2);
    const int64_t rowBelow = RemainderOrSelf(ty + 1, h2);
    // Two-wide tall characters also collide with tall events one row above the target.
    const bool reachesAbove = c.stepWidth == 2 && c.tallFootprint;
    const int64_t leftX = RemainderOrSelf(tx - 1 + w2, w2);
    const int64_t rightX = RemainderOrSelf(tx + 1, w2);
    for (const Game_Event& e : CurrentMap.Events) {
        const int64_t ey = wrapAxis(e.y, h2);
        const bool rows =
            ey == rowHere || ((ey == rowBelow || (reachesAbove && ey == ty - 1)) && e.tallFootprint);
        // The character itself and events marked through never block.
        if (!rows || e.id == c.id || e.through) continue;
        const int64_t ex = wrapAxis(e.x, w2);
        // Events block within three columns, from tx - 1 to tx + 1.
        if (ex != leftX && ex != tx && ex != rightX) continue;
        if (!partyMember || e.HasGraphic()) return true;
    }
    return false;
}

bool blockedByPlayer(const Game_Character& c, int64_t tx, int64_t ty, int64_t w2, int64_t h2) {
    const Game_Player& p = CurrentPlayer;
    // The player never blocks itself, and a through player blocks nobody.
    if (c.isPlayer || p.through) return false;
    const int64_t py = RemainderOrSelf(p.y + h2, h2);
    const int64_t px = RemainderOrSelf(p.x + w2, w2);
    // A tall player also occupies the row above its own.
    const bool rows = py == ty || (p.tallFootprint && RemainderOrSelf(p.y + h2 - 1, h2) == ty);
    const bool columns = px == RemainderOrSelf(tx + 1, w2) || px == RemainderOrSelf(tx, w2) ||
                         px == RemainderOrSelf(tx - 1 + w2, w2);
    return rows && columns && c.HasGraphic();
}

bool canStepFromRow(Game_Character& c, int32_t fromX, int32_t fromY, int32_t d) {
    const Game_Map& map = CurrentMap;
    const int64_t w2 = 2 * int64_t{map.Width()};
    const int64_t h2 = 2 * int64_t{map.Height()};
    const StepOffset o = DirectionOffset(d, c.stepWidth);
    int64_t tx = int64_t{fromX} + o.dx;
    int64_t ty = int64_t{fromY} + o.dy;
    if (map.LoopX) {
        if (w2 <= 0) return false;
        // The guard keeps an empty map from causing a modulo by zero.
        tx = (tx + w2) % w2;
    } else if (tx < 0 || tx >= w2 - 1) {
        return false;
    }
    if (map.LoopY) {
        if (h2 <= 0) return false;
        ty = (ty + h2) % h2;
    } else if (ty < (c.tallFootprint ? -1 : 0) || ty >= h2 - 1) {
        return false;
    }
    // A through character skips every passability and collision test.
    if (c.through) return true;
    // The source tile must let the character leave in direction d, and the target must let it
    // enter from the opposite side 10 - d.
    if (!map.IsPassable(fromX, fromY, d, c.stepWidth, c.tallFootprint)) return false;
    if (!map.IsPassable(static_cast<int32_t>(tx), static_cast<int32_t>(ty), 10 - d, c.stepWidth,
                        c.tallFootprint))
        return false;
    if (blockedByEvents(c, tx, ty, w2, h2)) return false;
    return !blockedByPlayer(c, tx, ty, w2, h2);
}

// Only the player keeps a step record; the dynamic_cast checks that the flagged object really is
// the player.
void recordPlayerStep(Game_Character& c, int32_t d) {
    if (!c.isPlayer) return;
    if (auto* player = dynamic_cast<Game_Player*>(&c)) player->RecordStep(d);
}

void moveBy(Game_Character& c, StepOffset o) {
    c.x = AddWrapped(c.x, o.dx);
    c.y = AddWrapped(c.y, o.dy);
}

bool straightStep(Game_Character& c, int32_t d, bool turn) {
    // Turning happens before the test, so a blocked character still faces the wall.
    if (turn && !c.directionFixed) {
        c.direction = static_cast<int16_t>(d);
        c.idleCounter = 0;
    }
    // A blocked step left or up clears the pixel offset on that axis.
    if (!c.CanStep(c.x, c.y, d)) {
        if (d == 4) c.pixelX = 0;
        if (d == 8) c.pixelY = 0;
        return false;
    }
    if (!c.directionFixed) {
        c.direction = static_cast<int16_t>(d);
        c.idleCounter = 0;
    }
    moveBy(c, DirectionOffset(d, c.stepWidth));
    c.idleCounter = 0;
    recordPlayerStep(c, d);
    c.lastStepDirection = d;
    // After stepping down or right, a leftover pixel offset is cleared when the next cell that way
    // is blocked.
    if (d == 2 && c.pixelY >= 1 && !c.CanStep(c.x, c.y, 2)) c.pixelY = 0;
    if (d == 6 && c.pixelX >= 1 && !c.CanStep(c.x, c.y, 6)) c.pixelX = 0;
    return true;
}

void checkPixelX(Game_Character& c) {
    if (c.pixelX >= 1 && !c.CanStep(c.x, c.y, 6)) c.pixelX = 0;
}

void checkPixelY(Game_Character& c) {
    if (c.pixelY >= 1 && !c.CanStep(c.x, c.y, 2)) c.pixelY = 0;
}

enum class DiagonalResult { Diagonal, Vertical, Horizontal };

// The pixel offsets that a step leaves hanging over a closed edge go back to 0.
void diagonalPixelRules(Game_Character& c, int32_t d, DiagonalResult taken) {
    // Each diagonal clears offsets on the axes it moved away from, and rechecks the down/right
    // offsets against the new cell.
    switch (d) {
        case 1:
            if (taken == DiagonalResult::Diagonal) checkPixelY(c);
            if (taken == DiagonalResult::Vertical) {
                c.pixelX = 0;
                checkPixelY(c);
            }
            if (taken == DiagonalResult::Horizontal) c.pixelY = 0;
            break;
        case 3:
            if (taken != DiagonalResult::Vertical) checkPixelX(c);
            if (taken != DiagonalResult::Horizontal) checkPixelY(c);
            break;
        case 7:
            if (taken == DiagonalResult::Vertical) c.pixelX = 0;
            if (taken == DiagonalResult::Horizontal) c.pixelY = 0;
            break;
        case 9:
            if (taken == DiagonalResult::Diagonal) checkPixelX(c);
            if (taken == DiagonalResult::Vertical) c.pixelX = 0;
            if (taken == DiagonalResult::Horizontal) {
                c.pixelY = 0;
                checkPixelX(c);
            }
            break;
        default:
            break;
    }
}

bool diagonalStep(Game_Character& c, int32_t d, bool turn) {
    // The vertical axis is 2 for directions 1 and 3, or 8 for 7 and 9. The horizontal axis is 4
    // for 1 and 7, or 6 for 3 and 9.
    const int32_t v = d <= 3 ? 2 : 8;
    const int32_t h = (d == 1 || d == 7) ? 4 : 6;
    const StepOffset o = DirectionOffset(d, c.stepWidth);
    if (turn) c.Face(d);
    // Both L-shaped routes must be clear. For d 3: down from here, right from the cell below,
    // right from here, and down from the cell to the right.
    const bool free = c.CanStep(c.x, c.y, v) && c.CanStep(c.x, AddWrapped(c.y, o.dy), h) &&
                      c.CanStep(c.x, c.y, h) && c.CanStep(AddWrapped(c.x, o.dx), c.y, v);
    if (free) {
        c.lastStepDirection = d;
        c.Face(d);
        moveBy(c, o);
        c.idleCounter = 0;
        recordPlayerStep(c, d);
        diagonalPixelRules(c, d, DiagonalResult::Diagonal);
        return true;
    }
    // The slide happens only if the character allows sliding or a pursuit set slideThisStep.
    if (!c.slideAllowed && !c.slideThisStep) return false;
    int32_t axis = 0;
    // The vertical axis is preferred unless the last step was already vertical, so repeated slides
    // alternate axes. For example, after a step down with both axes free, the step goes sideways.
    if (c.lastStepDirection != v && c.CanStep(c.x, c.y, v))
        axis = v;
    else if (c.CanStep(c.x, c.y, h))
        axis = h;
    else if (c.CanStep(c.x, c.y, v))
        axis = v;
    else
        return false;
    c.lastStepDirection = axis;
    // The character faces the diagonal even though it moves along one axis.
    c.Face(d);
    moveBy(c, DirectionOffset(axis, c.stepWidth));
    c.idleCounter = 0;
    recordPlayerStep(c, axis);
    diagonalPixelRules(c, d, axis == v ? DiagonalResult::Vertical : DiagonalResult::Horizontal);
    return true;
}

// With four movement directions a tie goes to one axis at random; the larger
// offset's axis steps first and the other follows when the first did not move.
template <class Horizontal, class Vertical>
void fourWayStep(Game_Character& c, int64_t dx, int64_t dy, Horizontal horizontal, Vertical vertical) {
    // On a tie, the low bit of GameRandom(0, 0) adds one to one side, choosing which axis goes
    // first.
    int64_t ax = std::llabs(dx);
    int64_t ay = std::llabs(dy);
    if (ax == ay) {
        if (GameRandom(0, 0) & 1)
            ay += 1;
        else
            ax += 1;
    }
    if (ax > ay) {
        horizontal();
        // The other axis is tried only when the first step left the character still.
        if (!c.IsMoving() && dy != 0) vertical();
    } else {
        vertical();
        if (!c.IsMoving() && dx != 0) horizontal();
    }
}

// A positive offset means the player is to the left, or above for Y.
int64_t offsetToPlayerX(const Game_Character& c, int64_t px) {
    return NearestOffsetOnLoop(int64_t{c.x} - px, CurrentMap.Width(), CurrentMap.LoopX);
}

int64_t offsetToPlayerY(const Game_Character& c, int64_t py) {
    return NearestOffsetOnLoop(int64_t{c.y} - py, CurrentMap.Height(), CurrentMap.LoopY);
}

}  // namespace

bool Game_Character::CanStep(int32_t fromX, int32_t fromY, int32_t d) {
    if (!canStepFromRow(*this, fromX, fromY, d)) return false;
    // A one-wide tall character must also be able to step from the row above.
    if (stepWidth == 1 && tallFootprint) return canStepFromRow(*this, fromX, AddWrapped(fromY, -1), d);
    return true;
}

bool Game_Character::MoveDown(bool turn) {
    return straightStep(*this, 2, turn);
}

bool Game_Character::MoveLeft(bool turn) {
    return straightStep(*this, 4, turn);
}

bool Game_Character::MoveRight(bool turn) {
    return straightStep(*this, 6, turn);
}

bool Game_Character::MoveUp(bool turn) {
    return straightStep(*this, 8, turn);
}

bool Game_Character::MoveDownRight(bool turn) {
    return diagonalStep(*this, 3, turn);
}

bool Game_Character::MoveUpRight(bool turn) {
    return diagonalStep(*this, 9, turn);
}

bool Game_Character::MoveInDirection(int32_t d, bool turn) {
    switch (d) {
        case 2:
        case 4:
        case 6:
        case 8:
            return straightStep(*this, d, turn);
        case 1:
        case 3:
        case 7:
        case 9:
            return diagonalStep(*this, d, turn);
        default:
            return false;
    }
}

bool PlainStep(Game_Character& c, int32_t d, bool turn) {
    return c.MoveInDirection(d, turn);
}

// Direction is fixed for the move so the character backs away while keeping its facing, and the
// old setting is restored afterwards.
bool Game_Character::StepBackward() {
    const uint8_t fixed = directionFixed;
    directionFixed = 1;
    const bool moved = MoveInDirection(OppositeDirection(direction), false);
    directionFixed = fixed;
    return moved;
}

bool Game_Character::Jump(int32_t dx, int32_t dy) {
    // The jump offsets are given in step widths and converted to grid units.
    const int64_t c = int64_t{dx} * stepWidth;
    const int64_t a = int64_t{dy} * stepWidth;
    if ((c != 0 || a != 0) && !directionFixed) {
        idleCounter = 0;
        // The character faces the larger axis; ties go to the vertical direction.
        if (std::llabs(a) >= std::llabs(c))
            direction = a < 0 ? 8 : 2;
        else
            direction = c < 0 ? 4 : 6;
    }
    // Direction 0 has no offset, so this tests the landing cell itself. A jump with no offset
    // skips the test.
    if ((c != 0 || a != 0) && !CanStep(AddWrapped(x, c), AddWrapped(y, a), 0)) return false;
    if (walkAnim || stepAnim) pattern = basePattern;
    animTimer = 0.0;
    restoreDirection = 0;
    x = AddWrapped(x, c);
    y = AddWrapped(y, a);
    // Jump length grows with distance and falls with speed. For example, offset (4, 0) at speed 3
    // gives jumpHalf 8 and jumpLeft 16.
    const int64_t distance =
        static_cast<int64_t>(std::sqrt(static_cast<double>(c) * c + static_cast<double>(a) * a));
    idleCounter = 0;
    jumpHalf = Wrap32((distance - speed + 15) / 2);
    jumpLeft = Wrap32(2 * int64_t{jumpHalf});
    return true;
}

// The step function is passed in, so callers can substitute their own step for the plain one.
void MoveTowardPlayerWith(Game_Character& c, StepFunction step) {
    const Game_Player& p = CurrentPlayer;
    const int64_t dx = offsetToPlayerX(c, p.x);
    const int64_t dy = offsetToPlayerY(c, p.y);
    if (dx == 0 && dy == 0) return;
    // With 8 directions, a positive dx means the player is to the left, so diagonals go to 7 or 1.
    // slideThisStep lets a blocked diagonal slide.
    if (LoadedBasicData.MoveDirections == 8) {
        c.slideThisStep = 1;
        if (dx != 0 && dy != 0)
            step(c, dx > 0 ? (dy > 0 ? 7 : 1) : (dy > 0 ? 9 : 3), true);
        else if (dx != 0)
            step(c, dx > 0 ? 4 : 6, true);
        else
            step(c, dy > 0 ? 8 : 2, true);
        return;
    }
    // Other direction settings leave the character in place.
    if (LoadedBasicData.MoveDirections != 4) return;
    fourWayStep(
        c, dx, dy, [&] { step(c, dx > 0 ? 4 : 6, true); }, [&] { step(c, dy > 0 ? 8 : 2, true); });
}

void Game_Character::MoveTowardPlayer() {
    MoveTowardPlayerWith(*this, PlainStep);
}

void Game_Character::MoveAwayFromPlayer() {
    const Game_Player& p = CurrentPlayer;
    const int64_t dx = offsetToPlayerX(*this, p.x);
    const int64_t dy = offsetToPlayerY(*this, p.y);
    if (dx == 0 && dy == 0) return;
    // Flight takes a diagonal when neither axis is more than three times the other. For example,
    // (3, 1) gives 3, and (4, 1) gives 6. This applies only from data version 220; older data uses
    // the four-way rule.
    if (LoadedBasicData.MoveDirections == 8 && LoadedBasicData.DataVersion >= 220) {
        slideThisStep = 1;
        const int64_t ax = std::llabs(dx);
        const int64_t ay = std::llabs(dy);
        if (dx == 0)
            MoveInDirection(dy > 0 ? 2 : 8, true);
        else if (dy == 0)
            MoveInDirection(dx > 0 ? 6 : 4, true);
        else if (3 * ax >= ay && 3 * ay >= ax)
            MoveInDirection(dx > 0 ? (dy > 0 ? 3 : 9) : (dy > 0 ? 1 : 7), true);
        else if (ax <= ay)
            MoveInDirection(dy > 0 ? 2 : 8, true);
        else
            MoveInDirection(dx > 0 ? 6 : 4, true);
        return;
    }
    fourWayStep(
        *this, dx, dy, [&] { MoveInDirection(dx > 0 ? 6 : 4, true); },
        [&] { MoveInDirection(dy > 0 ? 2 : 8, true); });
}

namespace {

// The half-tile position a move toward character number n aims at; false
// when the number names nobody.
bool characterTarget(int32_t n, int64_t& tx, int64_t& ty) {
    // n of 0 or more is an event id, -2 is the player, and -3 to -7 are followers 0 to 4. Anything
    // else has no target.
    const Game_Character* target = nullptr;
    if (n >= 0) {
        const int32_t index = CurrentMap.Map.FindEventIndex(n);
        if (index < 0 || static_cast<size_t>(index) >= CurrentMap.Events.size()) return false;
        target = &CurrentMap.Events[static_cast<size_t>(index)];
    } else if (n == -2) {
        target = &CurrentPlayer;
    } else if (n <= -3 && n >= -7) {
        const size_t k = static_cast<size_t>(-3 - n);
        if (k >= CurrentPlayer.followers.size()) return false;
        target = &CurrentPlayer.followers[k];
    } else {
        return false;
    }
    // A pixel offset of at least a quarter tile counts as the next grid unit.
    tx = int64_t{target->x} + (target->pixelX >= TileSize / 4 ? 1 : 0);
    ty = int64_t{target->y} + (target->pixelY >= TileSize / 4 ? 1 : 0);
    return true;
}

}  // namespace

// Mode 0 aims at tile (a, b), doubled into grid units. Other modes aim at character a.
bool Game_Character::MoveToward(int32_t mode, int32_t a, int32_t b) {
    int64_t tx = 0;
    int64_t ty = 0;
    if (mode == 0) {
        tx = 2 * int64_t{a};
        ty = 2 * int64_t{b};
    } else if (!characterTarget(a, tx, ty)) {
        return false;
    }
    const int64_t e = NearestOffsetOnLoop(int64_t{x} - tx, CurrentMap.Width(), CurrentMap.LoopX);
    const int64_t d = NearestOffsetOnLoop(int64_t{y} - ty, CurrentMap.Height(), CurrentMap.LoopY);
    // Returns true whenever a move was attempted, even if the step itself was blocked. It returns
    // false only when there is no target or the character is already there.
    if (e == 0 && d == 0) return false;
    if (LoadedBasicData.MoveDirections == 8) {
        slideThisStep = 1;
        // An offset below 1 means the target is to the right, or below for Y.
        if (e != 0 && d != 0)
            MoveInDirection(e < 1 ? (d < 1 ? 3 : 9) : (d < 1 ? 1 : 7), true);
        else if (e != 0)
            MoveInDirection(e < 1 ? 6 : 4, true);
        else
            MoveInDirection(d < 1 ? 2 : 8, true);
    } else if (LoadedBasicData.MoveDirections == 4) {
        fourWayStep(
            *this, e, d, [&] { MoveInDirection(e < 1 ? 6 : 4, true); },
            [&] { MoveInDirection(d < 1 ? 2 : 8, true); });
    }
    return true;
}
