/*
 * Carries out the screen commands: tone and flash, transition choice and run, shake, and scroll.
 * Colour arguments are percentages that tonePart turns into signed tone parts, and scroll
 * distances become quarter pixels through quarterPixels, both computed in 64 bits and wrapped to
 * 32. A load by command also calls StartPreparedTransition.
 */
#include "commands/cmd_screen.h"

#include "base/engine_state.h"
#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "map/character_effect.h"
#include "map/game_map.h"
#include "screen/screen_transition.h"
#include "state/game_runtime_state.h"
#include "state/screen_effects.h"
#include "state/system_state.h"

namespace {

// A percentage (100 neutral) as a tone part: 0 gives -255, 200 gives 255.
// Values from variables can be anything; the part wraps at 32 bits.
int32_t tonePart(int32_t percent) {
    // The arithmetic is 64-bit, so no variable value overflows before the wrap; 150 gives 50 * 255
    // / 100 = 127.
    return static_cast<int32_t>(static_cast<uint32_t>((int64_t{percent} - 100) * 255 / 100));
}

int32_t quarterPixels(int32_t distance, int32_t unit) {
    // Distances are in quarter pixels: 3 pixels with unit 1 give 12.
    return static_cast<int32_t>(static_cast<uint32_t>(int64_t{distance} * unit * 4));
}

}  // namespace

bool CmdScreenTone(Game_EventInterpreter& interpreter, const EventCommand& command) {
    const int32_t packed = CommandInt(command, 1);
    // By default the three parts are bytes of the packed word; with four or more ints they come
    // from variables at indices 3 to 5 instead.
    int32_t red = packed & 0xFF, green = (packed >> 8) & 0xFF, blue = (packed >> 16) & 0xFF;
    const int32_t frames = interpreter.ReadVariable(CommandInt(command, 2));
    if (command.ints.size() >= 4) {
        red = interpreter.ReadVariable(CommandInt(command, 3));
        green = interpreter.ReadVariable(CommandInt(command, 4));
        blue = interpreter.ReadVariable(CommandInt(command, 5));
    }
    if (packed & 0x1000000)
        StartFlash(tonePart(red) + 255, tonePart(green) + 255, tonePart(blue) + 255, frames);
    else
        StartToneChange(tonePart(red), tonePart(green), tonePart(blue), frames);
    return true;
}

bool CmdTransitionSetting(Game_EventInterpreter& interpreter, const EventCommand& command) {
    const int32_t image = CommandInt(command, 1);
    const int32_t word = CommandInt(command, 2);
    const int32_t frames =
        command.ints.size() >= 4 ? interpreter.ReadVariable(CommandInt(command, 3)) : word & 0xFFFF;
    ChooseTransition(image, frames, (word >> 16) & 1);
    return true;
}

bool CmdPrepareTransition(Game_EventInterpreter&, const EventCommand&) {
    // PrepareTransition's result becomes the command's result.
    return PrepareTransition();
}

bool StartPreparedTransition() {
    if (!Game_RuntimeState.TransitionPrepared != 0) PrepareTransition();
    if (Game_RuntimeState.TransitionActive != 0) return false;
    StartTransitionRun();
    return true;
}

bool CmdRunTransition(Game_EventInterpreter&, const EventCommand&) {
    return StartPreparedTransition();
}

bool CmdShakeScreen(Game_EventInterpreter& interpreter, const EventCommand& command) {
    const int32_t word = CommandInt(command, 1);
    const int32_t operation = (word >> 8) & 0xF;
    // Operations 0 and 1 start a shake with the low two nibbles and the frame count from a
    // variable; operation 2 stops it by zeroing the frames left on both axes.
    if (operation == 0 || operation == 1)
        CurrentMap.StartShake(word & 0xF, (word >> 4) & 0xF, operation,
                              interpreter.ReadVariable(CommandInt(command, 2)));
    else if (operation == 2)
        CurrentMap.shake.framesLeftX = CurrentMap.shake.framesLeftY = 0;
    return true;
}

bool CmdScrollScreen(Game_EventInterpreter& interpreter, const EventCommand& command) {
    const int32_t word = CommandInt(command, 1);
    const int32_t operation = word & 0xF;
    const int32_t speed = (word >> 4) & 0xF;
    // Bit 8 asks the interpreter to wait for the scroll; only operations 0 and 1 use it.
    const uint8_t wait = (word >> 8) & 1;
    switch (operation) {
        case 0: {
            // Bit 9 measures the distances in pixels; without it they are in tiles of TileSize.
            const int32_t unit = (word & 0x200) ? 1 : TileSize;
            const int32_t dx = quarterPixels(interpreter.ReadVariable(CommandInt(command, 2)), unit);
            const int32_t dy = quarterPixels(interpreter.ReadVariable(CommandInt(command, 3)), unit);
            CurrentMap.StartScroll(dx, dy, speed);
            interpreter.waitScroll = wait;
            break;
        }
        case 1:
            ScrollBackToPlayer(speed);
            interpreter.waitScroll = wait;
            break;
        case 2:
        case 3:
            // Operation 2 sets the scroll lock and operation 3 clears it.
            SystemState.ScrollLock = operation == 2 ? 1 : 0;
            break;
        default:
            break;
    }
    return true;
}
