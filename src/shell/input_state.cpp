/*
 * Turns each frame's keyboard, pad, mouse and simulated input into the shared InputState record.
 * PollInput fills the raw key arrays, the pad buttons, sticks, triggers and hat, then takes either
 * the live path, which also appends each frame to the replay, or the playback path, which gets the
 * buttons from the replay. deriveInput then adds edges, the dominant four- and eight-way
 * directions and key repeat, using InputPollMemory for the previous frame's values. Simulated
 * input is cleared at the end of each poll, so a value set between polls acts for exactly one
 * poll; the accessors at the end copy parts of the record for the player, the windows and the
 * pictures.
 */
#include "shell/input_state.h"

#include <algorithm>
#include <cmath>

#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "shell/engine_globals.h"
#include "shell/replay_record.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"

namespace {

// Key codes that the poll reads.
enum : int {
    kKeyEsc = 1,
    kKeyBackspace = 14,
    kKeyEnter = 28,
    kKeyLeftCtrl = 29,
    kKeyLeftShift = 42,
    kKeyRightShift = 54,
    kKeyLeftAlt = 56,
    kKeySpace = 57,
    kKeyScrollLock = 70,
    kKeyNum8 = 72,
    kKeyNum4 = 75,
    kKeyNum6 = 77,
    kKeyNum2 = 80,
    kKeyNum0 = 82,
    kKeyKanji = 148,
    kKeyNumEnter = 156,
    kKeyRightCtrl = 157,
    kKeyPrintScreen = 183,
    kKeyRightAlt = 184,
    kKeyPause = 197,
    kKeyUp = 200,
    kKeyLeft = 203,
    kKeyRight = 205,
    kKeyDown = 208,
    kKeyInsert = 210,
    kKeyLeftWin = 219,
    kKeyRightWin = 220,
};

// The order matches the function-key table in deriveInput, where index 8 is F10 and is read for
// the release check.
constexpr int kFunctionKeyCodes[11] = {60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88};  // F2 to F12

// Puts every field back to the start state: all keys accepted, every enable flag on, the hat at -1
// (centred), and no simulated input.
void resetRecord(InputStateRecord& s) {
    s.wheel = s.mouseDX = s.mouseDY = 0;
    s.mouseLastX = s.mouseLastY = 0;
    s.decideRepeat = s.cancelRepeat = 0;
    s.decideHeldFrames = s.cancelHeldFrames = 0;
    s.vertUp = s.vertDown = s.horzLeft = s.horzRight = false;
    s.printKey = s.printKeyNew = false;
    s.esc = s.escNew = false;
    s.padBits = 0;
    s.keys.fill(0);
    s.prevKeys.fill(0);
    s.ClearSimulatedInput();
    s.acceptKeys.fill(1);
    s.enableDecide = s.enableCancel = s.enableSub = true;
    s.enableUp = s.enableDown = s.enableLeft = s.enableRight = true;
    s.playerEnableDecide = s.playerEnableCancel = s.playerEnableSub = true;
    s.playerEnableUp = s.playerEnableDown = s.playerEnableLeft = s.playerEnableRight = true;
    s.enableMouse = s.enablePad = true;
    s.hatCentredSeen = true;
    s.hatRaw = s.hatStraight = s.hat4 = -1;
    s.leftStickX = s.leftStickY = s.rightStickX = s.rightStickY = 0;
    s.leftTrigger = s.rightTrigger = 0;
    s.axisZ = s.axisX = s.axisY = s.axisRx = s.axisRy = s.axisRz = 0;
}

// Held now, and the edge against the memory, which then takes the new state.
bool edge(bool held, bool& memory) {
    const bool pressed = held && !memory;
    memory = held;
    return pressed;
}

bool keyOfCode(const InputStateRecord& s, int32_t code) {
    // Damaged save data may hold any value; only real key codes count.
    return code >= 100 && code <= 355 && s.keys[static_cast<size_t>(code - 100)] != 0;
}

// Leaves padBits at 0 and the raw state empty with the hat at -1 when the pad is not read, so the
// later steps see a centred hat and no buttons.
void readPadButtons(InputStateRecord& s, bool padRead, bool* xinput) {
    s.padBits = 0;
    *xinput = false;
    if (!padRead) {
        s.padRaw = PadRawState{};
        s.padRaw.POV[0] = -1;
        return;
    }
    s.padBits = Inp_GetPadBits(kInpPad1);
    Inp_GetPadRawState(kInpPad1, &s.padRaw);
    // xinput is set only when the XInput read succeeds by returning 0; the trigger values read
    // here are also what readSticksAndTriggers scales.
    if (Inp_GetPadXState(kInpPad1, &s.padX) == 0) {
        *xinput = true;
        // An Xbox pad's triggers stand for buttons 11 and 12.
        if (s.padX.LeftTrigger >= 10) s.padBits |= 0x4000;
        if (s.padX.RightTrigger >= 10) s.padBits |= 0x8000;
    }
    Inp_GetPadRawState(kInpPad1, &s.padRaw);
    // Seeing the hat centred lifts the block set by StartHatCheck, so hat directions count again
    // from this poll on.
    if (s.padRaw.POV[0] == -1) s.hatCentredSeen = true;
}

// Without a pad read, both triggers read -1, as they also do for a pad without XInput when
// InputSetting146 is below 1.
void readSticksAndTriggers(InputStateRecord& s, bool padRead, bool xinput) {
    if (!padRead) {
        s.leftStickX = s.leftStickY = s.rightStickX = s.rightStickY = 0;
        s.axisZ = 0;
        s.leftTrigger = s.rightTrigger = -1;
        return;
    }
    PadRawState raw;
    const bool havePad = Inp_GetPadRawState(kInpPad1, &raw) == 0;
    s.leftStickX = raw.X;
    s.leftStickY = raw.Y;
    s.axisZ = raw.Z;
    s.axisX = raw.X;
    s.axisY = raw.Y;
    s.axisRx = raw.Rx;
    s.axisRy = raw.Ry;
    s.axisRz = raw.Rz;
    s.rightStickX = raw.Rx;
    s.rightStickY = raw.Ry;
    if (xinput) {
        // Scales the XInput trigger to 0 to 1000, for example 128 * 1000 / 255 = 501.
        s.leftTrigger = s.padX.LeftTrigger * 1000 / 255;
        s.rightTrigger = s.padX.RightTrigger * 1000 / 255;
        return;
    }
    s.leftTrigger = s.rightTrigger = -1;
    // Without a pad there are no triggers to report.
    if (!havePad || SystemState.InputSetting146 < 1) return;
    const int kind = Inp_GetPadKind(kInpPad1);
    const bool leftHeld = raw.Buttons[6] != 0;   // button 7
    const bool rightHeld = raw.Buttons[7] != 0;  // button 8
    // For these pad kinds the triggers are buttons 7 and 8, so they read either 0 or 1000.
    if (kind >= kPadKindJoyConLeft && kind <= kPadKindSwitchHori) {
        s.leftTrigger = leftHeld ? 1000 : 0;
        s.rightTrigger = rightHeld ? 1000 : 0;
        return;
    }
    // For every kind past this point, the right stick is read from Z and Rz instead of Rx and Ry.
    s.rightStickX = raw.Z;
    s.rightStickY = raw.Rz;
    if (kind >= kPadKindDualShock3 && kind <= kPadKindDualSense) {
        // Maps the axis to 0 to 1000 while the button is held, so Rx = -1000 gives 0 and Rx = 1000
        // gives 1000.
        s.leftTrigger = leftHeld ? (raw.Rx + 1000) / 2 : 0;
        s.rightTrigger = rightHeld ? (raw.Ry + 1000) / 2 : 0;
        return;
    }
    // An axis reading of 0 while the button is held counts as fully pressed, which is 1000.
    s.leftTrigger = !leftHeld ? 0 : (raw.Rx == 0 ? 1000 : raw.Rx);
    s.rightTrigger = !rightHeld ? 0 : (raw.Ry == 0 ? 1000 : raw.Ry);
}

void readHat(InputStateRecord& s, bool padRead) {
    if (!padRead) {
        s.padRaw.POV[0] = -1;
        s.hatRaw = s.hatStraight = s.hat4 = -1;
        return;
    }
    // Straight positions are multiples of 9000 (0, 9000, 18000 and 27000); hatStraight is updated
    // only on those, so on a diagonal it still holds the last straight direction.
    const int32_t h = s.padRaw.POV[0];
    s.hatRaw = h;
    if (h < 0) return;
    if (h % 9000 == 0) {
        s.hatStraight = s.hat4 = h;
        return;
    }
    // On a diagonal the straight direction added last wins.
    switch (h) {
        case 4500:
            // For example, moving from 0 to 4500 gives hat4 = 9000, the direction just added.
            s.hat4 = s.hatStraight == 0 ? 9000 : 0;
            break;
        case 13500:
            s.hat4 = s.hatStraight == 9000 ? 18000 : (s.hatStraight == 18000 ? 9000 : 18000);
            break;
        case 22500:
            s.hat4 = s.hatStraight == 18000 ? 27000 : 18000;
            break;
        case 31500:
            s.hat4 = s.hatStraight == 0 ? 27000 : 0;
            break;
        default:
            break;
    }
}

// Direction of the left stick, and whether it is pushed far enough to count.
struct Stick {
    int32_t angle = 0;  // tenths of a degree: 0 right, 900 down, 1800 left, 2700 up
    bool counts = false;
};

Stick leftStickDirection(const InputStateRecord& s) {
    const double x = s.leftStickX, y = s.leftStickY;
    // atan2(x, -y) combined with the formula below gives the angles in the field comment: x = 1000
    // and y = 0 gives atan2 = pi/2, then 2700 + 900 = 3600 % 3600 = 0, which is right; y = 1000
    // gives pi, then 4500 % 3600 = 900, which is down.
    const double theta = std::atan2(x, static_cast<double>(-s.leftStickY));
    Stick stick;
    stick.angle = (2700 - static_cast<int32_t>(theta / -3.1415926535 * 1800)) % 3600;
    const int32_t distance = static_cast<int32_t>(std::sqrt(x * x + y * y));
    // The stick counts only when InputSetting135 is nonzero and it is at least 50 from the centre.
    stick.counts = SystemState.InputSetting135 != 0 && distance >= 50;
    return stick;
}

// Computes the live state for a frame: directions, mouse, modifiers and the decide, cancel, sub
// and fourth buttons. Edges are taken against InputPollMemory, and unless a playback step is
// running, the frame is appended to the replay.
void pollLive(InputStateRecord& s, bool active, const Stick& stick) {
    auto key = [&](int k) { return s.keys[static_cast<size_t>(k)] != 0; };
    auto inSector = [&](int32_t from, int32_t to) {
        return stick.counts && stick.angle >= from && stick.angle <= to;
    };

    // Directions: simulated, keys and stick, hat.
    const uint32_t h = static_cast<uint32_t>(s.padRaw.POV[0]);
    // The cast turns a centred hat (-1) into 4294967295, which lies outside every range below; the
    // hat counts only after it has been seen centred and when InputSetting134 is nonzero.
    const bool hat = s.hatCentredSeen && SystemState.InputSetting134 != 0;
    // Each stick sector is 1350 wide, so the sectors overlap: an angle of 2250 counts as both up
    // and left. Simulated directions ignore the enable flags.
    s.up = s.simUp || (active && s.enableUp && (inSector(2025, 3375) || key(kKeyUp) || key(kKeyNum8))) ||
           (hat && (h <= 4500 || (h >= 31500 && h <= 36000)));
    s.down = s.simDown ||
             (active && s.enableDown && (inSector(225, 1575) || key(kKeyDown) || key(kKeyNum2))) ||
             (hat && h >= 13500 && h <= 22500);
    s.left = s.simLeft ||
             (active && s.enableLeft && (inSector(1125, 2475) || key(kKeyLeft) || key(kKeyNum4))) ||
             (hat && h >= 22500 && h <= 31500);
    s.right = s.simRight ||
              (active && s.enableRight &&
               (inSector(0, 675) || inSector(2925, 3599) || key(kKeyRight) || key(kKeyNum6))) ||
              (hat && h >= 4500 && h <= 13500);

    // Mouse buttons and position.
    const bool mouseRead = active && s.enableMouse;
    // When the mouse is not read, the last client position is kept, and a simulated coordinate
    // other than -1000 replaces it.
    int x = s.mouseClientX, y = s.mouseClientY;
    if (mouseRead) Inp_GetMousePos(&x, &y);
    if (s.simMouseX != -1000) x = s.simMouseX;
    if (s.simMouseY != -1000) y = s.simMouseY;
    // The bounds are inclusive, so x equal to ScreenWidth still counts as on the screen.
    const bool inside = x >= 0 && x <= ScreenWidth && y >= 0 && y <= ScreenHeight;
    bool* held[3] = {&s.mouseLeft, &s.mouseRight, &s.mouseMiddle};
    bool* pressed[3] = {&s.mouseLeftNew, &s.mouseRightNew, &s.mouseMiddleNew};
    const bool simulated[3] = {s.simMouseLeft, s.simMouseRight, s.simMouseMiddle};
    for (int i = 0; i < 3; ++i) {
        // A press that began on the screen goes on when the mouse leaves it.
        const bool down = mouseRead && ((Inp_GetMouseButtons() >> i) & 1) != 0;
        *held[i] = simulated[i] || (down && (inside || s.mouseHeldLast[static_cast<size_t>(i)]));
        *pressed[i] = *held[i] && !s.mouseHeldLast[static_cast<size_t>(i)];
    }
    // Stored for the next frame, where it decides both the new-press edge and whether a drag may
    // leave the screen.
    s.mouseHeldLast = {s.mouseLeft, s.mouseRight, s.mouseMiddle};

    if (s.simWheelGiven) {
        s.wheel = s.simWheel;
    } else if (mouseRead) {
        // The wheel is read here even when the value is then dropped.
        const int notches = Inp_GetMouseWheel();
        // Turns made while the window was getting the focus back are not the game's.
        s.wheel = InputPollMemory.activeLast && InputPollMemory.activeBeforeLast ? notches : 0;
    } else {
        s.wheel = 0;
    }
    s.mouseClientX = x;
    s.mouseClientY = y;

    // The cursor is managed here only when the CursorShown setting is 0: it is shown while the
    // window is inactive or the pointer is above the client area, and hidden inside it.
    if (SystemState.CursorShown == 0) {
        if (!Win_IsActive())
            Win_ShowCursor(1);
        else if (y < -1 && !Win_IsCursorShown())
            Win_ShowCursor(1);  // over the title bar
        else if (y >= 0 && Win_IsCursorShown())
            Win_ShowCursor(0);
    }

    // std::max keeps the upper bound from falling below 0, as std::clamp requires; for example, x
    // = 1000 with PixelScale 2 gives a game x of 500.
    int32_t gx = std::clamp(x, 0, std::max(0, ScreenWidth));
    int32_t gy = std::clamp(y, 0, std::max(0, ScreenHeight));
    if (PixelScale >= 2) {
        gx /= PixelScale;
        gy /= PixelScale;
    }
    s.mouseX = gx;
    s.mouseY = gy;
    // mouseLast is 0 after a reset, so the first delta equals the position itself.
    s.mouseDX = s.mouseX - s.mouseLastX;
    s.mouseDY = s.mouseY - s.mouseLastY;
    s.mouseLastX = s.mouseX;
    s.mouseLastY = s.mouseY;

    s.ctrl = active && (key(kKeyLeftCtrl) || key(kKeyRightCtrl));
    s.shift = active && (key(kKeyLeftShift) || key(kKeyRightShift));
    s.printKey = active && (key(kKeyPrintScreen) || key(kKeyScrollLock) || key(kKeyPause));
    s.alt = active && (key(kKeyLeftAlt) || key(kKeyRightAlt));
    s.ctrlNew = edge(s.ctrl, InputPollMemory.ctrl);
    s.shiftNew = edge(s.shift, InputPollMemory.shift);
    s.printKeyNew = edge(s.printKey, InputPollMemory.printKey);

    // keys is filled only while the window is active, so every key() test below is already false
    // when it is not.
    s.enter = key(kKeyEnter);
    s.enterNew = edge(s.enter, InputPollMemory.enter);
    // The Windows keys are read from rawKeys, which ignores both the window's activity and
    // acceptKeys.
    s.winKey = s.rawKeys[kKeyLeftWin] != 0 || s.rawKeys[kKeyRightWin] != 0;
    s.winKeyNew = edge(s.winKey, InputPollMemory.winKey);

    const SystemStateRecord& settings = SystemState;
    auto padMask = [&](int32_t mask) { return (s.padBits & mask) != 0; };
    // Simulated buttons bypass the enable flags, while a pad or key press counts only while the
    // button is enabled.
    s.decideRaw =
        s.simDecide || (s.enableDecide && (padMask(settings.DecidePad) || keyOfCode(s, settings.DecideKey) ||
                                           key(kKeyEnter) || key(kKeySpace) || key(kKeyNumEnter)));
    s.cancelRaw = s.simCancel || (s.enableCancel &&
                                  (padMask(settings.CancelPad) || keyOfCode(s, settings.CancelKey) ||
                                   key(kKeyNum0) || key(kKeyInsert) || key(kKeyEsc) || key(kKeyBackspace)));
    s.subRaw = s.simSub || (s.enableSub && (padMask(settings.SubPad) || key(kKeyLeftShift) ||
                                            key(kKeyRightShift) || keyOfCode(s, settings.SubKey)));
    // Bit 0x4000 is also set by readPadButtons from an XInput left trigger of 10 or more.
    s.fourthRaw = active && (s.padBits & 0x4000) != 0;
    s.decideRawNew = edge(s.decideRaw, InputPollMemory.decideRaw);
    s.cancelRawNew = edge(s.cancelRaw, InputPollMemory.cancelRaw);
    s.subRawNew = edge(s.subRaw, InputPollMemory.subRaw);
    s.fourthRawNew = edge(s.fourthRaw, InputPollMemory.fourthRaw);
    s.esc = key(kKeyEsc);
    s.escNew = edge(s.esc, InputPollMemory.esc);

    s.decide = s.decideRaw;
    s.cancel = s.cancelRaw;
    s.sub = s.subRaw;
    s.fourth = s.fourthRaw;
    // Keeps two frames of activity history for the wheel check above.
    InputPollMemory.activeBeforeLast = InputPollMemory.activeLast;
    InputPollMemory.activeLast = active;

    // Inside a playback step, nothing is recorded. Otherwise the eight buttons are packed one bit
    // each, so up together with decide records 1 + 16 = 17.
    if (ReplayStepRunning) return;
    const int state = s.up + 2 * s.down + 4 * s.left + 8 * s.right + 16 * s.decide + 32 * s.cancel +
                      64 * s.sub + 128 * s.fourth;
    GlobalReplayRecord.AddFrame(static_cast<uint8_t>(state));
}

// Note that this path also reads kKeyKanji as cancel, which the live path does not.
void pollPlayback(InputStateRecord& s) {
    // The live buttons steer the playback (fast forward, stop); their edge
    // memories stay as the last live poll left them.
    auto key = [&](int k) { return s.keys[static_cast<size_t>(k)] != 0; };
    auto padMask = [&](int32_t mask) { return (s.padBits & mask) != 0; };
    const SystemStateRecord& settings = SystemState;
    s.decideRaw =
        padMask(settings.DecidePad) || keyOfCode(s, settings.DecideKey) || key(kKeyEnter) || key(kKeySpace);
    s.cancelRaw = padMask(settings.CancelPad) || keyOfCode(s, settings.CancelKey) || key(kKeyNum0) ||
                  key(kKeyInsert) || key(kKeyKanji) || key(kKeyEsc) || key(kKeyBackspace);
    s.subRaw = padMask(settings.SubPad) || key(kKeyLeftShift) || key(kKeyRightShift) ||
               keyOfCode(s, settings.SubKey);
    s.fourthRaw = false;
    s.decideRawNew = s.decideRaw && !InputPollMemory.decideRaw;
    s.cancelRawNew = s.cancelRaw && !InputPollMemory.cancelRaw;
    s.subRawNew = s.subRaw && !InputPollMemory.subRaw;
    s.fourthRawNew = false;

    bool up, down, left, right, decide, cancel, sub, fourth;
    // The flag set around the step sends any PollInput made during it down the live path, which
    // then returns before recording.
    ReplayStepRunning = true;
    ReplayRecord::PlaybackStep(&up, &down, &left, &right, &decide, &cancel, &sub, &fourth);
    ReplayStepRunning = false;
    s.up = up;
    s.down = down;
    s.left = left;
    s.right = right;
    s.decide = decide;
    s.cancel = cancel;
    s.sub = sub;
    s.fourth = fourth;
}

// heldFrames is 1 on the first held frame; with delay 3 and interval 2, a repeat fires on frames
// 3, 5, 7 and so on.
bool repeatFires(int32_t heldFrames, int32_t delay, int32_t interval) {
    return heldFrames == delay || (heldFrames > delay && (heldFrames - delay) % interval == 0);
}

// Newly pressed wins; a released winner passes to a held one.
void resolvePair(bool first, bool firstWas, bool second, bool secondWas, bool& firstWins, bool& secondWins) {
    if (first && !firstWas) {
        firstWins = true;
        secondWins = false;
    } else if (!first) {
        firstWins = false;
        if (second) secondWins = true;
    }
    if (second && !secondWas) {
        firstWins = false;
        secondWins = true;
    } else if (!second) {
        secondWins = false;
        if (first) firstWins = true;
    }
}

// Derives edges, held-frame counts, the winning directions, the numpad direction codes and key
// repeat from the current state and InputPollMemory, then updates the memory for the next frame.
void deriveInput(InputStateRecord& s) {
    InputPollMemoryRecord& m = InputPollMemory;
    s.decideNew = edge(s.decide, m.decide);
    s.cancelNew = edge(s.cancel, m.cancel);
    s.subNew = edge(s.sub, m.sub);
    s.fourthNew = edge(s.fourth, m.fourth);
    s.decideHeldFrames = s.decide ? s.decideHeldFrames + 1 : 0;
    s.cancelHeldFrames = s.cancel ? s.cancelHeldFrames + 1 : 0;

    // The hold counter restarts whenever no direction is held or dir8 changes, so a change of
    // direction starts the repeat delay again.
    m.dirHoldFrames += 1;
    resolvePair(s.up, m.up, s.down, m.down, s.vertUp, s.vertDown);
    resolvePair(s.left, m.left, s.right, m.right, s.horzLeft, s.horzRight);

    if (s.vertUp) {
        // Directions follow the numpad layout: 8 up, 2 down, 4 left, 6 right, and 7, 9, 1 and 3
        // for the diagonals.
        s.dir8 = s.horzLeft ? 7 : (s.horzRight ? 9 : 8);
    } else if (s.vertDown) {
        s.dir8 = s.horzLeft ? 1 : (s.horzRight ? 3 : 2);
    } else if (s.horzLeft) {
        s.dir8 = 4;
    } else if (s.horzRight) {
        s.dir8 = 6;
    } else {
        s.dir8 = 0;
        m.dirHoldFrames = 0;
    }
    if (s.dir8 != m.dir8Last) m.dirHoldFrames = 0;

    struct Direction {
        bool held;
        bool was;
        bool* wins;
        int fallback[3];
    };
    // When the winning direction is released and no direction still wins, the first held entry of
    // its fallback list takes over; for example, releasing up hands over to down, then left, then
    // right.
    Direction dirs[4] = {
        {s.up, m.up, &s.fourUp, {1, 2, 3}},
        {s.down, m.down, &s.fourDown, {0, 2, 3}},
        {s.left, m.left, &s.fourLeft, {3, 0, 1}},
        {s.right, m.right, &s.fourRight, {2, 0, 1}},
    };
    for (Direction& d : dirs) {
        if (d.held && !d.was) {
            for (Direction& other : dirs)
                *other.wins = false;
            *d.wins = true;
        } else if (!d.held) {
            *d.wins = false;
            if (!s.fourUp && !s.fourDown && !s.fourLeft && !s.fourRight) {
                for (int f : d.fallback) {
                    if (dirs[f].held) {
                        *dirs[f].wins = true;
                        break;
                    }
                }
            }
        }
    }
    // If more than one direction wins, up ranks first, then down, then left, then right.
    s.dir4 = s.fourUp ? 8 : (s.fourDown ? 2 : (s.fourLeft ? 4 : (s.fourRight ? 6 : 0)));

    s.dirVert = s.vertUp ? 8 : (s.vertDown ? 2 : 0);
    s.dirHorz = s.horzLeft ? 4 : (s.horzRight ? 6 : 0);

    s.upNew = s.up && !m.up;
    s.downNew = s.down && !m.down;
    s.leftNew = s.left && !m.left;
    s.rightNew = s.right && !m.right;
    s.dir4New = 0;
    // The later lines overwrite the earlier ones, so pressing up and right in the same frame gives
    // 6.
    if (s.upNew) s.dir4New = 8;
    if (s.downNew) s.dir4New = 2;
    if (s.leftNew) s.dir4New = 4;
    if (s.rightNew) s.dir4New = 6;

    s.dir8Changed = s.dir8 != m.dir8Last ? s.dir8 : 0;
    s.dir4Trigger = s.dir4New;
    s.dir8Trigger = s.dir8Changed;

    // A vertical edge is reported only when the newly pressed direction is also the winning one.
    s.dirVertNew = s.dirVert == 2 && s.downNew ? 2 : (s.dirVert == 8 && s.upNew ? 8 : 0);
    s.dirHorzNew = s.dirHorz == 4 && s.leftNew ? 4 : (s.dirHorz == 6 && s.rightNew ? 6 : 0);
    s.dirVertTrigger = s.dirVertNew;
    s.dirHorzTrigger = s.dirHorzNew;

    // Repeat settings are converted to frames: a delay of 24 with 2 ticks per frame gives 12
    // frames. Each max(1) keeps the division and the modulo away from zero.
    const int32_t ticks = std::max(1, TicksPerFrame);
    const int32_t delay = std::max(1, SystemState.KeyRepeatDelay / ticks);
    const int32_t interval = std::max(1, SystemState.KeyRepeatInterval / ticks);
    s.decideRepeat = repeatFires(s.decideHeldFrames, delay, interval) ? 1 : 0;
    s.cancelRepeat = repeatFires(s.cancelHeldFrames, delay, interval) ? 1 : 0;
    // On a repeat frame, the triggers carry the held directions, not just the new presses.
    if (repeatFires(m.dirHoldFrames, delay, interval)) {
        s.dir4Trigger = s.dir4;
        s.dir8Trigger = s.dir8;
        s.dirVertTrigger = s.dirVert;
        s.dirHorzTrigger = s.dirHorz;
    }

    m.dir8Last = s.dir8;
    m.up = s.up;
    m.down = s.down;
    m.left = s.left;
    m.right = s.right;

    struct FunctionKey {
        bool* held;
        bool* pressed;
    };
    const FunctionKey fkeys[11] = {
        {&s.f2, &s.f2New},   {&s.f3, &s.f3New},   {&s.f4, &s.f4New},   {&s.f5, &s.f5New},
        {&s.f6, &s.f6New},   {&s.f7, &s.f7New},   {&s.f8, &s.f8New},   {&s.f9, &s.f9New},
        {&s.f10, &s.f10New}, {&s.f11, &s.f11New}, {&s.f12, &s.f12New},
    };
    // Read before the loop updates the memory, so f10Released is true only on the frame in which
    // F10 goes up.
    const bool f10Before = m.functionKeys[8];
    for (int i = 0; i < 11; ++i) {
        *fkeys[i].held = s.keys[static_cast<size_t>(kFunctionKeyCodes[i])] != 0;
        *fkeys[i].pressed = edge(*fkeys[i].held, m.functionKeys[i]);
    }
    s.f10Released = f10Before && !s.f10;
}

}  // namespace

InputStateRecord::InputStateRecord() {
    resetRecord(*this);
}

// -1000 marks a mouse coordinate or wheel value that was not given; pollLive checks for that value
// before using one.
void InputStateRecord::ClearSimulatedInput() {
    simDecide = simCancel = simSub = false;
    simUp = simDown = simLeft = simRight = false;
    simKeys.fill(0);
    simMouseLeft = simMouseMiddle = simMouseRight = false;
    simWheelGiven = false;
    simMouseX = simMouseY = simWheel = -1000;
}

// Pumps window messages, then reads the hat. If the hat is off centre, hat directions are ignored
// until readPadButtons sees it centred.
void InputStateRecord::StartHatCheck() {
    hatCentredSeen = true;
    Win_ProcessMessage();
    PadRawState raw;
    Inp_GetPadRawState(kInpPad1, &raw);
    if (raw.POV[0] != -1) hatCentredSeen = false;
}

void ResetInputState() {
    resetRecord(InputState);
}

void PollInput() {
    // Once a replay has ended during playback, polling stops and the record keeps its last state.
    if (ReplayPlaying && ReplayEnded) return;
    InputStateRecord& s = InputState;
    s.up = s.down = s.left = s.right = false;
    s.ctrl = s.shift = s.esc = false;
    const bool active = Win_IsActive() != 0;
    // The dead zone is applied only on the first poll after DeadZonePending is set.
    if (DeadZonePending) {
        Inp_SetPadDeadZone(kInpPad1, 0.15);
        DeadZonePending = false;
    }

    const bool padRead = active && s.enablePad;
    bool xinput = false;
    readPadButtons(s, padRead, &xinput);

    // The previous frame's keys must be copied before the array is cleared and refilled.
    s.prevKeys = s.keys;
    RuntimeStateRecord& runtime = Game_RuntimeState;
    // Our window lost the foreground: the time until it is back is paused time.
    if (!active) {
        runtime.BackgroundFlag = 1;
        runtime.BackgroundStart = Sys_GetMilliseconds();
    }
    s.keys.fill(0);
    // rawKeys is read even while the window is inactive, whereas keys is filled only while it is
    // active.
    Inp_GetAllKeys(s.rawKeys.data());
    if (active) Inp_GetAllKeys(s.keys.data());
    if (Win_IsActive()) {
        if (runtime.BackgroundFlag) {
            Inp_GetMouseWheel();  // turns made in the background are dropped
            runtime.PausedMilliseconds += Sys_GetMilliseconds() - runtime.BackgroundStart;
            runtime.BackgroundFlag = 0;
        }
    } else {
        runtime.BackgroundFlag = 0;
    }

    readSticksAndTriggers(s, padRead, xinput);
    readHat(s, padRead);

    // A key counts when it is both pressed and accepted, or when it is simulated; simulated arrow
    // keys then also act as simulated directions.
    for (size_t k = 0; k < 256; ++k)
        s.keys[k] = ((s.keys[k] && s.acceptKeys[k]) || s.simKeys[k]) ? 1 : 0;
    s.simUp = s.simUp || s.simKeys[kKeyUp];
    s.simDown = s.simDown || s.simKeys[kKeyDown];
    s.simLeft = s.simLeft || s.simKeys[kKeyLeft];
    s.simRight = s.simRight || s.simKeys[kKeyRight];
    s.simEnter = s.simKeys[kKeyEnter] != 0;

    const Stick stick = leftStickDirection(s);
    s.dir8 = s.dir4 = 0;
    // Playback takes over the buttons only when no playback step is already running.
    if (ReplayPlaying && !ReplayStepRunning)
        pollPlayback(s);
    else
        pollLive(s, active, stick);
    deriveInput(s);
    // Clearing here means simulated input set between two polls acts for exactly one poll.
    s.ClearSimulatedInput();
}

// Packs the directions, the player's enable flags and the new decide press for player movement.
PlayerInput PlayerInputFromInputState() {
    const InputStateRecord& in = InputState;
    return PlayerInput{in.dir8,
                       in.dir4,
                       in.playerEnableUp,
                       in.playerEnableDown,
                       in.playerEnableLeft,
                       in.playerEnableRight,
                       in.playerEnableDecide,
                       in.decideNew};
}

WindowInputRecord WindowInputFromInputState() {
    const InputStateRecord& in = InputState;
    WindowInputRecord input;
    input.decideNew = in.decideNew;
    input.cancelNew = in.cancelNew;
    input.leftNew = in.leftNew;
    input.rightNew = in.rightNew;
    // vertical is the trigger value, so held-key repeat also scrolls the windows.
    input.vertical = in.dirVertTrigger;
    input.mouseLeftNew = in.mouseLeftNew;
    input.mouseRightNew = in.mouseRightNew;
    input.mouseX = in.mouseX;
    input.mouseY = in.mouseY;
    return input;
}

// Reports the game-pixel position from the last poll, already clamped to the screen and divided by
// PixelScale.
void MousePositionFromInputState(int32_t* x, int32_t* y) {
    *x = InputState.mouseX;
    *y = InputState.mouseY;
}
