/*
 * Computes variable operation+: the packed flags at position 2 choose an information source, an
 * assignment operator and options, and assign combines the source value with the target's current
 * value before the clamped result is written back. An unknown source kind writes nothing and
 * requests no map refresh.
 */
#include "commands/cmd_variable_plus.h"

#include <cstdlib>

#include "commands/cmd_variable_operation.h"
#include "commands/command_shell_links.h"
#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_map.h"
#include "map/map_information.h"
#include "screen/pictures/picture_info.h"

namespace {

enum Kind { kCharacter = 1, kPosition = 2, kOther = 3, kPicture = 4 };

// The assignment operators; false for 9 to 15, which write nothing.
bool assign(int32_t op, int32_t current, int32_t v, int32_t& result) {
    // Widening to 64 bits keeps sums, products and the absolute value of -2147483648 from
    // overflowing before the clamp; a zero operand divides as 1, so 7 / 0 gives 7 and 7 % 0 gives
    // 0.
    const int64_t c = current;
    const int64_t d = v == 0 ? 1 : v;
    switch (op) {
        case 0:
            result = v;
            return true;
        case 1:
            result = ClampToTwoBillion(c + v);
            return true;
        case 2:
            result = ClampToTwoBillion(c - v);
            return true;
        case 3:
            result = ClampToTwoBillion(c * v);
            return true;
        case 4:
            result = ClampToTwoBillion(c / d);
            return true;
        case 5:
            result = static_cast<int32_t>(c % d);
            return true;
        case 6:
            result = current > v ? current : v;
            return true;
        case 7:
            result = current < v ? current : v;
            return true;
        case 8:
            result = ClampToTwoBillion(std::llabs(int64_t{v}));
            return true;
        default:
            return false;
    }
}

}  // namespace

bool CmdVariableOperationPlus(Game_EventInterpreter& in, const EventCommand& command) {
    const int32_t flags = CommandInt(command, 2);
    int32_t target = CommandInt(command, 1);
    // Bit 0x10 makes the target indirect: the named variable holds the target, and a value under
    // 1000000, such as 5, becomes 2000005.
    if (flags & 0x10) {
        target = in.ReadVariable(target);
        if (target < 1000000) target += 2000000;
    }
    const int32_t current = in.ReadVariable(target);
    int32_t v = 0;
    // Bits 12 to 15 pick the source, bits 8 to 11 the operator, bits 16 to 23 and 0x20 go to the
    // position lookup, and bit 0 to the six-digit clamp; flags 0x3101 add a game information item
    // with the ±999,999 clamp.
    switch ((flags >> 12) & 0xF) {
        case kCharacter:
            v = CharacterInformation(in.CharacterByNumber(CommandInt(command, 3)), CommandInt(command, 4));
            break;
        case kPosition:
            v = PositionInformation(in.ReadVariable(CommandInt(command, 3)),
                                    in.ReadVariable(CommandInt(command, 4)), (flags >> 16) & 0xFF,
                                    (flags & 0x20) != 0);
            break;
        case kOther:
            v = CommandShellLinks.gameInformation(in, CommandInt(command, 3));
            break;
        case kPicture:
            v = PictureInformation(in.ReadVariable(CommandInt(command, 3)), CommandInt(command, 4));
            break;
        default:
            return true;
    }
    // The refresh is requested even when operators 9 to 15 then write nothing.
    CurrentMap.RefreshRequest = 1;
    int32_t result = 0;
    if (assign((flags >> 8) & 0xF, current, v, result))
        in.WriteVariable(target, ClampToSixDigits(flags & 1, result));
    return true;
}
