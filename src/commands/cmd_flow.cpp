/*
 * Commands that end, erase or redirect the running event list, change the scene, freeze the
 * screen, wait, or force move routes. Most of them set one field of the interpreter or of
 * SystemState and return true. Erase event returns false on every path, after either moving
 * in.line itself or ending the list. The title and end-game commands end the list through
 * EndCommandList before anything else happens.
 */
#include "commands/cmd_flow.h"

#include <algorithm>

#include "base/error_location.h"
#include "base/error_report.h"
#include "commands/command_shell_links.h"
#include "data/game_basic_data.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/map_operations.h"
#include "map/route_runner.h"
#include "screen/screen_transition.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "texts/localized_text.h"

bool CmdEndEvent(Game_EventInterpreter& in, const EventCommand&) {
    in.EndCommandList();
    return true;
}

bool CmdEraseEvent(Game_EventInterpreter& in, const EventCommand& command) {
    // The target is resolved through the variables, but the branch looks at the raw integer. A raw
    // value of 0 or more erases that map event; a negative one erases the running event.
    const int32_t target = in.ReadVariable(CommandInt(command, 1));
    // A negative fade becomes 0.
    const int32_t fade = std::max(0, in.ReadVariable(CommandInt(command, 2)));
    if (CommandInt(command, 1) >= 0) {
        EraseMapEvent(target, fade);
        in.line += 1;
        return false;
    }
    // With no map event, a common event gets an error report and any other caller is passed over
    // silently. In both cases the line moves on.
    if (in.eventId < 0) {
        if (in.commonId >= 0)
            ReportError(
                true,
                LocalizedText("【エラー】イベントの一時消去：コモンイベントを一時消去することはできません。"),
                ErrorLocationText(), "");
        // Moving past the command keeps the report from coming back every frame.
        in.line += 1;
        return false;
    }
    // When the running event's map is no longer the current map, the list ends without erasing
    // anything.
    if (in.mapId != CurrentMap.MapId) {
        in.EndCommandList();
        return false;
    }
    EraseMapEvent(in.eventId, fade);
    in.EndCommandList();
    // Only the main interpreter at depth 0 starts the next event right away.
    if (in.isMain == 1 && in.depth == 0) in.StartNextEvent();
    return false;
}

bool CmdReturnToTitle(Game_EventInterpreter& in, const EventCommand&) {
    // Scene index 0 and title return kind 2 are written before the list ends.
    Game_RuntimeState.SceneIndex = 0;
    TitleReturnKind = 2;
    in.EndCommandList();
    return true;
}

bool CmdEndGame(Game_EventInterpreter& in, const EventCommand&) {
    in.EndCommandList();
    CommandShellLinks.endGame();
    return true;
}

bool CmdFreezeScreen(Game_EventInterpreter&, const EventCommand&) {
    FreezeScreen();
    return true;
}

bool CmdUnfreezeScreen(Game_EventInterpreter&, const EventCommand&) {
    SystemState.LiveDrawing = 1;
    return true;
}

bool CmdWait(Game_EventInterpreter& in, const EventCommand& command) {
    // A negative wait value becomes 0 ticks.
    in.waitTicks = std::max(0, in.ReadVariable(CommandInt(command, 1)));
    return true;
}

bool CmdMoveRoute(Game_EventInterpreter& in, const EventCommand& command) {
    Game_Character* character = in.CharacterByNumber(CommandInt(command, 1));
    // With no character or no route, the command does nothing.
    if (!character || command.routes.empty()) return true;
    // From data version 317, page 1 is chosen first for characters with an ID of 0 or more.
    if (character->id >= 0 && LoadedBasicData.DataVersion >= 317) character->ChoosePage(1);
    // Bit 0x04 of the route's sixth byte makes the interpreter wait for this character. The
    // character is kept as the command's raw character number.
    if (command.routes[0].bytes[5] & 0x04) in.waitCharacter = CommandInt(command, 1);
    MoveRoute route =
        LoadedBasicData.DataVersion >= 230 ? in.ResolveMoveRoute(command.routes[0]) : command.routes[0];
    character->ForceMoveRoute(std::move(route));
    // With instant move routes on, the route runs at once.
    if (SystemState.InstantMoveRoutes != 0) RunMoveRoute(*character);
    return true;
}

bool CmdWaitForMoveRoutes(Game_EventInterpreter& in, const EventCommand&) {
    in.waitAllRoutes = 1;
    return true;
}

bool CmdMovementDuringEventsOn(Game_EventInterpreter&, const EventCommand&) {
    SystemState.MoveDuringEvents = 1;
    return true;
}

bool CmdMovementDuringEventsOff(Game_EventInterpreter&, const EventCommand&) {
    SystemState.MoveDuringEvents = 0;
    return true;
}
