/*
 * Builds the record of functions through which event commands reach the shell: reading the frame's
 * input, simulating presses and switching inputs, opening the text field, showing messages, ending
 * or restarting the program, and giving game information. The entries are plain functions or
 * lambdas that capture nothing, so the record holds no state of its own. The lambdas write only to
 * the global InputState or the runtime state, where the shell's own code reads them.
 */
#include "shell/command_shell_links.h"

#include "base/error_location.h"
#include "commands/command_shell_links.h"
#include "map/game_map.h"
#include "screen/window_requests.h"
#include "shell/game_state_information.h"
#include "shell/input_state.h"
#include "shell/key_config.h"
#include "shell/program_restart.h"
#include "shell/save_shell_links.h"
#include "shell/scene_object.h"
#include "shell/shown_text_clipboard.h"
#include "shell/shutdown.h"
#include "shell/text_input_field.h"
#include "state/game_runtime_state.h"

namespace {

// Copies the current input record into the script's view field by field; the decide and cancel
// repeat values are numbers, and any nonzero value reads as true.
void readInput(ScriptInput& out) {
    const InputStateRecord& s = InputState;
    out.upHeld = s.up;
    out.downHeld = s.down;
    out.leftHeld = s.left;
    out.rightHeld = s.right;
    out.upNew = s.upNew;
    out.downNew = s.downNew;
    out.leftNew = s.leftNew;
    out.rightNew = s.rightNew;
    out.direction4Held = s.dir4;
    out.direction4Repeat = s.dir4Trigger;
    out.direction8Held = s.dir8;
    out.direction8Repeat = s.dir8Trigger;
    out.verticalHeld = s.dirVert;
    out.verticalRepeat = s.dirVertTrigger;
    out.horizontalHeld = s.dirHorz;
    out.horizontalRepeat = s.dirHorzTrigger;
    out.decideHeld = s.decide;
    out.decideNew = s.decideNew;
    out.decideRepeat = s.decideRepeat != 0;
    out.cancelHeld = s.cancel;
    out.cancelNew = s.cancelNew;
    out.cancelRepeat = s.cancelRepeat != 0;
    out.subHeld = s.sub;
    out.subNew = s.subNew;
    out.mouseLeftHeld = s.mouseLeft;
    out.mouseRightHeld = s.mouseRight;
    out.mouseMiddleHeld = s.mouseMiddle;
    out.mouseLeftNew = s.mouseLeftNew;
    out.mouseRightNew = s.mouseRightNew;
    out.mouseMiddleNew = s.mouseMiddleNew;
    out.mouseX = s.mouseX;
    out.mouseY = s.mouseY;
    out.mouseWheel = s.wheel;
    out.padHatAngle = s.hatRaw;
    out.padHat4 = s.hat4;
    out.padLeftStickX = s.leftStickX;
    out.padLeftStickY = s.leftStickY;
    out.padRightStickX = s.rightStickX;
    out.padRightStickY = s.rightStickY;
    out.padLeftTrigger = s.leftTrigger;
    out.padRightTrigger = s.rightTrigger;
    out.padAxisZ = s.axisZ;
    out.padAxisRx = s.axisRx;
    out.padAxisRy = s.axisRy;
    out.padAxisRz = s.axisRz;
}

// The input record's fields of each script button, in ScriptButton order:
// its simulated press, its switch, and its switch for the player.
struct ButtonFields {
    bool InputStateRecord::*simulated;
    bool InputStateRecord::*enabled;
    bool InputStateRecord::*movesPlayer;
};

// fieldsOf indexes this table by the button's enum value, so the rows must follow ScriptButton's
// order, and a new button needs a row here in its place.
constexpr ButtonFields kButtonFields[] = {
    {&InputStateRecord::simDecide, &InputStateRecord::enableDecide, &InputStateRecord::playerEnableDecide},
    {&InputStateRecord::simCancel, &InputStateRecord::enableCancel, &InputStateRecord::playerEnableCancel},
    {&InputStateRecord::simSub, &InputStateRecord::enableSub, &InputStateRecord::playerEnableSub},
    {&InputStateRecord::simUp, &InputStateRecord::enableUp, &InputStateRecord::playerEnableUp},
    {&InputStateRecord::simDown, &InputStateRecord::enableDown, &InputStateRecord::playerEnableDown},
    {&InputStateRecord::simLeft, &InputStateRecord::enableLeft, &InputStateRecord::playerEnableLeft},
    {&InputStateRecord::simRight, &InputStateRecord::enableRight, &InputStateRecord::playerEnableRight},
};

// There is no range check, so the button's value must be below the table's seven rows.
const ButtonFields& fieldsOf(ScriptButton button) {
    return kButtonFields[static_cast<size_t>(button)];
}

// The message is queued first. Then, if a message window exists, its text is stamped with the map
// event, common event and line of the command now running. Last, the text is handed to the
// shown-message copy.
void showMessage(Game_EventInterpreter& owner, const std::string& text, int32_t delayFrames) {
    RequestMessage(owner, text, delayFrames);
    if (SceneMessageWindow) {
        MessageText& shown = SceneMessageWindow->Text;
        shown.SourceMapEvent = RunningCommandLocation.mapEventId;
        shown.SourceCommonEvent = RunningCommandLocation.commonEventId;
        shown.SourceLine = RunningCommandLocation.line;
    }
    CopyShownMessage(text);
}

}  // namespace

CommandShellLinksRecord ConnectedCommandShellLinks() {
    // simulateKey keeps only the key's low byte, so key 0x141 sets simKeys[0x41].
    return {.readInput = readInput,
            .scanKeyboardKey = ScanKeyboardKey,
            .scanPadButton = ScanPadButton,
            .simulateButton = [](ScriptButton button) { InputState.*fieldsOf(button).simulated = true; },
            .simulateKey = [](int32_t key) { InputState.simKeys[static_cast<size_t>(key & 0xFF)] = 1; },
            .simulateMouseButton =
                [](int32_t bit) {
                    // Bits 0, 1 and 2 are the left, right and middle buttons; any other value sets
                    // nothing.
                    if (bit == 0) InputState.simMouseLeft = true;
                    if (bit == 1) InputState.simMouseRight = true;
                    if (bit == 2) InputState.simMouseMiddle = true;
                },
            .simulateMouseMove =
                [](int32_t x, int32_t y) {
                    InputState.simMouseX = x;
                    InputState.simMouseY = y;
                },
            .simulateWheel =
                [](int32_t notches) {
                    // The given flag lets a simulated wheel of zero notches be told apart from no
                    // simulated wheel.
                    InputState.simWheelGiven = true;
                    InputState.simWheel = notches;
                },
            .setButtonEnabled =
                [](ScriptButton button, bool enabled, bool movesPlayer) {
                    // Both switches are written on every call, so the player switch cannot be
                    // changed without also setting the other.
                    InputState.*fieldsOf(button).enabled = enabled;
                    InputState.*fieldsOf(button).movesPlayer = movesPlayer;
                },
            .setKeyboardKeyEnabled =
                [](int32_t key, bool enabled) {
                    // A negative key switches every key at once; otherwise the key is masked to
                    // its low byte, so key 256 lands on key 0.
                    if (key < 0) {
                        InputState.acceptKeys.fill(enabled ? 1 : 0);
                    } else {
                        InputState.acceptKeys[static_cast<size_t>(key & 0xFF)] = enabled ? 1 : 0;
                    }
                },
            .setMouseEnabled = [](bool enabled) { InputState.enableMouse = enabled; },
            .setPadEnabled = [](bool enabled) { InputState.enablePad = enabled; },
            .openTextInput = OpenTextInputField,
            .showMessage = showMessage,
            .endGame =
                [] {
                    // The scene index is set to -1 before the shutdown runs, and the exit code is
                    // always 0.
                    Game_RuntimeState.SceneIndex = -1;
                    ShutdownAndExit(0);
                },
            .restartProgram = RestartProgram,
            .gameInformation = GameStateInformation,
            .storeKeySettings = SaveLinkStoreKeySettings};
}
