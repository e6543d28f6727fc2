/*
 * Fills ScriptMessageLinks, so that the interpreter's message and choice commands reach the
 * scene's windows. Most links are the window functions themselves; only showing a message goes
 * through a wrapper that also tags the shown text.
 */
#include "shell/message_links.h"

#include "base/error_location.h"
#include "interpreter/script_message_links.h"
#include "screen/window_owner.h"
#include "screen/window_requests.h"
#include "shell/scene_object.h"
#include "shell/shown_text_clipboard.h"

namespace {

// After the request, the scene's message window, if there is one, records the map event, common
// event and line of the running command.
void showMessage(Game_EventInterpreter& owner, const std::string& text, int32_t delayFrames) {
    RequestMessage(owner, text, delayFrames);
    if (!SceneMessageWindow) return;
    MessageText& shown = SceneMessageWindow->Text;
    shown.SourceMapEvent = RunningCommandLocation.mapEventId;
    shown.SourceCommonEvent = RunningCommandLocation.commonEventId;
    shown.SourceLine = RunningCommandLocation.line;
}

}  // namespace

void ConnectScriptMessageLinks() {
    // Assigning a whole aggregate resets any field not named here to its default.
    ScriptMessageLinks = {.windowTextPending = WindowTextPending,
                          .showMessage = showMessage,
                          .copyShownMessage = CopyShownMessage,
                          .showChoices = RequestChoices,
                          .setChoicesWithMessage = SetChoicesWithMessage,
                          .requestChoiceClose = RequestChoiceClose,
                          .requestMessageClose = RequestMessageClose};
}
