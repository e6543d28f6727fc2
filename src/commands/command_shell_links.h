// What the event commands reach in the shell above them: the input of the
// frame, its simulation and switches, the text-input field, the message
// window, the end and restart of the program, the information
// items about the game, and the input permissions that a save holds. The
// globals table connects it in its row (shell/engine_globals.h).
#pragma once

#include <cstdint>
#include <string>

#include "base/link_record.h"
#include "interpreter/game_event_interpreter.h"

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

struct CommandShellLinksRecord {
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
    // Opens a text-input field for the interpreter: the typed text, after
    // headText, goes to the variable target; with startWithTarget the field
    // starts with that variable's text.
    void (*openTextInput)(Game_EventInterpreter& interpreter, int32_t maxLength, bool cancelAllowed,
                          bool startWithTarget, int32_t target, const std::string& headText) =
        [](Game_EventInterpreter&, int32_t, bool, bool, int32_t, const std::string&) {};
    // Hands a prepared message to the message window for the interpreter
    // that waits on it, shown after delayFrames (an empty text as one blank):
    // it becomes the last message text, the window notes the running
    // command's place for its reports, and the player's settings may put it
    // on the clipboard. Without a window nothing holds the script.
    void (*showMessage)(Game_EventInterpreter& owner, const std::string& text, int32_t delayFrames) =
        [](Game_EventInterpreter& owner, const std::string&, int32_t) { owner.waitMessage = 0; };
    // Ends the program; never returns where the shell is connected.
    void (*endGame)() = [] {};
    // Flushes the pending save writes, lets the platform go and starts the
    // program again with the same arguments; returns only when that failed.
    void (*restartProgram)() = [] {};
    // An information item of variable operation+ about the running game.
    int32_t (*gameInformation)(Game_EventInterpreter& interpreter, int32_t item) = [](Game_EventInterpreter&,
                                                                                      int32_t) { return 0; };
    // Copies the key and button permissions of the input into SystemState.
    void (*storeKeySettings)() = [] {};
};
#define COMMAND_SHELL_LINKS_ENTRIES(X) \
    X(readInput)                       \
    X(scanKeyboardKey)                 \
    X(scanPadButton)                   \
    X(simulateButton)                  \
    X(simulateKey)                     \
    X(simulateMouseButton)             \
    X(simulateMouseMove)               \
    X(simulateWheel)                   \
    X(setButtonEnabled)                \
    X(setKeyboardKeyEnabled)           \
    X(setMouseEnabled)                 \
    X(setPadEnabled)                   \
    X(openTextInput)                   \
    X(showMessage)                     \
    X(endGame)                         \
    X(restartProgram)                  \
    X(gameInformation)                 \
    X(storeKeySettings)
ENGINE_LINK_RECORD(CommandShellLinksRecord, COMMAND_SHELL_LINKS_ENTRIES)
extern CommandShellLinksRecord CommandShellLinks;
