/*
 * Steps a character through its move route. Each call runs instant commands (facing, flags,
 * variables, sound, waits) in order until it reaches a movement command, a wait, the route's end
 * or kStepsPerCall commands. Before each command runs, its arguments are rewritten so that
 * self-variable ids name the character's own variables and common self ids become 0. routeIndex is
 * the shared cursor; it equals the command count at the end, where the route loops, returns to a
 * saved route after a forced one, or rests. ForceMoveRoute swaps a route in and keeps the old one;
 * ValidateMoveRoute reports arguments that cannot be used.
 */
#include "map/route_runner.h"

#include <algorithm>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/game_random.h"
#include "base/size_limits.h"
#include "data/game_basic_data.h"
#include "map/game_character.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/map_arithmetic.h"
#include "sound/sound_manager.h"
#include "state/system_state.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/game_variables.h"

namespace {

// Inclusive id ranges that rewrite treats specially: self variables, event information, and common
// self variables.
constexpr int32_t kSelfFirst = 1100000;
constexpr int32_t kSelfLast = 1199999;
constexpr int32_t kInfoFirst = 9190000;
constexpr int32_t kInfoLast = 9199999;
constexpr int32_t kCommonSelfFirst = 1600000;
constexpr int32_t kCommonSelfLast = 1699999;

// Every route command runs at most this many times in one call, so a route
// whose variable writes keep re-choosing the page cannot hold the frame.
constexpr int32_t kStepsPerCall = kMaxMoveCommands + 1;

bool inRange(int32_t v, int32_t first, int32_t last) {
    return v >= first && v <= last;
}

bool isMovement(int32_t code) {
    return (code >= 0 && code <= 7) || (code >= 16 && code <= 21) || code == 53 || code == 54;
}

// The arguments a command reads itself (through GetVariable); only those take
// the event's own information range in an event's custom route.
bool readsOwnArgument(int32_t code, size_t index) {
    switch (code) {
        case 21:
        case 44:
        case 45:
        case 46:
        case 47:
        case 53:
        case 54:
        case 58:
            return true;
        case 28:
        case 55:
            return index == 0;
        default:
            return false;
    }
}

void reportCommonSelfVariable() {
    ReportError(true, LocalizedText("[動作指定]ではコモンセルフ変数を利用できません。"), ErrorLocationText(),
                "");
}

struct RouteArgs {
    int32_t a0 = 0;
    int32_t a1 = 0;
};

int32_t rewrite(const Game_Character& c, int32_t v, bool info, bool& commonSelf) {
    const bool party = c.isPlayer || c.isFollower;
    // Party characters get 0. For a character with id 12, v = 1100003 becomes 1000000 + 120 + 3 =
    // 1000123; only the last digit of v is kept.
    if (inRange(v, kSelfFirst, kSelfLast)) return party ? 0 : Wrap32(1000000 + int64_t{c.id} * 10 + v % 10);
    // With info allowed and id 12, v = 9190005 becomes 9100125.
    if (info && inRange(v, kInfoFirst, kInfoLast)) return Wrap32(9100000 + int64_t{c.id} * 10 + v % 10);
    // Common self ids become 0 and are flagged so that the caller can report them.
    if (inRange(v, kCommonSelfFirst, kCommonSelfLast)) {
        commonSelf = true;
        return 0;
    }
    return v;
}

RouteArgs rewrittenArgs(const Game_Character& c, const MoveCommand& command, bool eventRoute) {
    RouteArgs out;
    bool commonSelf = false;
    for (size_t i = 0; i < command.args.size(); ++i) {
        // Outside an event's custom route, every argument may use the information range.
        const bool info = !eventRoute || readsOwnArgument(command.code, i);
        const int32_t v = rewrite(c, command.args[i], info, commonSelf);
        // Only the first two arguments are kept, but every later one is still scanned for common
        // self ids.
        if (i == 0) out.a0 = v;
        if (i == 1) out.a1 = v;
    }
    // Only event routes report here; other routes are checked by ValidateMoveRoute, which
    // ForceMoveRoute calls.
    if (commonSelf && eventRoute) reportCommonSelfVariable();
    return out;
}

int32_t value(int32_t id) {
    return Variables.GetVariable(id);
}

void setBasePattern(Game_Character& c, int16_t base) {
    c.basePattern = base;
    // From data version 306 on, the shown frame changes at once as well as the base.
    if (LoadedBasicData.DataVersion >= 306) c.pattern = base;
}

// Carries out a command that is not a movement.
void runInstant(Game_Character& c, int32_t code, const RouteArgs& a) {
    switch (code) {
        case 8:
            c.FaceDirection(2);
            break;
        case 9:
            c.FaceDirection(4);
            break;
        case 10:
            c.FaceDirection(6);
            break;
        case 11:
            c.FaceDirection(8);
            break;
        case 12:
            c.FaceDownLeft();
            break;
        case 13:
            c.FaceDownRight();
            break;
        case 14:
            c.FaceUpLeft();
            break;
        case 15:
            c.FaceUpRight();
            break;
        case 22:
            c.TurnClockwise();
            break;
        case 23:
            c.TurnCounterClockwise();
            break;
        case 24:
            c.TurnRandomly();
            break;
        case 25:
            c.FaceRandomDirection();
            break;
        case 26:
            c.TurnTowardPlayer();
            break;
        case 27:
            c.TurnAwayFromPlayer();
            break;
        case 28:
            // Sets variable a0 to the value of variable a1. The refresh request lets the map
            // re-choose event pages after the write.
            Variables.SetVariable(a.a0, value(a.a1));
            CurrentMap.RefreshRequest = 1;
            break;
        case 29:
            c.speed = static_cast<int16_t>(a.a0);
            break;
        case 30:
            c.frequency = static_cast<int16_t>(a.a0);
            break;
        case 31:
            c.animSpeed = static_cast<int16_t>(a.a0);
            break;
        case 32:
        case 33:
            c.stepAnim = code == 32;
            break;
        case 34:
        case 35:
            c.walkAnim = code == 34;
            break;
        case 36:
        case 37:
            c.directionFixed = code == 36;
            break;
        case 38:
        case 39:
            c.through = code == 38;
            break;
        case 40:
        case 41:
            c.drawnAbove = code == 40;
            break;
        case 44:
            c.SetGraphic(SystemDb.GetString(8, value(a.a0), 0));
            break;
        case 45:
            // Clamped, so a variable holding 300 gives 255 and one holding -5 gives 0.
            c.opacity = static_cast<int16_t>(std::clamp(value(a.a0), 0, 255));
            break;
        case 46:
            PlaySe(value(a.a0), 1);
            break;
        case 47:
            // A positive wait ends the runRoute loop once the index has moved past this command.
            c.routeWait = value(a.a0);
            break;
        case 48:
        case 49:
            c.stepWidth = code == 48 ? 1 : 2;
            break;
        case 50:
        case 51:
        case 52:
            // Codes 50, 51 and 52 give base patterns 0, 1 and 2; codes 56 and 57 below give 3 and
            // 4.
            setBasePattern(c, static_cast<int16_t>(code - 50));
            break;
        case 55:
            Variables.SetVariable(a.a0, AddWrapped(value(a.a0), value(a.a1)));
            CurrentMap.RefreshRequest = 1;
            break;
        case 56:
        case 57:
            setBasePattern(c, static_cast<int16_t>(code - 53));
            break;
        case 58:
            c.height = value(a.a0);
            break;
        default:
            break;
    }
}

// Carries out a movement command; false when there was nothing to do (moves
// toward a target that is reached or missing), which advances the route.
bool runMovement(Game_Character& c, Game_Event* event, int32_t code, const RouteArgs& a) {
    static constexpr int32_t kStraightAndDiagonal[8] = {2, 4, 6, 8, 1, 3, 7, 9};
    switch (code) {
        case 16:
            if (event)
                event->RandomStep();
            else
                c.MoveInDirection(RandomStepDirection(), false);
            return true;
        case 17:
            if (event)
                event->StepTowardPlayer();
            else
                c.MoveTowardPlayer();
            return true;
        case 18:
            c.MoveAwayFromPlayer();
            return true;
        case 19:
            if (event)
                event->StepForward();
            else
                c.MoveInDirection(c.direction, false);
            return true;
        case 20:
            c.StepBackward();
            return true;
        case 21:
            c.Jump(value(a.a0), value(a.a1));
            return true;
        case 53:
            return c.MoveToward(1, value(a.a0), 0);
        case 54:
            return c.MoveToward(0, value(a.a0), value(a.a1));
        default: {
            // Only codes 0 to 7 reach here, because runRoute calls this only for isMovement codes.
            // Code 0 gives 2 and code 7 gives 9.
            const int32_t d = kStraightAndDiagonal[code];
            if (event)
                event->TouchMove(d, true);
            else
                c.MoveInDirection(d, true);
            return true;
        }
    }
}

void endOfRoute(Game_Character& c) {
    // Bit 1 of route byte 5 repeats the route from its first command. With neither case,
    // routeIndex stays at the count and later calls end here doing nothing.
    if (c.route.bytes[5] & 1) {
        c.routeIndex = 0;
        c.idleCounter = 0;
    } else if (c.routeForced) {
        c.routeForced = 0;
        c.route = c.savedRoute;
        c.routeIndex = c.savedRouteIndex;
        // Emptying the saved route lets the next ForceMoveRoute save the current route again.
        c.savedRoute.commands.clear();
        c.idleCounter = 0;
    }
}

void runRoute(Game_Character& c, Game_Event* event) {
    // Routes run through RunEventMoveRoute always wait for a running step or jump to finish; other
    // routes wait unless InstantMoveRoutes is set.
    const bool waitForMove = event || !SystemState.InstantMoveRoutes;
    if (waitForMove && (c.jumpLeft > 0 || c.IsMoving())) return;
    // routeIndex may equal the command count, which marks the end, but it may not exceed it. A
    // pending routeWait also holds the route.
    if (c.routeIndex < 0 || static_cast<size_t>(c.routeIndex) > c.route.commands.size() || c.routeWait > 0)
        return;
    for (int32_t steps = 0; steps < kStepsPerCall; ++steps) {
        const size_t count = c.route.commands.size();
        if (c.routeIndex < 0 || static_cast<size_t>(c.routeIndex) > count) return;
        if (static_cast<size_t>(c.routeIndex) == count) {
            endOfRoute(c);
            return;
        }
        const MoveCommand& command = c.route.commands[static_cast<size_t>(c.routeIndex)];
        const int32_t code = command.code;
        const RouteArgs args = rewrittenArgs(c, command, event != nullptr);
        if (isMovement(code)) {
            const bool acted = runMovement(c, event, code, args);
            // A move that did nothing advances, and so does one after which the character is
            // moving or jumping. A step that left the character standing keeps its index and is
            // tried again next call, unless bit 2 of route byte 5 is set.
            if (!acted || (c.route.bytes[5] & 2) || c.IsMoving() || c.jumpLeft > 0) c.routeIndex += 1;
            // One movement command at most is handled per call.
            return;
        }
        runInstant(c, code, args);
        c.routeIndex += 1;
        if (c.routeWait > 0) return;
    }
}

}  // namespace

int32_t RandomStepDirection() {
    static constexpr int32_t kDirections[8] = {2, 4, 6, 8, 1, 3, 7, 9};
    // Masking GameRandom's result with 7 picks any of the eight directions; masking with 3 picks
    // only the first four, which are 2, 4, 6 or 8.
    if (LoadedBasicData.MoveDirections == 8) return kDirections[GameRandom(0, 0) & 7];
    if (LoadedBasicData.MoveDirections == 4) return kDirections[GameRandom(0, 0) & 3];
    return 0;
}

void RunMoveRoute(Game_Character& c) {
    runRoute(c, nullptr);
}

void RunEventMoveRoute(Game_Event& e) {
    runRoute(e, &e);
}

void Game_Character::ForceMoveRoute(const MoveRoute& forced) {
    // The current route is saved only when nothing is saved yet, so forcing a route over a forced
    // route still returns to the route before both.
    if (savedRoute.commands.empty()) {
        savedRoute = route;
        savedRouteIndex = routeIndex;
    }
    route = forced;
    routeForced = 1;
    routeIndex = 0;
    restoreDirection = 0;
    routeWait = 0;
    ValidateMoveRoute();
    // The first step of the forced route is taken in this call.
    RunMoveRoute(*this);
}

void Game_Character::ValidateMoveRoute() {
    const bool party = isPlayer || isFollower;
    for (const MoveCommand& command : route.commands) {
        for (int32_t v : command.args) {
            if (party && inRange(v, kSelfFirst, kSelfLast))
                ReportError(
                    true, LocalizedText("[動作指定]主人公あるいは仲間に対してはセルフ変数を利用できません。"),
                    ErrorLocationText(), "");
            if (inRange(v, kCommonSelfFirst, kCommonSelfLast)) reportCommonSelfVariable();
        }
        // Code 29 sets speed. While followers are active in test play, such a route on a follower
        // gives one warning for the whole run.
        if (command.code == 29 && isFollower && TestPlay && SystemState.FollowersActive &&
            !FollowerSpeedWarningGiven) {
            FollowerSpeedWarningGiven = 1;
            ReportError(
                true,
                LocalizedText(
                    "[動作指定]ﾃｽﾄ専用ｴﾗｰ(初回のみ): "
                    "隊列ON時に仲間に対して「移動速度の設定」はできません(主人公の速度が使われます)。"),
                ErrorLocationText(), "");
        }
    }
}
