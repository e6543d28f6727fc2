/*
 * Records the message and choice requests of the event commands in Game_RuntimeState, where the
 * windows pick them up. The pending texts mark what is still to show, the owner pointers say which
 * interpreter waits, and the close flags ask an open window to close.
 */
#include "screen/window_requests.h"

#include "state/game_runtime_state.h"

bool WindowTextPending() {
    const RuntimeStateRecord& rs = Game_RuntimeState;
    return !rs.PendingMessageText.empty() || !rs.PendingChoiceText.empty();
}

void RequestMessage(Game_EventInterpreter& owner, const std::string& text, int32_t delayFrames) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    rs.MessageOwner = &owner;
    rs.MessageWaitKind = 1;
    // A blank replaces an empty text so that the pending text is non-empty and WindowTextPending
    // reports it; the last message text keeps the empty string.
    rs.PendingMessageText = text.empty() ? " " : text;
    rs.LastMessageText = text;
    rs.PendingMessageDelay = delayFrames;
    rs.CloseMessageRequest = 0;
}

void RequestChoices(Game_EventInterpreter& owner, const ChoiceRequest& request) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    // The force-close flag is cleared first and set again only for a decided request.
    rs.ChoiceForceClose = 0;
    rs.ChoiceCount = request.count;
    rs.ChoiceTexts = request.texts;
    rs.ChoiceCancelIndex = request.cancelIndex;
    rs.ChoiceSpecialKeys = request.specialKeys;
    if (request.decided) {
        // Nothing will close a window for this owner: it keeps none, so
        // that a later close cannot write into a script that has gone on.
        rs.ChoiceForceClose = 1;
        rs.CloseMessageRequest = 0;
        rs.PendingChoiceText.clear();
        rs.ChoiceOwner = nullptr;
        rs.ChoiceResultSlot = -1;
        return;
    }
    // Only an undecided request leaves pending lines, a result slot and an owner for the window to
    // release.
    rs.PendingChoiceText = request.lines;
    rs.ChoiceResultSlot = request.resultSlot;
    rs.ChoiceOwner = &owner;
}

void SetChoicesWithMessage(bool together) {
    Game_RuntimeState.MessageWithChoice = together ? 1 : 0;
    Game_RuntimeState.CloseMessageAfterChoice = 0;
}

void RequestChoiceClose() {
    Game_RuntimeState.ChoiceForceClose = 1;
}

void RequestMessageClose() {
    Game_RuntimeState.CloseMessageRequest = 1;
}
