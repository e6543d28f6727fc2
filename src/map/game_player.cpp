/*
 * Runs the player on the map each frame: it turns input into steps, moves the camera after the
 * player's drawn position, and puts a player who walked past a looping edge back inside. It then
 * starts map events by touch, by standing or stepping on them, and by the action key. It also
 * keeps a history of steps and pixel slides that the followers replay after a delay. Update fixes
 * the order: input step, character update, trail recording, followers, camera, wrap, move route,
 * pixel touch, tile triggers, and finally the action key. CenterCamera and CharacterByNumber serve
 * callers outside the player.
 */
#include "map/game_player.h"

#include <algorithm>

#include "base/engine_state.h"
#include "data/game_basic_data.h"
#include "map/character_steps.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/map_arithmetic.h"
#include "map/map_shell_links.h"
#include "map/route_runner.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"

namespace {

int32_t screenWidthPixels() {
    // Screen size in unscaled pixels; the max keeps a PixelScale of 0 from dividing by zero.
    return ScreenWidth / std::max(PixelScale, 1);
}

int32_t screenHeightPixels() {
    return ScreenHeight / std::max(PixelScale, 1);
}

bool triggerTakesPart(const TriggerTable& table, int32_t trigger) {
    // A trigger number outside the table counts as not taking part.
    return trigger >= 0 && trigger < static_cast<int32_t>(table.size()) &&
           table[static_cast<size_t>(trigger)];
}

}  // namespace

Game_Player::Game_Player() {
    ApplyBasicSettings();
    chipFile.clear();
    chipKind = 0;
    // The ID -2 and the follower IDs -3, -4, … match the numbers that CharacterByNumber resolves.
    id = -2;
    isPlayer = 1;
    slideAllowed = 1;
    pageBytes.assign(1, static_cast<uint8_t>(SystemState.PlayerShadowNumber));
    spriteState = -1;
    followers.resize(kFollowerCount);
    for (size_t k = 0; k < followers.size(); ++k) {
        followers[k].through = 1;
        followers[k].isFollower = 1;
        followers[k].id = -3 - static_cast<int32_t>(k);
    }
}

bool Game_Player::inputAllowed(bool input) {
    const RuntimeStateRecord& rs = Game_RuntimeState;
    // Input is ignored while a step is in progress, while an event runs on the main interpreter,
    // while a forced route runs or while a window is open.
    if (!input || IsMoving() || EventRunning() || routeForced || rs.WindowActive) return false;
    return !(rs.TransitionActive && (rs.TransitionOption || rs.TransitionCaptureRequest));
}

bool Game_Player::CanStepTo(int32_t fromX, int32_t fromY, int32_t d) {
    const StepOffset o = DirectionOffset(d, stepWidth);
    // The target wraps into the map before the bounds test, so a step across a looping edge is
    // judged at its wrapped position.
    const int64_t tx = RemainderOrSelf(int64_t{fromX} + o.dx, 2 * int64_t{CurrentMap.Width()});
    const int64_t ty = RemainderOrSelf(int64_t{fromY} + o.dy, 2 * int64_t{CurrentMap.Height()});
    if (!CurrentMap.IsValidPosition(Wrap32(tx), Wrap32(ty), false)) return false;
    return CanStep(fromX, fromY, d);
}

bool Game_Player::Step(int32_t d, bool turn) {
    // With data older than version 326, touch is checked before every step. With newer data it is
    // checked only for a step that cannot be made, so walking into a blocking touch event still
    // starts it. Direction 0 keeps CheckTouchAt from widening its area.
    if (!(LoadedBasicData.DataVersion >= 326 && CanStepTo(x, y, d))) {
        const StepOffset o = DirectionOffset(d, stepWidth);
        CheckTouchAt(AddWrapped(x, o.dx), AddWrapped(y, o.dy), 0);
    }
    return MoveInDirection(d, turn);
}

void Game_Player::inputStep() {
    const PlayerInput in = MapShellLinks.playerInput();
    const bool turn = !directionFixed;
    auto enabled = [&](int32_t d) {
        switch (d) {
            case 2:
                return in.downEnabled;
            case 4:
                return in.leftEnabled;
            case 6:
                return in.rightEnabled;
            case 8:
                return in.upEnabled;
            default:
                return false;
        }
    };
    // On a diagonal with one axis disabled, the step falls back to the enabled axis, vertical
    // first. For example, dir8 = 7 with up disabled steps left (4).
    if (LoadedBasicData.MoveDirections == 8) {
        const int32_t d = in.dir8;
        if (d == 1 || d == 3 || d == 7 || d == 9) {
            const int32_t v = d <= 3 ? 2 : 8;
            const int32_t h = (d == 1 || d == 7) ? 4 : 6;
            if (enabled(v) && enabled(h)) {
                Step(d, turn);
            } else if (enabled(v)) {
                Step(v, turn);
            } else if (enabled(h)) {
                Step(h, turn);
            }
        } else if ((d == 2 || d == 4 || d == 6 || d == 8) && enabled(d)) {
            Step(d, turn);
        }
    } else if (LoadedBasicData.MoveDirections == 4) {
        const int32_t d = in.dir4;
        if ((d == 2 || d == 4 || d == 6 || d == 8) && enabled(d)) Step(d, turn);
    }
}

void FollowPlayerCamera(int32_t oldX, int32_t oldY, int32_t newX, int32_t newY, int64_t qx, int64_t qy) {
    // Thresholds are in quarter pixels: twice the screen size plus the camera offset, less one
    // tile. For a 320-pixel screen, no offset and a 16-pixel tile, this gives 608, that is 152
    // pixels, half a tile left of centre.
    const int64_t cw = (int64_t{screenWidthPixels()} + 2 * int64_t{SystemState.CameraOffsetX} - TileSize) * 2;
    const int64_t ch =
        (int64_t{screenHeightPixels()} + 2 * int64_t{SystemState.CameraOffsetY} - TileSize) * 2;
    Game_Map& map = CurrentMap;
    // The camera scrolls only when the player moves toward a side and is past that threshold. It
    // scrolls by exactly the drawn distance moved, so the player stays fixed on screen.
    if (newY > oldY && qy > ch) map.ScrollDown(Wrap32(int64_t{newY} - oldY));
    if (newX < oldX && qx < cw) map.ScrollLeft(Wrap32(int64_t{oldX} - newX));
    if (newX > oldX && qx > cw) map.ScrollRight(Wrap32(int64_t{newX} - oldX));
    if (newY < oldY && qy < ch) map.ScrollUp(Wrap32(int64_t{oldY} - newY));
}

namespace {

// On a looping map the player walks on past the edge; once its drawn
// position has arrived it is put back inside, the camera moving with it.
void wrapPlayerIntoMap(Game_Player& p) {
    Game_Map& map = CurrentMap;
    const bool locked = SystemState.ScrollLock != 0;
    auto wrapAxis = [&](int32_t& grid, int32_t& drawn, int32_t& scroll, int32_t size) {
        const int64_t lap = 2 * int64_t{size};
        // Nothing happens on an axis of no size, for a position inside the map, or while the drawn
        // position still lags the grid position mid-step.
        if (lap <= 0 || (grid >= 0 && grid < lap) || drawn != HalfTileToQuarterPixels(grid)) return;
        // Floor division into whole laps: with width 10 (lap 20), grid -1 gives laps = -1 and
        // becomes 19, and grid 41 gives laps = 2 and becomes 1.
        const int64_t laps = grid >= 0 ? grid / lap : -CeilDiv(-int64_t{grid}, lap);
        // With the scroll locked the camera is not touched, so only the player is moved back.
        if (locked) {
            grid = Wrap32(grid - laps * lap);
            drawn = Wrap32(HalfTileToQuarterPixels(grid));
            return;
        }
        // Drawn position and scroll shift by the same amount, so the wrap makes no visible jump.
        const int64_t shift = laps * HalfTileToQuarterPixels(lap);
        grid = Wrap32(grid - laps * lap);
        drawn = Wrap32(drawn - shift);
        scroll = Wrap32(scroll - shift);
    };
    if (map.LoopX) wrapAxis(p.x, p.drawnX, map.ScrollX, map.Width());
    if (map.LoopY) wrapAxis(p.y, p.drawnY, map.ScrollY, map.Height());
}

int32_t sign(int32_t v) {
    return (v > 0) - (v < 0);
}

}  // namespace

void Game_Player::Update(bool input, bool update) {
    const bool wasMoving = IsMoving();
    const int32_t oldX = x;
    const int32_t oldY = y;
    if (inputAllowed(input)) inputStep();
    if (update) {
        if (SystemState.PlayerShadowNumber != spriteState) {
            if (pageBytes.empty()) pageBytes.resize(1);
            pageBytes[0] = static_cast<uint8_t>(SystemState.PlayerShadowNumber);
        }
        // The drawn position is taken after input but before the character update, so the camera
        // follows this frame's drawn movement.
        const int32_t oldDrawnX = drawnX;
        const int32_t oldDrawnY = drawnY;
        if (x != oldX || y != oldY) movedThisFrame = 1;
        Game_Character::Update();
        RecordPixelStep(pixelStepX, pixelStepY);
        UpdateFollowers();
        if (!SystemState.ScrollLock) {
            const Game_Map& map = CurrentMap;
            int64_t qx = int64_t{drawnX} - map.ScrollX;
            int64_t qy = int64_t{drawnY} - map.ScrollY;
            const int64_t lapX = 4 * int64_t{map.Width()} * TileSize;
            const int64_t lapY = 4 * int64_t{map.Height()} * TileSize;
            // On a looping axis a negative screen position is lifted by whole map laps, so the
            // camera thresholds compare against a position on the screen.
            if (map.LoopX && lapX > 0 && qx < 0) qx += CeilDiv(-qx, lapX) * lapX;
            if (map.LoopY && lapY > 0 && qy < 0) qy += CeilDiv(-qy, lapY) * lapY;
            FollowPlayerCamera(oldDrawnX, oldDrawnY, drawnX, drawnY, qx, qy);
        }
        wrapPlayerIntoMap(*this);
        // The idle threshold grows with the square of frequency; frequency 3 gives 180.
        const int64_t threshold = 20 * int64_t{frequency} * frequency;
        if (moveType == 1 && (!EventRunning() || SystemState.MoveDuringEvents) && idleCounter > threshold)
            RunMoveRoute(*this);
        if (routeForced) RunMoveRoute(*this);
        // During a pixel slide, touch is checked one half tile ahead on each moving axis. Sliding
        // left or up from between half tiles (pixelX or pixelY at least 1) tests the current half
        // tile instead. The table turns the slide's signs into a direction: sx = 1, sy = -1 reads
        // kDirections[2][0], which is 9.
        if (pixelTotalX != 0 || pixelTotalY != 0) {
            const int32_t cx = pixelX >= 1 ? 1 : 0;
            const int32_t cy = pixelY >= 1 ? 1 : 0;
            const int32_t sx = sign(pixelTotalX);
            const int32_t sy = sign(pixelTotalY);
            const int32_t tx = sx > 0 ? AddWrapped(x, 1) : (sx < 0 ? AddWrapped(x, cx - 1) : x);
            const int32_t ty = sy > 0 ? AddWrapped(y, 1) : (sy < 0 ? AddWrapped(y, cy - 1) : y);
            static constexpr int32_t kDirections[3][3] = {{7, 4, 1}, {8, 0, 2}, {9, 6, 3}};
            CheckTouchAt(tx, ty, kDirections[sx + 1][sy + 1]);
            FaceVector(pixelTotalX, pixelTotalY);
        }
        // Tile triggers run once a step has finished or a slide has crossed a half tile. They use
        // the after-step table if the player moved and the standing table otherwise. The pixel
        // fields below are cleared every updated frame, so slide data never carries into the next
        // frame.
        if (!IsMoving() || pixelCrossed) {
            if (wasMoving || movedThisFrame || pixelCrossed) {
                movedThisFrame = 0;
                CheckTriggersHere(kTriggersAfterStep);
            } else {
                CheckTriggersHere(kTriggersStanding);
            }
        }
        pixelMoving = pixelCrossed = 0;
        pixelTotalX = pixelTotalY = 0;
        pixelStepX = pixelStepY = 0;
    }
    const PlayerInput in = MapShellLinks.playerInput();
    // The action key is handled even when update is false. Events at the player's own position are
    // tried before the one in front.
    if (inputAllowed(input) && in.decideEnabled && in.decidePressed) {
        CheckTriggersHere(kTriggersActionKey);
        CheckActionKey(kTriggersActionKey);
    }
}

// Requests a start from every matching event, not only the first, and reports whether any was
// requested.
bool Game_Player::CheckTriggersHere(const TriggerTable& table) {
    if (EventRunning()) return false;
    const int64_t ph = tallFootprint ? 1 : 0;
    bool started = false;
    for (Game_Event& e : CurrentMap.Events) {
        if (!triggerTakesPart(table, e.trigger)) continue;
        const int64_t ex = e.ExtentX();
        const int64_t ey = e.ExtentY();
        // An event counts if its y lies within the extent above and below the player. A tall
        // player reaches one more half tile up, and a tall event one more down.
        const int64_t top = int64_t{y} - ey - ph;
        const bool rows = (e.tallFootprint && top <= e.y && e.y <= int64_t{y} + ey + 1) ||
                          (top <= e.y && e.y <= int64_t{y} + ey);
        // Event-touch events (trigger 4) reach one half tile farther sideways.
        const int64_t reach = e.trigger == 4 ? ex + 1 : ex;
        const bool columns = int64_t{x} - reach <= e.x && e.x <= int64_t{x} + reach;
        // An event in the middle of a jump is never started.
        if (rows && columns && e.jumpLeft <= 0) {
            e.RequestStart();
            started = true;
        }
    }
    return started;
}

bool Game_Player::CheckTouchAt(int32_t tx, int32_t ty, int32_t d) {
    if (EventRunning()) return false;
    const int64_t ph = tallFootprint ? 1 : 0;
    // When the player stands between half tiles across the direction of travel, f and g widen the
    // area by one half tile.
    const int64_t f = (d == 4 || d == 6) && pixelY > 0 ? 1 : 0;
    const int64_t g = (d == 2 || d == 8) && pixelX > 0 ? 1 : 0;
    bool started = false;
    for (Game_Event& e : CurrentMap.Events) {
        // Only player-touch and event-touch events count, and walkable events are skipped.
        if (e.trigger != 3 && e.trigger != 4) continue;
        const int64_t ex = e.ExtentX();
        const int64_t ey = e.ExtentY();
        const int64_t bottom = int64_t{ty} + ey + f + (e.tallFootprint ? 1 : 0);
        const bool rows = int64_t{ty} - ey - ph <= e.y && e.y <= bottom;
        const bool columns = int64_t{tx} - ex - 1 <= e.x && e.x <= int64_t{tx} + ex + 1 + g;
        if (rows && columns && e.jumpLeft <= 0 && !e.IsWalkable()) {
            e.RequestStart();
            started = true;
        }
    }
    return started;
}

namespace {

// One pass of the action-key test at (tx, ty); hy, f and g widen the area
// for a player that stands between half tiles. One press starts one event:
// the first in list order.
bool actionPass(const TriggerTable& table, int64_t tx, int64_t ty, int64_t hy, int64_t f, int64_t g) {
    for (Game_Event& e : CurrentMap.Events) {
        if (!triggerTakesPart(table, e.trigger)) continue;
        const int64_t ex = e.ExtentX();
        const int64_t ey = e.ExtentY();
        const int64_t top = ty - ey - hy;
        const bool rows =
            (e.tallFootprint && top <= e.y && e.y <= ty + ey + 1 + f) || (top <= e.y && e.y <= ty + ey + f);
        const bool columns = tx - ex - 1 <= e.x && e.x <= tx + ex + 1 + g;
        if (rows && columns && e.jumpLeft <= 0 && !e.IsWalkable()) {
            e.RequestStart();
            return true;
        }
    }
    return false;
}

// Wraps a front position on a looping axis: with width 10, v = 19 becomes 0 and v = -2 becomes 18.
int64_t wrapFront(int64_t v, int64_t size, bool loops) {
    if (!loops || size <= 0) return v;
    if (v >= 2 * size - 1) v += 1 - 2 * size;
    if (v < 0) v += 2 * size;
    return v;
}

}  // namespace

bool Game_Player::CheckActionKey(const TriggerTable& table) {
    if (EventRunning()) return false;
    const int32_t d = direction;
    const int64_t w = stepWidth;
    int64_t tx = x;
    int64_t ty = y;
    if (d == 3 || d == 6 || d == 9) tx += w;
    if (d == 1 || d == 4 || d == 7) tx -= w;
    if (d == 1 || d == 2 || d == 3) ty += w;
    // Facing up, a tall player tests 2 half tiles above rather than one step width.
    if (d == 7 || d == 8 || d == 9) ty -= tallFootprint ? 2 : w;
    // Facing left from between half tiles, the target moves one half tile back toward the player.
    if ((d == 1 || d == 4 || d == 7) && pixelX >= 1) tx += 1;
    if (d >= 7 && pixelY >= 1) ty += 1;
    tx = wrapFront(tx, CurrentMap.Width(), CurrentMap.LoopX);
    ty = wrapFront(ty, CurrentMap.Height(), CurrentMap.LoopY);
    const int64_t hy = (d == 4 || d == 5 || d == 6) && tallFootprint ? 1 : 0;
    const int64_t f = (d == 4 || d == 6) && pixelY > 0 ? 1 : 0;
    const int64_t g = (d == 2 || d == 8) && pixelX > 0 ? 1 : 0;
    if (actionPass(table, tx, ty, hy, f, g)) return true;
    // If nothing in front starts and the front is a counter, a second pass looks one tile (2 half
    // tiles) beyond it, without widening.
    if (!CurrentMap.IsCounterAt(Wrap32(tx), Wrap32(ty))) return false;
    if (d == 3 || d == 6 || d == 9) tx += 2;
    if (d == 1 || d == 4 || d == 7) tx -= 2;
    if (d == 1 || d == 2 || d == 3) ty += 2;
    if (d == 7 || d == 8 || d == 9) ty -= 2;
    return actionPass(table, tx, ty, 0, 0, 0);
}

void Game_Player::RecordStep(int32_t d) {
    // In mirror mode only the newest step is kept. Otherwise steps go in at the front of the
    // history, and UpdateFollowers drops the oldest, so the length stays fixed.
    if (mirrorSteps)
        pendingStep = d;
    else
        stepHistory.insert(stepHistory.begin(), d);
    stepRecorded = 1;
}

void Game_Player::RecordPixelStep(int32_t dx, int32_t dy) {
    pixelTrailRecorded = 0;
    // A frame with no slide records nothing and clears the flag, so followers do not slide that
    // frame.
    if (dx == 0 && dy == 0) return;
    pixelTrailX.insert(pixelTrailX.begin(), dx);
    pixelTrailY.insert(pixelTrailY.begin(), dy);
    pixelTrailRecorded = 1;
}

void Game_Player::ResetFollowers() {
    for (Game_Character& f : followers) {
        f.x = x;
        f.y = y;
        f.drawnX = drawnX;
        f.drawnY = drawnY;
        f.pixelX = pixelX;
        f.pixelY = pixelY;
    }
    // The history is refilled with 100 entries of 0, meaning no step, so followers wait until the
    // player's steps reach their delay.
    stepHistory.assign(100, 0);
    pixelTrailX.clear();
    pixelTrailY.clear();
}

void Game_Player::UpdateFollowers() {
    const SystemStateRecord& ss = SystemState;
    const int64_t spacing = std::max<int64_t>(1, ss.FollowerSpacing);
    const int64_t pixelSpacing = std::max<int64_t>(1, 3 * int64_t{ss.FollowerSpacing});
    const int64_t w2 = 2 * int64_t{CurrentMap.Width()};
    const int64_t h2 = 2 * int64_t{CurrentMap.Height()};
    for (size_t k = 0; k < followers.size(); ++k) {
        Game_Character& f = followers[k];
        if (ss.FollowersActive) f.speed = speed;
        const int32_t shadow = k < ss.FollowerShadowNumbers.size() ? ss.FollowerShadowNumbers[k] : -1;
        if (f.pageBytes.empty()) f.pageBytes.resize(1);
        // A follower shadow of -1 uses the player's number, and -2 or below gives 255.
        f.pageBytes[0] = shadow == -1   ? static_cast<uint8_t>(ss.PlayerShadowNumber)
                         : shadow <= -2 ? uint8_t{255}
                                        : static_cast<uint8_t>(shadow);
        if (ss.FollowersActive) {
            if (stepRecorded) {
                // Follower k replays the step made (k + 1) × spacing steps ago: with spacing 2,
                // follower 0 reads entry 2 and follower 1 reads entry 4. The pixel trail uses
                // three times that spacing.
                const size_t at = static_cast<size_t>((int64_t(k) + 1) * spacing);
                const int32_t d = mirrorSteps ? pendingStep : (at < stepHistory.size() ? stepHistory[at] : 0);
                f.MoveInDirection(d, true);
            }
            if (pixelTrailRecorded) {
                int32_t dx = 0;
                int32_t dy = 0;
                const size_t at = static_cast<size_t>((int64_t(k) + 1) * pixelSpacing);
                // In mirror mode every follower copies the newest slide, but only once the trail
                // holds more than one entry.
                if (mirrorSteps && pixelTrailX.size() > 1) {
                    dx = pixelTrailX[0];
                    dy = pixelTrailY[0];
                } else if (at < pixelTrailX.size() && at < pixelTrailY.size()) {
                    dx = pixelTrailX[at];
                    dy = pixelTrailY[at];
                }
                f.SlideByPixels(dx, dy);
                f.FaceVector(dx, dy);
            }
        }
        f.Update();
        // Followers wrap back into a looping map like the player, once their drawn position has
        // arrived, but the camera does not move.
        if (CurrentMap.LoopX && w2 > 0 && (f.x < 0 || f.x >= w2) &&
            f.drawnX == HalfTileToQuarterPixels(f.x)) {
            f.x = WrapIndex(f.x, w2);
            f.drawnX = Wrap32(HalfTileToQuarterPixels(f.x));
        }
        if (CurrentMap.LoopY && h2 > 0 && (f.y < 0 || f.y >= h2) &&
            f.drawnY == HalfTileToQuarterPixels(f.y)) {
            f.y = WrapIndex(f.y, h2);
            f.drawnY = Wrap32(HalfTileToQuarterPixels(f.y));
        }
    }
    if (stepRecorded && !mirrorSteps && !stepHistory.empty()) stepHistory.pop_back();
    // A spacing of 0 or less keeps the trail of spacing 1, as the steps do: a
    // trail cut to nothing would leave the followers standing while the
    // player slides.
    if (pixelTrailRecorded && !mirrorSteps && pixelTrailX.size() > static_cast<size_t>(18 * spacing)) {
        pixelTrailX.pop_back();
        if (!pixelTrailY.empty()) pixelTrailY.pop_back();
    }
    stepRecorded = 0;
    pixelTrailRecorded = 0;
}

void CenterCamera(int32_t x, int32_t y) {
    Game_Map& map = CurrentMap;
    const int64_t sw = screenWidthPixels();
    const int64_t sh = screenHeightPixels();
    // Quarter pixels: (2x + 2) × TileSize is the centre of the player's two half tiles, and 2 ×
    // screen size is half the screen. The camera offset shifts the result by that many pixels.
    int64_t sx = (2 * int64_t{x} + 2) * TileSize - 2 * (sw + 2 * int64_t{SystemState.CameraOffsetX});
    int64_t sy = (2 * int64_t{y} + 2) * TileSize - 2 * (sh + 2 * int64_t{SystemState.CameraOffsetY});
    // A non-looping axis is clamped to between 0 and the map size less the screen. A map smaller
    // than the screen gives 0.
    if (!map.LoopX) sx = std::max<int64_t>(0, std::min(sx, 4 * (int64_t{map.Width()} * TileSize - sw)));
    if (!map.LoopY) sy = std::max<int64_t>(0, std::min(sy, 4 * (int64_t{map.Height()} * TileSize - sh)));
    map.ScrollX = Wrap32(sx);
    map.ScrollY = Wrap32(sy);
}

Game_Character* CharacterByNumber(int32_t number, int32_t runningEventId) {
    // -1 names the running event; with no event running it becomes INT32_MIN, which yields null.
    if (number == -1) number = runningEventId < 0 ? INT32_MIN : runningEventId;
    if (number == -2) return &CurrentPlayer;
    // -3 to -7 name followers 0 to 4, and null is returned for a follower the list lacks. Other
    // negative numbers yield null, and non-negative numbers are event IDs.
    if (number <= -3 && number >= -7) {
        const size_t k = static_cast<size_t>(-3 - number);
        return k < CurrentPlayer.followers.size() ? &CurrentPlayer.followers[k] : nullptr;
    }
    if (number < 0) return nullptr;
    const int32_t index = CurrentMap.FindEvent(number);
    return index < 0 ? nullptr : &CurrentMap.Events[static_cast<size_t>(index)];
}
