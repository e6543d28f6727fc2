/*
 * Builds a map event from its map data, chooses which of its pages is in force, and drives it each
 * frame. A frame runs the erase fade, the shared character update, automatic movement by move
 * type, touch and autorun starts, wrapping on looping maps and the event's own interpreter.
 * ChoosePage is the hub: it copies the page's look, option bits and route into the character, and,
 * when the chosen page changes, its trigger and commands, and it starts a parallel interpreter.
 * Automatic steps go through TouchMove so that a step toward the player can start a touch event.
 */
#include "map/game_event.h"

#include <algorithm>
#include <cstdlib>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/game_random.h"
#include "data/game_basic_data.h"
#include "interpreter/interpreter_location.h"
#include "map/character_steps.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_arithmetic.h"
#include "map/route_runner.h"
#include "state/system_state.h"

bool EventRunning() {
    // An event counts as running while the main interpreter holds a command list.
    return SystemState.MainInterpreter.list != nullptr;
}

namespace {

uint8_t extentByte(const EventPage* page, size_t index) {
    // A page needs at least three extra bytes to have extents. Otherwise, or with no page, the
    // extent is 0.
    if (!page || page->extraBytes.size() < 3) return 0;
    return page->extraBytes[index];
}

const EventPage* pageOf(const MapEvent& source, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= source.pages.size()) return nullptr;
    return &source.pages[static_cast<size_t>(index)];
}

// The highest page whose conditions hold, tested from the last; -1 none.
int32_t highestHoldingPage(const MapEvent& source, int32_t eventId) {
    // The search runs from the last page, so a later page wins over earlier ones whose conditions
    // also hold.
    for (size_t k = source.pages.size(); k-- > 0;)
        if (source.pages[k].ConditionsMet(eventId)) return static_cast<int32_t>(k);
    return -1;
}

// Does the player stand inside the event's trigger area at (x, y)?
bool playerInTouchArea(const Game_Event& e, int64_t ex, int64_t ey, int64_t x, int64_t y) {
    const Game_Player& p = CurrentPlayer;
    // The player must be within extent + 1 half tiles on each side in x; for example, an extent of
    // 0 at x = 10 accepts 9 to 11. In y, a tall player reaches one half tile further above, and
    // also below unless the event itself is tall.
    const int64_t ph = p.tallFootprint ? 1 : 0;
    return p.y >= y - ey - ph && p.y - (e.tallFootprint ? 0 : ph) <= y + ey && x - ex - 1 <= p.x &&
           p.x <= x + ex + 1;
}

bool touchStep(Game_Character& c, int32_t d, bool turn) {
    // The cast holds only because this step function is passed only by StepTowardPlayer, which
    // passes the event itself.
    return static_cast<Game_Event&>(c).TouchMove(d, turn);
}

}  // namespace

Game_Event::Game_Event() {
    id = 0;
    through = 1;
}

Game_Event::Game_Event(int32_t ownerMapId, const MapEvent& source) : mapId(ownerMapId), mapEvent(source) {
    id = source.id;
    erased = 0;
    startRequest = 0;
    through = 1;
    PlaceAt(source.x, source.y, 0);
    if (!mapEvent.pages.empty()) {
        const int32_t holding = highestHoldingPage(mapEvent, id);
        // The starting half-tile options come from the page in force, or from page 0 when no page
        // holds.
        const uint8_t options = mapEvent.pages[static_cast<size_t>(holding < 0 ? 0 : holding)].route.bytes[4];
        if (options & 0x40) {
            // Option bit 0x40 starts the event half a tile higher: source y 5 becomes half tile 9
            // instead of 10. Bit 0x80 does the same for x. The drawn position is moved too, so the
            // event does not glide there.
            y = Wrap32(2 * int64_t{source.y} - 1);
            drawnY = Wrap32(HalfTileToQuarterPixels(y));
        }
        if (options & 0x80) {
            x = Wrap32(2 * int64_t{source.x} - 1);
            drawnX = Wrap32(HalfTileToQuarterPixels(x));
        }
    }
    ChoosePage(0);
}

int32_t Game_Event::ExtentX() const {
    return extentByte(pageOf(mapEvent, chosenPage), 1);
}

int32_t Game_Event::ExtentY() const {
    return extentByte(pageOf(mapEvent, chosenPage), 2);
}

void Game_Event::ChoosePage(int32_t appearanceOnly) {
    const bool hadChosenPage = chosenPage != -1;
    // An erased event chooses no page.
    int32_t b = erased ? -1 : highestHoldingPage(mapEvent, id);
    // From data version 323, while an erase fade runs (eraseLeft 0 or more), the chosen page stays
    // fixed. Only a shown page that differs from it is brought up to date, and that update ends
    // the fade.
    if (LoadedBasicData.DataVersion >= 323 && eraseLeft >= 0) {
        if (chosenPage == shownPage) return;
        b = chosenPage;
    } else if (b == chosenPage && b == shownPage) {
        return;
    }
    bool changed = false;
    // With appearanceOnly set, the chosen page, and with it the trigger and commands, stays as
    // before, while the look below can still change to page b.
    if (appearanceOnly == 0 && b != chosenPage) {
        // With no page in force the event becomes blank, through and fixed. Its commands and
        // interpreters are dropped, and the shown page becomes -1 as well.
        if (b == -1) {
            chosenPage = shownPage = -1;
            startRequest = 0;
            tileGraphic = -1;
            SetGraphic("");
            overlayFiles.clear();
            SetOverlayGraphic(0, "");
            through = 1;
            moveType = 0;
            trigger = 0;
            commandList.clear();
            ReleaseInterpreters();
            return;
        }
        // The page is copied so the trigger and commands set after the look come from it.
        page = mapEvent.pages[static_cast<size_t>(b)];
        startRequest = 0;
        chosenPage = b;
        changed = true;
    }
    if (b != shownPage) {
        shownPage = b;
        if (b < 0) {
            tileGraphic = -1;
            SetGraphic("");
            SetOverlayGraphic(0, "");
            through = 1;
            moveType = 0;
        } else {
            const EventPage& r = mapEvent.pages[static_cast<size_t>(b)];
            const uint8_t options = r.route.bytes[4];
            tileGraphic = r.graphicTile;
            // With KeepEventLooks set, the graphic name, animation flags, opacity, blend and
            // movement settings stay, but the tile graphic still changes.
            if (!KeepEventLooks) {
                SetGraphic(r.graphicName);
                // Option bits: 0 stepping animation, 1 walking animation, 2 fixed direction, 3
                // through, 4 drawn above, 5 tall footprint; bits 6 and 7 are read by the
                // constructor.
                walkAnim = (options >> 1) & 1;
                stepAnim = options & 1;
                opacity = r.opacity;
                blend = r.blend;
                moveType = r.route.bytes[0];
                animSpeed = r.route.bytes[1];
                speed = r.route.bytes[2];
                frequency = r.route.bytes[3];
            }
            // Extra byte 3 keeps the current direction and pattern, but only when a page was
            // chosen before, so the first page in force always applies its own.
            const bool keep = r.extraBytes.size() >= 4 && r.extraBytes[3] != 0 && hadChosenPage;
            // From data version 317 the page direction is compared with the current facing. Older
            // data compares it with the last page's direction, so a turned event stays turned when
            // the new page names the same direction as the old one.
            if (LoadedBasicData.DataVersion >= 317) {
                if (!keep && direction != r.direction) {
                    direction = r.direction;
                    restoreDirection = 0;
                    pageDirection = r.direction;
                } else {
                    pageDirection = direction;
                }
                if (!keep) pattern = r.pattern;
                basePattern = pattern;
            } else if (!keep) {
                if (pageDirection != r.direction) {
                    direction = pageDirection = r.direction;
                    restoreDirection = 0;
                }
                if (basePattern != r.pattern) pattern = basePattern = r.pattern;
            }
            // While a forced route runs, the page route goes to savedRoute, so the forced route
            // ends and then returns to the new page's route.
            if (routeForced) {
                savedRoute = r.route;
                savedRouteIndex = 0;
            } else {
                route = r.route;
                routeIndex = 0;
                routeForced = 0;
                // Validation errors name this event with command index -1 rather than the running
                // interpreter. The globals are restored afterwards.
                const CommandLocation savedLocation = RunningCommandLocation;
                Game_EventInterpreter* const savedInterpreter = RunningInterpreter;
                RunningCommandLocation = {id, -1, 0};
                RunningInterpreter = nullptr;
                ValidateMoveRoute();
                RunningCommandLocation = savedLocation;
                RunningInterpreter = savedInterpreter;
            }
            // Showing a page ends any erase fade.
            eraseLeft = eraseFrames = -1;
            tallFootprint = (options >> 5) & 1;
            directionFixed = (options >> 2) & 1;
            through = (options >> 3) & 1;
            drawnAbove = (options >> 4) & 1;
            pageBytes = r.extraBytes;
            stepWidth = LoadedBasicData.FullTileMove == 1 ? 2 : 1;
        }
    }
    // The trigger, commands and interpreters change only when the chosen page changed.
    if (!changed) return;
    trigger = page.trigger;
    commandList = page.commands;
    ReleaseInterpreters();
    // A parallel page gets a fresh interpreter at once. Update loads the commands into it on its
    // first run.
    if (trigger == 2) {
        Game_EventInterpreter& interpreter = interpreters.emplace_back();
        interpreter.Reset(false);
        interpreter.isParallel = 1;
    }
    // A touch page starts at once when the player already stands in its area and the event is not
    // jumping and is walkable.
    if (trigger == 4 && !EventRunning() && playerInTouchArea(*this, ExtentX(), ExtentY(), x, y) &&
        jumpLeft <= 0 && IsWalkable())
        RequestStart();
    if (trigger == 1) RequestStart();
}

void Game_Event::ReleaseInterpreters() {
    bool running = false;
    if (!interpreters.empty())
        for (const Game_EventInterpreter* i = RunningInterpreter; i && !running; i = i->parent)
            running = i == &interpreters.front();
    if (running && retiredInterpreters.empty())
        retiredInterpreters.swap(interpreters);
    else
        interpreters.clear();
}

void Game_Event::RequestStart() {
    // Nothing starts without commands or during an erase fade.
    if (!commandList.empty() && eraseFrames == -1) startRequest = 1;
}

bool Game_Event::IsWalkable() {
    // The event's own solid graphic makes it unwalkable before the map is asked.
    if (HasGraphic() && !through) return false;
    return CurrentMap.IsPassable(x, y, 0, LoadedBasicData.FullTileMove + 1, false);
}

void Game_Event::CheckEventTouch(int32_t tx, int32_t ty) {
    if (trigger != 4 || EventRunning()) return;
    // The extents here are read from the event data of the current map, not from mapEvent. An
    // event that is not found on the map never starts by touch.
    const int32_t index = CurrentMap.Map.FindEventIndex(id);
    if (index < 0) return;
    const EventPage* chosen = pageOf(CurrentMap.Map.events[static_cast<size_t>(index)], chosenPage);
    const int64_t ex = extentByte(chosen, 1);
    const int64_t ey = extentByte(chosen, 2);
    const Game_Player& p = CurrentPlayer;
    const int64_t ph = p.tallFootprint ? 1 : 0;
    // This works like playerInTouchArea but uses the target half tile, always lets a tall player
    // reach one half tile further below, and needs an event that is not walkable.
    if (trigger == 4 && p.y >= ty - ey - ph && ty + ey >= p.y - ph && tx - ex - 1 <= p.x &&
        p.x <= tx + ex + 1 && jumpLeft <= 0 && !IsWalkable())
        RequestStart();
}

void Game_Event::CheckAutorun() {
    if (trigger == 4 && !EventRunning() && playerInTouchArea(*this, ExtentX(), ExtentY(), x, y) &&
        IsWalkable() && jumpLeft <= 0)
        RequestStart();
    // An autorun page requests its start again every frame while it has commands and no erase fade
    // runs.
    if (trigger == 1 && !commandList.empty() && eraseFrames == -1) startRequest = 1;
}

namespace {

// Keeps a character that walked over the edge of a looping map inside it
// once its drawn position allows.
void wrapIntoLoopingMap(Game_Event& e) {
    const Game_Map& map = CurrentMap;
    const int64_t w2 = 2 * int64_t{map.Width()};
    const int64_t h2 = 2 * int64_t{map.Height()};
    if (map.LoopX && w2 > 0) {
        const int64_t grid = HalfTileToQuarterPixels(e.x);
        // The grid and drawn positions move together by whole laps once the drawn position has
        // caught up past the edge, so the visible motion does not jump. For example, with w2 = 40,
        // x = 41 becomes 1 and x = -1 becomes 39.
        if ((e.x < 0 && e.drawnX >= grid) || (e.x >= w2 && e.drawnX <= grid)) {
            const int64_t laps = (e.x >= 0 ? e.x / w2 : -CeilDiv(-int64_t{e.x}, w2));
            e.x = Wrap32(e.x - laps * w2);
            e.drawnX = Wrap32(e.drawnX - laps * HalfTileToQuarterPixels(w2));
        }
    }
    if (map.LoopY && h2 > 0) {
        const int64_t grid = HalfTileToQuarterPixels(e.y);
        if ((e.y < 0 && e.drawnY <= grid) || (e.y >= h2 && e.drawnY >= grid)) {
            const int64_t laps = (e.y >= 0 ? e.y / h2 : -CeilDiv(-int64_t{e.y}, h2));
            e.y = Wrap32(e.y - laps * h2);
            e.drawnY = Wrap32(e.drawnY - laps * HalfTileToQuarterPixels(h2));
        }
    }
}

}  // namespace

void Game_Event::Update() {
    // The event is erased in the frame after the countdown reaches 0, and ChoosePage then finds no
    // page for it.
    if (eraseFrames != -1 && !erased) {
        if (eraseLeft <= 0) {
            SetGraphic("");
            overlayFiles.clear();
            erased = 1;
            ChoosePage(0);
        }
        // The countdown passes 0 in the frame that erases the event; its
        // opacity stays at the end of the fade instead of going below it.
        eraseLeft -= TicksPerFrame;
        const int64_t faded =
            int64_t{eraseOpacity} * std::max(eraseLeft, 0) / (eraseFrames == 0 ? 1 : eraseFrames);
        opacity = static_cast<int16_t>(faded);
    }
    Game_Character::Update();
    // An event stands for 20 × frequency² ticks before its next automatic step: frequency 6 gives
    // 720.
    const int64_t threshold = 20 * int64_t{frequency} * frequency;
    if ((!EventRunning() || SystemState.MoveDuringEvents) && idleCounter > threshold) {
        if (moveType == 1)
            RunEventMoveRoute(*this);
        else if (moveType == 2)
            MoveRandomly();
        else if (moveType == 3)
            ApproachPlayer();
    }
    // For a diagonal pixel move, the touch test looks at the half tile ahead in each moving
    // direction. Moving up or left it takes the one before, unless a pixel offset of 1 or more
    // keeps the character's own half tile.
    if (pixelTotalX != 0 && pixelTotalY != 0) {
        const int32_t cx = pixelX >= 1 ? 1 : 0;
        const int32_t cy = pixelY >= 1 ? 1 : 0;
        const int32_t tx = pixelTotalX > 0 ? AddWrapped(x, 1) : AddWrapped(x, cx - 1);
        const int32_t ty = pixelTotalY > 0 ? AddWrapped(y, 1) : AddWrapped(y, cy - 1);
        CheckEventTouch(tx, ty);
    }
    wrapIntoLoopingMap(*this);
    CheckAutorun();
    // No interpreter runs during an erase fade. A retired interpreter has left the call stack once
    // Run returns, so it is freed here.
    if (!interpreters.empty() && eraseFrames == -1) {
        Game_EventInterpreter& interpreter = interpreters.front();
        if (!interpreter.list) interpreter.LoadCommandList(&commandList, id, -1);
        interpreter.Run();
        retiredInterpreters.clear();
    }
    // The pixel counters are cleared only after every reader in this frame has used them.
    pixelMoving = pixelCrossed = 0;
    pixelTotalX = pixelTotalY = 0;
    pixelStepX = pixelStepY = 0;
}

void Game_Event::MoveRandomly() {
    // Of six outcomes, four take a random step, one steps forward, and one restarts the idle count
    // so the event waits another full interval.
    const uint32_t r = GameRandom(0, 0) % 6;
    if (r <= 3)
        RandomStep();
    else if (r == 4)
        StepForward();
    else
        idleCounter = 0;
}

void Game_Event::ApproachPlayer() {
    const int64_t dx =
        NearestOffsetOnLoop(int64_t{x} - CurrentPlayer.x, CurrentMap.Width(), CurrentMap.LoopX);
    const int64_t dy =
        NearestOffsetOnLoop(int64_t{y} - CurrentPlayer.y, CurrentMap.Height(), CurrentMap.LoopY);
    // At 20 or more half tiles of combined distance, counted the short way round on looping axes,
    // the event only wanders. Closer, four in six steps go toward the player, one is random and
    // one is forward.
    if (std::llabs(dx) + std::llabs(dy) >= 20) {
        RandomStep();
        return;
    }
    const uint32_t r = GameRandom(0, 0) % 6;
    if (r <= 3)
        StepTowardPlayer();
    else if (r == 4)
        RandomStep();
    else
        StepForward();
}

void Game_Event::RandomStep() {
    const int32_t d = RandomStepDirection();
    // A direction of 0 means no step.
    if (d != 0) TouchMove(d, false);
}

void Game_Event::StepTowardPlayer() {
    MoveTowardPlayerWith(*this, touchStep);
}

void Game_Event::StepForward() {
    if (direction >= 1 && direction <= 9 && direction != 5) TouchMove(direction, false);
}

bool Game_Event::TouchMove(int32_t d, bool turn) {
    // The target half tile is taken before the step, from the position the step starts at.
    const StepOffset o = DirectionOffset(d, stepWidth);
    const int32_t tx = AddWrapped(x, o.dx);
    const int32_t ty = AddWrapped(y, o.dy);
    // A free step tests touch only for events with an extent, whose area can reach the player next
    // to the target. A blocked step, for example one into the player, always tests. The step is
    // then tried either way.
    if (CanStep(x, y, d)) {
        if (ExtentX() != 0 || ExtentY() != 0) CheckEventTouch(tx, ty);
    } else {
        CheckEventTouch(tx, ty);
    }
    return MoveInDirection(d, turn);
}
