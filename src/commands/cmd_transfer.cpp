/*
 * Moves the player or places a character. Slot 1 is a literal or a variable to read. A player
 * move, by coordinates or to a registered place in the system database, is requested and waits
 * while a transfer is busy. Any other character is placed directly. A fade code of 1 or 2 in bits
 * 4–7 of slot 5 starts a fade in either case.
 */
#include "commands/cmd_transfer.h"

#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_operations.h"
#include "screen/screen_transition.h"
#include "variables/database.h"

namespace {

// Literal targets of the first argument; any other value is read.
constexpr int32_t kPlayer = -1;
constexpr int32_t kThisEvent = -2;
constexpr int32_t kRegisteredPlace = -10001;
// System database type 7: map, X and Y of the registered places.
constexpr int32_t kPlacesType = 7;

}  // namespace

bool CmdTransfer(Game_EventInterpreter& in, const EventCommand& command) {
    auto r = [&](size_t index) { return in.ReadVariable(CommandInt(command, index)); };
    const int32_t target = CommandInt(command, 1);
    const bool literal = target == kPlayer || target == kThisEvent || target == kRegisteredPlace;
    const int32_t read = literal ? 0 : in.ReadVariable(target);
    // A read value of -1000 or lower ends the command with nothing done.
    if (!literal && read <= -1000) return true;
    // This also runs on attempts that then wait on TransferBusy.
    NoteTransferLocation();
    const bool hasOptions = command.ints.size() >= 6;
    const int32_t options = CommandInt(command, 5);
    const int32_t fade = hasOptions ? (options >> 4) & 0xF : 0;

    // A read value of -2 is handled as the player.
    if (target == kPlayer || target == kRegisteredPlace || (!literal && read == -2)) {
        // Returning false makes the interpreter retry on a later frame.
        if (TransferBusy()) return false;
        int32_t map = CurrentMap.MapId;
        int32_t x = 0;
        int32_t y = 0;
        if (target == kRegisteredPlace) {
            const int32_t place = r(2);
            map = in.ReadVariable(SystemDb.GetNumber(kPlacesType, place, 0));
            // Place coordinates are doubled in unsigned arithmetic, so overflow wraps: X 10
            // becomes 20.
            x = static_cast<int32_t>(
                static_cast<uint32_t>(in.ReadVariable(SystemDb.GetNumber(kPlacesType, place, 1))) * 2u);
            y = static_cast<int32_t>(
                static_cast<uint32_t>(in.ReadVariable(SystemDb.GetNumber(kPlacesType, place, 2))) * 2u);
        } else {
            // A -2 read target keeps the current map.
            if (target == kPlayer && CommandInt(command, 4) != -1) map = r(4);
            // Option bit 0 takes coordinates as given; otherwise they are doubled, so 5 becomes
            // 10.
            const uint32_t unit = !hasOptions || !(options & 1) ? 2u : 1u;
            x = static_cast<int32_t>(static_cast<uint32_t>(r(2)) * unit);
            y = static_cast<int32_t>(static_cast<uint32_t>(r(3)) * unit);
        }
        RequestTransfer(map, x, y);
        in.waitTicks = 1;
    } else {
        // kThisEvent is passed as -1 together with the running event's ID.
        Game_Character* character = CharacterByNumber(target == kThisEvent ? -1 : read, in.eventId);
        if (!character) return true;
        character->PlaceAt(r(2), r(3), hasOptions ? options & 1 : 0);
    }
    if (fade == 1 || fade == 2) StartTransferFade(fade);
    return true;
}
