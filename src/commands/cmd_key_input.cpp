/*
 * Reads input for the key input command, presses buttons and keys on the script's behalf, and
 * turns keys, the mouse and the pad on and off. The key input command's third integer packs the
 * input kind in bits 8-11, a sub choice or button mask in its low bits, and a wait flag. Without
 * the wait, the value is read once and written to the variable named by the first integer. With
 * the wait, CmdKeyInput sets waitKey; each later UpdateKeyInputWait call then writes only a
 * nonzero value, and clears waitKey when it does. Devices are reached through CommandShellLinks.
 */
#include "commands/cmd_key_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/engine_state.h"
#include "commands/command_shell_links.h"
#include "data/event_command.h"
#include "interpreter/command_args.h"
#include "interpreter/game_event_interpreter.h"
#include "platform/input/inp.h"
#include "state/game_runtime_state.h"

namespace {

// The input kinds held in bits 8-11 of the command's flags.
enum InputKind {
    kBasicKeys = 0,
    kKeyboard = 1,
    kPadButtons = 2,
    kMouse = 3,
    kPadAnalog = 4,
    kPadHat = 5,
    kTouch = 6
};

// Makes the command wait for input instead of reading it once.
constexpr int32_t kWaitFlag = 0x80;
// Together with a fourth integer, gives a repeat value that is read through the variables.
constexpr int32_t kKeyCodeFlag = 0x1000;

// The key table's entry of a keyboard code (platform key + 100).
int32_t keyIndex(int32_t code) {
    // Example: code 165 gives entry 65. Codes below 100 give 0 and codes above 355 give 255.
    // Subtracting in 64 bits keeps INT_MIN from overflowing.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{code} - 100, 0, 255));
}

// Tenths of a degree, clockwise, 0 pointing right and 2700 up.
int32_t stickAngle(int32_t x, int32_t y) {
    // A centred stick gives 0, the same value as pointing right.
    if (x == 0 && y == 0) return 0;
    // atan2(x, -y) measures from straight up, and dividing by -pi and multiplying by 1800 turns it
    // into tenths of a degree with the sign flipped. Example: x=1, y=0 gives t=-900, and
    // (2700+900)%3600 = 0, which is right. x=-1, y=0 gives t=900, then 1800, which is left. t
    // stays between -1800 and 1800, so the remainder is never negative.
    const int32_t t = static_cast<int32_t>(std::atan2(static_cast<double>(x), -static_cast<double>(y)) /
                                           -3.1415926535 * 1800);
    return (2700 - t) % 3600;
}

int32_t stickLength(int32_t x, int32_t y) {
    // The squares are summed in 64 bits so that large axis values do not overflow before the
    // square root. The result is truncated toward zero.
    const int64_t squares = int64_t{x} * x + int64_t{y} * y;
    return static_cast<int32_t>(std::sqrt(static_cast<double>(squares)));
}

// Subs 1-4 are the left stick's Y, X, angle and length, and subs 5-8 the same for the right stick.
// Subs 9-14 are the triggers and the remaining axes. Any other sub gives 0.
int32_t padAnalog(const ScriptInput& in, int32_t sub) {
    switch (sub) {
        case 1:
            return in.padLeftStickY;
        case 2:
            return in.padLeftStickX;
        case 3:
            return stickAngle(in.padLeftStickX, in.padLeftStickY);
        case 4:
            return stickLength(in.padLeftStickX, in.padLeftStickY);
        case 5:
            return in.padRightStickY;
        case 6:
            return in.padRightStickX;
        case 7:
            return stickAngle(in.padRightStickX, in.padRightStickY);
        case 8:
            return stickLength(in.padRightStickX, in.padRightStickY);
        case 9:
            return in.padLeftTrigger;
        case 10:
            return in.padRightTrigger;
        case 11:
            return in.padAxisZ;
        case 12:
            return in.padAxisRx;
        case 13:
            return in.padAxisRy;
        case 14:
            return in.padAxisRz;
        default:
            return 0;
    }
}

int32_t padHat(const ScriptInput& in, int32_t sub) {
    const int32_t a = in.padHatAngle;
    // A negative hat angle counts as released and gives 0 for every sub.
    if (a < 0) return 0;
    // The angle is in hundredths of a degree. The ranges share their edges at the diagonals, so
    // 4500 counts as both up and right.
    const bool up = a <= 4500 || a >= 31500;
    const bool down = a >= 13500 && a <= 22500;
    const bool left = a >= 22500 && a <= 31500;
    const bool right = a >= 4500 && a <= 13500;
    switch (sub) {
        case 1:
            // Sub 1 reads padHat4 and gives a number-pad direction only for its four exact values.
            // Anything else gives 0.
            switch (in.padHat4) {
                case 0:
                    return 8;
                case 9000:
                    return 6;
                case 18000:
                    return 2;
                case 27000:
                    return 4;
                default:
                    return 0;
            }
        case 2: {
            static constexpr int32_t kEightWay[8] = {8, 9, 6, 3, 2, 1, 4, 7};
            // Only exact multiples of 4500 below 36000 map. Example: 13500 / 4500 = 3 gives 3,
            // which is down-right on a number pad.
            return a % 4500 == 0 && a < 36000 ? kEightWay[a / 4500] : 0;
        }
        case 3:
            return up ? 8 : 0;
        case 4:
            return down ? 2 : 0;
        case 5:
            return left ? 4 : 0;
        case 6:
            return right ? 6 : 0;
        case 7:
            return down ? 2 : up ? 8 : 0;
        case 8:
            return left ? 4 : right ? 6 : 0;
        default:
            return 0;
    }
}

int32_t mouse(const ScriptInput& in, int32_t flags, bool waiting) {
    // Sub 0 checks the left, right and middle buttons, enabled by bits 0x10, 0x20 and 0x40, in
    // that order, and gives 20, 21 or 22 for the first one pressed. The waiting form uses the
    // newly pressed state and the direct form the held state.
    switch (flags & 15) {
        case 0:
            if ((flags & 0x10) && (waiting ? in.mouseLeftNew : in.mouseLeftHeld)) return 20;
            if ((flags & 0x20) && (waiting ? in.mouseRightNew : in.mouseRightHeld)) return 21;
            if ((flags & 0x40) && (waiting ? in.mouseMiddleNew : in.mouseMiddleHeld)) return 22;
            return 0;
        case 1:
            return in.mouseX;
        case 2:
            return in.mouseY;
        case 3:
            return in.mouseWheel;
        default:
            return 0;
    }
}

int32_t touch(Game_EventInterpreter& interpreter, const EventCommand& command, int32_t sub) {
    const int32_t index = interpreter.ReadVariable(CommandInt(command, 3));
    int x = 0, y = 0, id = 0;
    // A touch index out of range, or a failed read of the point, gives -1 rather than 0, so a wait
    // on touch ends at once.
    if (index < 0 || index >= Inp_GetTouchCount() || Inp_GetTouchPoint(index, &x, &y, &id) != 0) return -1;
    // The scale is kept at least 1 so the division is defined. Coordinates are divided by it and
    // clamped to the scaled screen size.
    const int32_t scale = std::max(PixelScale, 1);
    switch (sub) {
        case 1:
            return std::clamp(x / scale, 0, ScreenWidth / scale);
        case 2:
            return std::clamp(y / scale, 0, ScreenHeight / scale);
        case 3:
            return std::abs(id);
        default:
            return 0;
    }
}

// The decide, cancel and sub keys, then the directions. System variables 59
// and 60 let the waiting form take key-repeat pulses of the decide and
// cancel keys, and with their lowest bit a held key blocks the repeating
// directions.
int32_t basicKeys(Game_EventInterpreter& interpreter, const ScriptInput& in, int32_t flags, bool waiting) {
    const int32_t decideOption = interpreter.ReadVariable(9000059);
    const int32_t cancelOption = interpreter.ReadVariable(9000060);
    // ok is cleared by a held decide or cancel key when that key's option has its low bit set. The
    // decide check reads ok before updating it, so a held decide key blocks the cancel repeat and
    // the directions but not its own repeat.
    bool ok = true;
    int32_t v = 0;
    if (flags & 0x10) {
        const bool q = !waiting            ? in.decideHeld
                       : decideOption != 1 ? in.decideNew
                                           : (in.decideNew || (in.decideRepeat && ok));
        if ((decideOption & 0xFF) & (in.decideHeld ? 1 : 0)) ok = false;
        v = q ? 10 : 0;
    }
    // The first match wins: decide gives 10, then cancel 11, then sub 12.
    if (v == 0 && (flags & 0x20)) {
        const bool q = !waiting            ? in.cancelHeld
                       : cancelOption != 1 ? in.cancelNew
                                           : (in.cancelNew || (in.cancelRepeat && ok));
        if ((cancelOption & 0xFF) & (in.cancelHeld ? 1 : 0)) ok = false;
        v = q ? 11 : 0;
    }
    if (v == 0 && (flags & 0x40)) v = (waiting ? in.subNew : in.subHeld) ? 12 : 0;
    if (v != 0) return v;
    // In the waiting form a held direction counts only while the four-way repeat is pulsing and ok
    // holds. A fresh press always counts.
    const bool repeating = in.direction4Repeat != 0 && ok;
    switch (flags & 15) {
        case 1:
            // The direct form gives the held direction. The waiting form gives the repeat value,
            // or 0 once ok has been cleared.
            return !waiting ? in.direction4Held : ok ? in.direction4Repeat : 0;
        case 2:
            return !waiting ? in.direction8Held : ok ? in.direction8Repeat : 0;
        case 3:
            return (!waiting ? in.upHeld : (in.upHeld && repeating) || in.upNew) ? 8 : 0;
        case 4:
            return (!waiting ? in.downHeld : (in.downHeld && repeating) || in.downNew) ? 2 : 0;
        case 5:
            return (!waiting ? in.leftHeld : (in.leftHeld && repeating) || in.leftNew) ? 4 : 0;
        case 6:
            return (!waiting ? in.rightHeld : (in.rightHeld && repeating) || in.rightNew) ? 6 : 0;
        case 7:
            return !waiting ? in.verticalHeld : ok ? in.verticalRepeat : 0;
        case 8:
            return !waiting ? in.horizontalHeld : ok ? in.horizontalRepeat : 0;
        default:
            return 0;
    }
}

}  // namespace

void UpdateKeyInputWait(Game_EventInterpreter& in) {
    // On a frame where a state was loaded, or while text input is open, nothing is read and the
    // wait stays in place.
    if (StateLoadedThisFrame != 0 || Game_RuntimeState.TextInputOpen != 0) return;
    // While waiting, in.line has already moved past the command, so the command is one entry back.
    // The direct read uses the current entry.
    const int32_t at = in.waitKey ? in.line - 1 : in.line;
    // With no list, or an entry outside it, the wait is dropped and nothing is written.
    if (!in.list || at < 0 || static_cast<size_t>(at) >= in.list->size()) {
        in.waitKey = 0;
        return;
    }
    const EventCommand& command = (*in.list)[static_cast<size_t>(at)];
    const int32_t flags = CommandInt(command, 2);
    const bool waiting = in.waitKey != 0;
    ScriptInput input;
    CommandShellLinks.readInput(input);
    int32_t v = 0;
    switch ((flags >> 8) & 15) {
        case kBasicKeys:
            v = basicKeys(in, input, flags, waiting);
            break;
        case kKeyboard:
            // The keyboard and pad scans are given the last key or button and the repeat value
            // kept on the interpreter.
            v = CommandShellLinks.scanKeyboardKey(false, waiting, in.lastKey, in.keyInputRepeat);
            break;
        case kPadButtons:
            v = CommandShellLinks.scanPadButton(false, waiting, in.lastPadButton, in.keyInputRepeat);
            break;
        case kMouse:
            v = mouse(input, flags, waiting);
            break;
        case kPadAnalog:
            v = padAnalog(input, flags & 15);
            break;
        case kPadHat:
            v = padHat(input, flags & 15);
            break;
        case kTouch:
            v = touch(in, command, flags & 15);
            break;
        default:
            break;
    }
    // A wait ends only on a nonzero value, which is then written. The direct read writes whatever
    // it gets, 0 included.
    if (waiting) {
        if (v == 0) return;
        in.waitKey = 0;
    }
    in.WriteVariable(CommandInt(command, 1), v);
}

bool CmdKeyInput(Game_EventInterpreter& in, const EventCommand& command) {
    // Without a third integer the command does nothing.
    if (!CommandHasInts(command, 3)) return true;
    const int32_t flags = command.ints[2];
    // The repeat value is reset on every run, so an earlier command's value does not carry over.
    in.keyInputRepeat = 0;
    if ((flags & kKeyCodeFlag) && command.ints.size() >= 4)
        in.keyInputRepeat = in.ReadVariable(command.ints[3]);
    if (flags & kWaitFlag) {
        in.waitKey = 1;
        // The key already down as the wait starts does not end it.
        const int32_t kind = (flags >> 8) & 15;
        if (kind == kKeyboard) CommandShellLinks.scanKeyboardKey(true, false, in.lastKey, -1);
        if (kind == kPadButtons) CommandShellLinks.scanPadButton(true, false, in.lastPadButton, -1);
        return true;
    }
    // Without the wait flag, the value is read and written during this call.
    UpdateKeyInputWait(in);
    return true;
}

bool CmdAutoKeyInput(Game_EventInterpreter& in, const EventCommand& command) {
    if (!CommandHasInts(command, 2)) return true;
    const int32_t flags = command.ints[1];
    // The top four bits of the flags choose buttons, one keyboard key or the mouse. Other values
    // do nothing.
    switch (static_cast<uint32_t>(flags) >> 28) {
        case 0: {
            static constexpr struct {
                int32_t bit;
                ScriptButton button;
            } kButtons[] = {{0, ScriptButton::Decide}, {1, ScriptButton::Cancel}, {2, ScriptButton::Sub},
                            {4, ScriptButton::Down},   {5, ScriptButton::Left},   {6, ScriptButton::Right},
                            {7, ScriptButton::Up}};
            // Each set bit presses its button. Bit 3 is not in the table and presses nothing.
            for (const auto& b : kButtons)
                if (flags & (1 << b.bit)) CommandShellLinks.simulateButton(b.button);
            break;
        }
        case 1:
            if (!CommandHasInts(command, 3)) return true;
            // The key code is read from a variable and mapped like keyboard codes, so 165 presses
            // entry 65.
            CommandShellLinks.simulateKey(keyIndex(in.ReadVariable(command.ints[2])));
            break;
        case 2:
            for (int32_t bit = 0; bit < 3; ++bit)
                if (flags & (1 << bit)) CommandShellLinks.simulateMouseButton(bit);
            // Moving (0x08) needs a third and a fourth integer, and the wheel (0x10) needs a
            // third. If they are missing, the command stops after any button presses.
            if (flags & 0x18) {
                if (!CommandHasInts(command, (flags & 0x08) ? 4 : 3)) return true;
            }
            if (flags & 0x08)
                CommandShellLinks.simulateMouseMove(in.ReadVariable(command.ints[2]),
                                                    in.ReadVariable(command.ints[3]));
            // The wheel reads the same third integer that a move uses for X.
            if (flags & 0x10) CommandShellLinks.simulateWheel(in.ReadVariable(command.ints[2]));
            break;
        default:
            break;
    }
    return true;
}

bool CmdKeyInputControl(Game_EventInterpreter& in, const EventCommand& command) {
    if (!CommandHasInts(command, 2)) return true;
    const int32_t flags = command.ints[1];
    switch (static_cast<uint32_t>(flags) >> 28) {
        case 0: {
            // Bit 0x200 disables the chosen buttons. movesPlayer is true only when both 0x100 and
            // 0x200 are clear.
            const bool enabled = (flags & 0x200) == 0;
            const bool movesPlayer = (flags & 0x300) == 0;
            static constexpr struct {
                int32_t bit;
                ScriptButton button;
            } kButtons[] = {{0, ScriptButton::Decide}, {1, ScriptButton::Cancel}, {2, ScriptButton::Sub},
                            {7, ScriptButton::Up},     {4, ScriptButton::Down},   {5, ScriptButton::Left},
                            {6, ScriptButton::Right}};
            for (const auto& b : kButtons)
                if (flags & (1 << b.bit)) CommandShellLinks.setButtonEnabled(b.button, enabled, movesPlayer);
            break;
        }
        case 1: {
            // Bit 0x100 disables the chosen device.
            const bool enabled = (flags & 0x100) == 0;
            switch (flags & 15) {
                case 0:
                    if (!CommandHasInts(command, 3)) return true;
                    // A raw -1 means every key and is passed on without being read through the
                    // variables.
                    if (command.ints[2] == -1) {
                        CommandShellLinks.setKeyboardKeyEnabled(-1, enabled);
                    } else {
                        CommandShellLinks.setKeyboardKeyEnabled(keyIndex(in.ReadVariable(command.ints[2])),
                                                                enabled);
                    }
                    break;
                case 1:
                    CommandShellLinks.setMouseEnabled(enabled);
                    break;
                case 2:
                    CommandShellLinks.setPadEnabled(enabled);
                    break;
                // Sub 3 applies the same setting to all keys, the mouse and the pad.
                case 3:
                    CommandShellLinks.setKeyboardKeyEnabled(-1, enabled);
                    CommandShellLinks.setMouseEnabled(enabled);
                    CommandShellLinks.setPadEnabled(enabled);
                    break;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
    return true;
}
