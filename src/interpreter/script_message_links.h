// What the message and choice commands reach in the windows of the scene.
// The shell fills them at the engine's start (shell/start_links.h); until
// then nothing shows a text, and nothing holds a script for one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/link_record.h"

class Game_EventInterpreter;

// What a show-choices command hands to the choice window.
struct ChoiceRequest {
    std::string lines;                  // every choice followed by a line feed
    std::array<std::string, 10> texts;  // the choices by position; the rest empty
    int32_t count = 0;                  // the choices the cursor moves among
    int32_t cancelIndex = -1;           // the cursor that cancel takes; -1 cancel does nothing
    int32_t specialKeys = 0;            // bit 0 left key, bit 1 right key, bit 2 a close request gives 102
    int32_t resultSlot = -1;            // the owner's branch result that receives the answer
    bool decided = false;               // every choice is empty: no window opens
};

// Without windows nothing shows a text, and nothing holds the script for one.
void ShowNoMessage(Game_EventInterpreter& owner, const std::string& text, int32_t delayFrames);
void ShowNoChoices(Game_EventInterpreter& owner, const ChoiceRequest& request);

struct ScriptMessageLinksRecord {
    // A message or choices wait to be shown or are being shown.
    bool (*windowTextPending)() = [] { return false; };
    // Hands a prepared message to the message window for the interpreter
    // that waits on it, shown after delayFrames (an empty text as one blank);
    // it becomes the last message text, and the window notes the running
    // command's place for its reports.
    void (*showMessage)(Game_EventInterpreter& owner, const std::string& text,
                        int32_t delayFrames) = ShowNoMessage;
    // The player's settings may put each shown message on the clipboard.
    void (*copyShownMessage)(const std::string& text) = [](const std::string&) {};
    // Hands choices to the choice window for the interpreter that waits on them.
    void (*showChoices)(Game_EventInterpreter& owner, const ChoiceRequest& request) = ShowNoChoices;
    // The choices go with the message before them: they wait until it is
    // shown, and it closes with them.
    void (*setChoicesWithMessage)(bool together) = [](bool) {};
    // Asks the open window to close at its next update.
    void (*requestChoiceClose)() = [] {};
    void (*requestMessageClose)() = [] {};
};
#define SCRIPT_MESSAGE_LINKS_ENTRIES(X) \
    X(windowTextPending)                \
    X(showMessage)                      \
    X(copyShownMessage)                 \
    X(showChoices)                      \
    X(setChoicesWithMessage)            \
    X(requestChoiceClose)               \
    X(requestMessageClose)
ENGINE_LINK_RECORD(ScriptMessageLinksRecord, SCRIPT_MESSAGE_LINKS_ENTRIES)
extern ScriptMessageLinksRecord ScriptMessageLinks;
