// What the key-input and string commands reach in the shell's input: the
// input of the frame, its simulation and switches, and the text-input
// field. The shell fills them at the engine's start (shell/start_links.h);
// until then nothing is pressed and no field opens.
#pragma once

#include <cstdint>
#include <string>

#include "base/link_record.h"

class Game_EventInterpreter;

// The input of the frame as the key-input command reads it. Held means down
// now; New pressed in this frame and not in the previous one; Repeat newly
// pressed or held long enough that the key repeat fires in this frame.
// Directions as on a numeric keypad, 0 none.
struct ScriptInput {
    bool upHeld = false, downHeld = false, leftHeld = false, rightHeld = false;
    bool upNew = false, downNew = false, leftNew = false, rightNew = false;
    int32_t direction4Held = 0, direction4Repeat = 0;
    int32_t direction8Held = 0, direction8Repeat = 0;
    int32_t verticalHeld = 0, verticalRepeat = 0;      // 8, 2 or 0
    int32_t horizontalHeld = 0, horizontalRepeat = 0;  // 4, 6 or 0
    bool decideHeld = false, decideNew = false, decideRepeat = false;
    bool cancelHeld = false, cancelNew = false, cancelRepeat = false;
    bool subHeld = false, subNew = false;
    bool mouseLeftHeld = false, mouseRightHeld = false, mouseMiddleHeld = false;
    bool mouseLeftNew = false, mouseRightNew = false, mouseMiddleNew = false;
    int32_t mouseX = 0, mouseY = 0;  // game pixels
    int32_t mouseWheel = 0;          // notches of the frame
    int32_t padHatAngle = -1;        // hundredths of a degree clockwise from up; -1 released
    int32_t padHat4 = -1;            // the same held to the four main directions
    int32_t padLeftStickX = 0, padLeftStickY = 0, padRightStickX = 0, padRightStickY = 0;
    int32_t padLeftTrigger = 0, padRightTrigger = 0;
    int32_t padAxisZ = 0, padAxisRx = 0, padAxisRy = 0, padAxisRz = 0;
};

// The simulated buttons and the button switches of the input, in this order.
enum class ScriptButton : int32_t { Decide, Cancel, Sub, Up, Down, Left, Right };

struct ScriptInputLinksRecord {
    void (*readInput)(ScriptInput& input) = [](ScriptInput& input) { input = ScriptInput(); };
    // The first keyboard key (code 100 to 355) or pad button (301 to 315)
    // that counts, as the input's scanners give them; 0 none.
    int32_t (*scanKeyboardKey)(bool clear, bool newOnly, int32_t& lastKey,
                               int32_t code) = [](bool, bool, int32_t& lastKey, int32_t) {
        lastKey = 0;
        return 0;
    };
    int32_t (*scanPadButton)(bool clear, bool newOnly, int32_t& lastButton,
                             int32_t code) = [](bool, bool, int32_t& lastButton, int32_t) {
        lastButton = 0;
        return 0;
    };
    // Input for the next poll only.
    void (*simulateButton)(ScriptButton button) = [](ScriptButton) {};
    void (*simulateKey)(int32_t key) = [](int32_t) {};          // the key table's index, 0 to 255
    void (*simulateMouseButton)(int32_t bit) = [](int32_t) {};  // bit 0 left, 1 right, 2 middle
    void (*simulateMouseMove)(int32_t x, int32_t y) = [](int32_t, int32_t) {};
    void (*simulateWheel)(int32_t notches) = [](int32_t) {};
    // Switches kept until changed. A key index of -1 means every key.
    void (*setButtonEnabled)(ScriptButton button, bool enabled, bool movesPlayer) = [](ScriptButton, bool,
                                                                                       bool) {};
    void (*setKeyboardKeyEnabled)(int32_t key, bool enabled) = [](int32_t, bool) {};
    void (*setMouseEnabled)(bool enabled) = [](bool) {};
    void (*setPadEnabled)(bool enabled) = [](bool) {};
};
#define SCRIPT_INPUT_LINKS_ENTRIES(X) \
    X(readInput)                      \
    X(scanKeyboardKey)                \
    X(scanPadButton)                  \
    X(simulateButton)                 \
    X(simulateKey)                    \
    X(simulateMouseButton)            \
    X(simulateMouseMove)              \
    X(simulateWheel)                  \
    X(setButtonEnabled)               \
    X(setKeyboardKeyEnabled)          \
    X(setMouseEnabled)                \
    X(setPadEnabled)
ENGINE_LINK_RECORD(ScriptInputLinksRecord, SCRIPT_INPUT_LINKS_ENTRIES)
extern ScriptInputLinksRecord ScriptInputLinks;

struct ScriptTextInputLinksRecord {
    // Some interpreter's text-input field is open.
    bool (*textInputOpen)() = [] { return false; };
    // Opens a text-input field for the interpreter: the typed text, after
    // headText, goes to the variable target; with startWithTarget the field
    // starts with that variable's text.
    void (*openTextInput)(Game_EventInterpreter& interpreter, int32_t maxLength, bool cancelAllowed,
                          bool startWithTarget, int32_t target, const std::string& headText) =
        [](Game_EventInterpreter&, int32_t, bool, bool, int32_t, const std::string&) {};
    // The open text field of the interpreter: true while it keeps typing;
    // otherwise it is closed and its text handed to its target.
    bool (*textInputHolds)(Game_EventInterpreter& interpreter) = [](Game_EventInterpreter&) { return false; };
};
#define SCRIPT_TEXT_INPUT_LINKS_ENTRIES(X) \
    X(textInputOpen)                       \
    X(openTextInput)                       \
    X(textInputHolds)
ENGINE_LINK_RECORD(ScriptTextInputLinksRecord, SCRIPT_TEXT_INPUT_LINKS_ENTRIES)
extern ScriptTextInputLinksRecord ScriptTextInputLinks;
