/*
 * Carries out the effect command. The low four bits of the command's second integer pick the
 * target: pictures, one character, the map zoom or the screen mask. The next eight bits pick the
 * effect kind. Reader resolves each integer argument through the interpreter's variables, or takes
 * it as written through literal. Argument 2 is the frame count, 3 and 4 a picture range or a
 * character number, 5 to 7 the effect values, and text 0 a name or image. Every path returns true.
 */
#include "commands/cmd_effect.h"

#include <algorithm>
#include <climits>

#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/text_codes.h"
#include "map/character_effect.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "screen/pictures/picture_effects.h"
#include "screen/pictures/picture_watch.h"
#include "state/screen_mask.h"
#include "state/system_state.h"
#include "texts/localized_text.h"

namespace {

// Each index is read once: a variable call ID such as a random number gives
// one value for every use in the command.
struct Reader {
    Game_EventInterpreter& interpreter;
    const EventCommand& command;
    int32_t operator()(size_t index) const { return interpreter.ReadVariable(CommandInt(command, index)); }
    // For arguments that are numbers in their own right, such as a character number or a mode,
    // which must not be looked up as variable IDs.
    int32_t literal(size_t index) const { return CommandInt(command, index); }
};

// valueCodesOnly is passed straight through to ExpandTextCodes. The mask image passes true and the
// character name passes false.
std::string expandedName(Game_EventInterpreter& interpreter, const EventCommand& command,
                         bool valueCodesOnly) {
    return ExpandTextCodes(interpreter.eventId, interpreter.commonId, interpreter.mapId, valueCodesOnly,
                           false, nullptr, nullptr, false, CommandText(command, 0));
}

// The effects proper are written to the watch log; the mask switches are not.
void pictureEffect(const Reader& r, int32_t kind, bool watched) {
    const int32_t first = r(3), last = r(4);
    const int32_t a = r(5), b = r(6), c = r(7), frames = r(2);
    // min and max accept the range in either order, so 10 and 3 reach pictures 3 through 10. The
    // log still gets the range as written.
    ApplyPictureEffectRange(std::min(first, last), std::max(first, last), kind, a, b, c, frames);
    if (watched) LogPictureOperation(first, last, LocalizedText("Effect"), 0);
}

void characterEffect(const Reader& r, int32_t kind) {
    // The character number is taken literally. A number with no character gives null, and then no
    // argument is read and nothing is applied.
    Game_Character* character = r.interpreter.CharacterByNumber(r.literal(3));
    if (!character) return;
    CharacterEffect effect;
    effect.kind = kind;
    // Each kind reads only the arguments it uses, so variable IDs in unused slots are never read.
    // Any kind not listed returns before anything is applied.
    switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
            effect.a = r(5);
            effect.b = r(6);
            effect.c = r(7);
            effect.frames = r(2);
            break;
        case 4:
            effect.a = r(5);
            effect.frames = r(2);
            break;
        case 5:
        case 6:
        case 9:
        case 15:
        case 16:
        case 17:
            effect.a = r(5);
            break;
        case 7:
            effect.a = r(5);
            effect.b = r(6);
            break;
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 18:
            // These kinds take argument 5 as written, not as a variable ID.
            effect.a = r.literal(5);
            break;
        case 50:
        case 51:
            // Page 1 is chosen only for characters with an ID of 0 or more, and before the name is
            // expanded.
            if (character->id >= 0) character->ChoosePage(1);
            effect.name = expandedName(r.interpreter, r.command, false);
            if (kind == 51) effect.a = r(5);
            break;
        default:
            return;
    }
    ApplyCharacterEffect(*character, effect);
}

void maskEffect(const Reader& r, int32_t kind) {
    switch (kind) {
        case 0: {
            const int32_t a = r(5), b = r(6), c = r(7), frames = r(2);
            // Kind 0 applies effect 1002 from -INT_MAX to INT_MAX - 1, which covers nearly every
            // picture number, then clears the mask.
            ApplyPictureEffectRange(-INT_MAX, INT_MAX - 1, 1002, a, b, c, frames);
            ClearScreenMask();
            break;
        }
        case 1:
        case 2:
            // Kinds 1 and 2 become picture effects 1001 and 1002 on the given range, and they are
            // kept out of the watch log.
            pictureEffect(r, 1000 + kind, false);
            break;
        case 3:
        case 4:
            // Kinds 3 and 4 pass 0 and 1.
            FillScreenMask(kind - 3);
            break;
        case 5:
        case 6: {
            const std::string name = expandedName(r.interpreter, r.command, true);
            const int32_t x = r(5), y = r(6);
            // Kinds 5 and 6 pass 0 and 1 as the third argument. Argument 7 is taken literally.
            DrawMaskImage(x, y, kind - 5, r.literal(7), name);
            break;
        }
        case 7:
        case 8: {
            const int32_t first = r(3), last = r(4);
            // Kind 7 passes true and kind 8 false. The range is ordered as it is for pictures.
            SetCharacterMasks(std::min(first, last), std::max(first, last), r.interpreter.eventId, kind == 7);
            break;
        }
        case 9:
        case 10:
            // Kind 9 writes 1 and kind 10 writes 0.
            SystemState.MapMaskSetting = kind == 9 ? 1 : 0;
            break;
        default:
            break;
    }
}

}  // namespace

bool CmdEffect(Game_EventInterpreter& interpreter, const EventCommand& command) {
    const Reader r{interpreter, command};
    const int32_t word = CommandInt(command, 1);
    // Example: word 0x231 gives target 1 (a character) and kind 0x23 = 35. Bits above the lowest
    // twelve are ignored.
    const int32_t kind = (word >> 4) & 0xFF;
    switch (word & 0xF) {
        case 0:
            pictureEffect(r, kind, true);
            break;
        case 1:
            characterEffect(r, kind);
            break;
        case 2:
            if (kind == 0) {
                const int32_t x = r(5), y = r(6), percent = r(7), frames = r(2);
                // Zoom has only kind 0. The percent is raised to at least 1, so 0 or a negative
                // value gives 1.
                CurrentMap.StartZoom(x, y, std::max(percent, 1), frames);
            }
            break;
        case 3:
            maskEffect(r, kind);
            break;
        default:
            break;
    }
    return true;
}
