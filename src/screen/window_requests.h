// The message and choice windows' side of the message and choice commands:
// what the commands leave in Game_RuntimeState for the windows to open.
#pragma once

#include <cstdint>
#include <string>

#include "interpreter/script_message_links.h"

class Game_EventInterpreter;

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
