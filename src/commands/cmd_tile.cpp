#include "commands/cmd_tile.h"

#include <climits>

#include "data/event_command.h"
#include "data/tile_set.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_map.h"
#include "map/map_operations.h"
#include "variables/game_variables.h"

namespace {

constexpr int32_t kRestoreFlags = -1000000;
constexpr int32_t kLiteralLimit = 1000000;
// System variable 121: the tile graphics come from the map setting table,
// whose tile numbers are one larger.
constexpr int32_t kTileImageListMode = 121;

// A literal is in the editor's chip numbering, a value read from a variable
// in the game data's tile numbering.
int32_t tileNumber(Game_EventInterpreter& in, const EventCommand& command, size_t index) {
    const int32_t stored = CommandInt(command, index);
    const int32_t t = in.ReadVariable(stored);
    return stored < kLiteralLimit ? ConvertChipNumber(t) : ConvertTileNumberForVersion(t, 1);
}

}  // namespace

bool CmdChangeTileFlags(Game_EventInterpreter& in, const EventCommand& command) {
    if (CommandInt(command, 1) == kRestoreFlags) {
        ChangeTileFlags(-1, 0);
        return true;
    }
    // The converters give -1 for a number that names no tile: that changes
    // no flag (and must not reach tile 0 through the shift below).
    int32_t t = tileNumber(in, command, 1);
    if (t >= 0 && t < INT32_MAX && Variables.GetSystemVariable(kTileImageListMode) == 1) t += 1;
    ChangeTileFlags(t < 0 ? INT32_MAX : t, CommandInt(command, 2));
    return true;
}

bool CmdChangeTileset(Game_EventInterpreter& in, const EventCommand& command) {
    ChangeTileset(in.ReadVariable(CommandInt(command, 1)));
    return true;
}

bool CmdSetMapTiles(Game_EventInterpreter& in, const EventCommand& command) {
    auto r = [&](size_t index) { return in.ReadVariable(CommandInt(command, index)); };
    const int32_t layer = static_cast<int32_t>(static_cast<int64_t>(r(1)) - 1);
    const int32_t x = r(2);
    const int32_t y = r(3);
    const int32_t w = r(4);
    const int32_t h = r(5);
    CurrentMap.SetTiles(layer, x, y, w, h, tileNumber(in, command, 6));
    return true;
}
