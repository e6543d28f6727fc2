/*
 * Wires the script world's message and choice hooks to the scene's windows, and gives the screen a
 * reader of the frame's input. ConnectMessageWorld sets each World field and
 * ScreenShellLinks.readWindowInput in place, leaving other fields as they were.
 */
#include "shell/message_world_links.h"

#include "base/error_location.h"
#include "interpreter/script_world.h"
#include "screen/screen_shell_links.h"
#include "screen/window_owner.h"
#include "screen/window_requests.h"
#include "shell/input_state.h"
#include "shell/scene_object.h"
#include "shell/shown_text_clipboard.h"

namespace {

// Copies only what the windows use: new presses of decide, cancel, left and right; the vertical
// trigger, which also fires on key repeat; new clicks; and the mouse position in game pixels.
WindowInputRecord readWindowInput() {
    const InputStateRecord& in = InputState;
    WindowInputRecord input;
    input.decideNew = in.decideNew;
    input.cancelNew = in.cancelNew;
    input.leftNew = in.leftNew;
    input.rightNew = in.rightNew;
    input.vertical = in.dirVertTrigger;
    input.mouseLeftNew = in.mouseLeftNew;
    input.mouseRightNew = in.mouseRightNew;
    input.mouseX = in.mouseX;
    input.mouseY = in.mouseY;
    return input;
}

// After the request, the scene's message window, if any, is tagged with the running command's map
// event, common event and line.
void showMessage(Game_EventInterpreter& owner, const std::string& text, int32_t delayFrames) {
    RequestMessage(owner, text, delayFrames);
    if (!SceneMessageWindow) return;
    MessageText& shown = SceneMessageWindow->Text;
    shown.SourceMapEvent = RunningCommandLocation.mapEventId;
    shown.SourceCommonEvent = RunningCommandLocation.commonEventId;
    shown.SourceLine = RunningCommandLocation.line;
}

}  // namespace

void ConnectMessageWorld() {
    World.windowTextPending = WindowTextPending;
    World.showMessage = showMessage;
    World.copyShownMessage = CopyShownMessage;
    World.showChoices = RequestChoices;
    World.setChoicesWithMessage = SetChoicesWithMessage;
    World.requestChoiceClose = RequestChoiceClose;
    World.requestMessageClose = RequestMessageClose;
    ScreenShellLinks.readWindowInput = readWindowInput;
}
