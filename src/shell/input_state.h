// The input of the current frame: one global record that PollInput fills once
// per frame from the keyboard, the first game pad and the mouse, with what the
// game logic reads of it (logical buttons, directions with key repeat,
// function-key edges), the input that event commands simulate for one poll,
// and the switches that turn input off. Replay recording and playback happen
// in the poll.
//
// Key codes index the 256-entry key tables (the platform's scan codes);
// scripts see them plus 100. A flag holds 0 or 1.
#pragma once

#include <array>
#include <cstdint>

#include "map/game_player.h"
#include "platform/input/inp.h"
#include "screen/window_input.h"

struct InputStateRecord {
    // Mouse and directions.
    std::array<bool, 3> mouseHeldLast{};  // left, right, middle at the end of the previous poll
    bool up = false, down = false, left = false, right = false;  // after replay playback
    bool ctrl = false, shift = false;
    bool ctrlNew = false, shiftNew = false;
    bool alt = false;
    bool upNew = false, downNew = false, leftNew = false, rightNew = false;
    // Of two opposing directions held together, the one pressed later.
    bool vertUp = false, vertDown = false;
    bool horzLeft = false, horzRight = false;
    // The single winner of the four directions.
    bool fourUp = false, fourDown = false, fourLeft = false, fourRight = false;
    bool mouseLeft = false, mouseRight = false, mouseMiddle = false;
    bool mouseLeftNew = false, mouseRightNew = false, mouseMiddleNew = false;
    int32_t mouseX = 0;  // game pixels, 0 to ScreenWidth / PixelScale
    int32_t mouseY = 0;
    int32_t dir8 = 0;  // numeric-keypad direction, 0 none
    int32_t dir4 = 0;  // 8, 2, 4, 6, 0 none
    int32_t dir4New = 0;
    int32_t dir4Trigger = 0;  // dir4New, or dir4 on a key-repeat poll
    int32_t dir8Changed = 0;
    int32_t dir8Trigger = 0;
    int32_t wheel = 0;
    int32_t mouseDX = 0, mouseDY = 0;
    int32_t dirVert = 0, dirVertNew = 0, dirVertTrigger = 0;  // 8, 2 or 0
    int32_t dirHorz = 0, dirHorzNew = 0, dirHorzTrigger = 0;  // 4, 6 or 0

    // Logical buttons: as held on the live devices (also during playback) ...
    bool decideRaw = false, cancelRaw = false, subRaw = false, fourthRaw = false;
    bool decideRawNew = false, cancelRawNew = false, subRawNew = false, fourthRawNew = false;
    // ... and as the game acts on them (the recorded ones during playback).
    bool decide = false, cancel = false, sub = false, fourth = false;
    bool decideNew = false, cancelNew = false, subNew = false, fourthNew = false;

    // Function keys.
    bool f2 = false, f2New = false, f3 = false, f3New = false, f4 = false, f4New = false;
    bool f5 = false, f5New = false, f6 = false, f6New = false, f7 = false, f7New = false;
    bool f9 = false, f9New = false, f8 = false, f8New = false;
    bool f10 = false, f10New = false, f10Released = false;
    bool f11 = false, f11New = false, f12 = false, f12New = false;
    bool printKey = false, printKeyNew = false;  // Print Screen, Scroll Lock or Pause

    // Mouse memory.
    int32_t mouseLastX = 0;  // the previous poll's mouseX, mouseY
    int32_t mouseLastY = 0;
    int32_t mouseClientX = 0;  // the platform's position before clamping and scaling
    int32_t mouseClientY = 0;

    // Key tables.
    std::array<uint8_t, 256> keys{};     // the keys that count in this poll
    std::array<uint8_t, 256> rawKeys{};  // the platform's table as read
    std::array<uint8_t, 256> prevKeys{};

    int32_t decideRepeat = 0, cancelRepeat = 0;
    int32_t decideHeldFrames = 0, cancelHeldFrames = 0;
    bool enter = false, enterNew = false;
    int32_t padBits = 0;  // the first pad's bits; 0x4000 and 0x8000 also for an Xbox pad's triggers

    // Simulated input for the next poll, cleared at its end.
    bool simDecide = false, simCancel = false, simSub = false;
    bool simUp = false, simDown = false, simLeft = false, simRight = false;
    std::array<uint8_t, 256> simKeys{};
    bool simMouseLeft = false, simMouseMiddle = false, simMouseRight = false;
    bool simWheelGiven = false;
    int32_t simMouseX = -1000;  // screen pixels before scaling; -1000 none
    int32_t simMouseY = -1000;
    int32_t simWheel = -1000;

    // Input switches, kept until the next reset.
    std::array<uint8_t, 256> acceptKeys{};
    bool enableDecide = true, enableCancel = true, enableSub = true;
    bool enableUp = true, enableDown = true, enableLeft = true, enableRight = true;
    // The same for the player's movement and action key; the poll does not read them.
    bool playerEnableDecide = true, playerEnableCancel = true, playerEnableSub = true;
    bool playerEnableUp = true, playerEnableDown = true, playerEnableLeft = true, playerEnableRight = true;
    bool enableMouse = true, enablePad = true;

    bool esc = false, escNew = false;
    bool hatCentredSeen = true;  // a hat held at the start gives no direction until seen centred
    bool winKey = false, winKeyNew = false;
    PadRawState padRaw;
    PadXState padX;
    bool simEnter = false;  // the simulated Enter of this poll, kept after the clear
    int32_t hatRaw = -1;
    int32_t hatStraight = -1;  // the last hat value that was a straight direction
    int32_t hat4 = -1;
    int32_t leftStickX = 0, leftStickY = 0;  // -1000 to 1000, up negative
    int32_t rightStickX = 0, rightStickY = 0;
    int32_t leftTrigger = 0, rightTrigger = 0;  // 0 to 1000, -1 none
    int32_t axisZ = 0, axisX = 0, axisY = 0, axisRx = 0, axisRy = 0, axisRz = 0;

    InputStateRecord();
    // Ends the simulated input of this poll.
    void ClearSimulatedInput();
    // Called when the frame loop starts: a hat that is not centred now gives
    // no direction until it has been read centred once.
    void StartHatCheck();
};

extern InputStateRecord InputState;

// The first poll sets the pad dead zone and clears this.
extern bool DeadZonePending;

// What the poll remembers of the previous poll; it outlives the resets to the
// title, so that a key held across a reset does not count as newly pressed
// after it.
struct InputPollMemoryRecord {
    bool ctrl = false, shift = false, printKey = false, enter = false, winKey = false, esc = false;
    bool decideRaw = false, cancelRaw = false, subRaw = false, fourthRaw = false;
    bool decide = false, cancel = false, sub = false, fourth = false;
    bool up = false, down = false, left = false, right = false;
    bool functionKeys[11] = {};
    bool activeLast = false, activeBeforeLast = false;
    int32_t dir8Last = 0;
    int32_t dirHoldFrames = 0;
};
extern InputPollMemoryRecord InputPollMemory;
// Set while a replay step runs: a report raised by the step waits for the
// player with polls of its own, which must see the live devices and must not
// write into the record being played.
extern bool ReplayStepRunning;

// Back to the state of a fresh start, at every reset to the title: the
// counters, winners, key tables and simulated input cleared, every input
// switch on. The poll's own memory of the previous poll stays.
void ResetInputState();
// The frame's input as the player character reads it.
PlayerInput PlayerInputFromInputState();
// What the message and choice windows act on, and where the mouse is in game
// pixels, as the screen reads them (ScreenShellLinks).
WindowInputRecord WindowInputFromInputState();
void MousePositionFromInputState(int32_t* x, int32_t* y);

// One poll: fills InputState, records the frame into the replay record or,
// while a replay plays, takes the directions and buttons from it. Does
// nothing once a replay has ended, until the frame loop clears the flags.
void PollInput();
