// The message and choice windows' side of the message and choice commands:
// what the commands leave in Game_RuntimeState for the windows to open.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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

// A message or choices wait to be shown or are being shown.
bool WindowTextPending();
// The message for the message window, after delayFrames; an empty text shows
// as one blank. It becomes the last message text.
void RequestMessage(Game_EventInterpreter& owner, const std::string& text, int32_t delayFrames);
// The choices for the choice window. A decided request opens no window and
// leaves no owner behind.
void RequestChoices(Game_EventInterpreter& owner, const ChoiceRequest& request);
void SetChoicesWithMessage(bool together);
void RequestChoiceClose();
void RequestMessageClose();
