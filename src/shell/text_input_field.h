// The text-input field that the string command opens for an interpreter:
// opening it, the run loop's watch over it until the player finishes or
// cancels, its release with its interpreter, and its box over the frame.
#pragma once

#include <cstdint>
#include <string>

class Game_EventInterpreter;

// Opens a field for the interpreter. The typed text, appended to headText,
// goes to the variable `target`; with startWithTarget the field starts with
// that variable's text.
void OpenTextInputField(Game_EventInterpreter& interpreter, int32_t maxLength, bool cancelAllowed,
                        bool startWithTarget, int32_t target, const std::string& headText);
// The run loop's step for an interpreter with a field: true while the player
// is still typing (the interpreter does nothing more this frame). When the
// field is finished or cancelled it stores the text and closes the field.
bool UpdateTextInputField(Game_EventInterpreter& interpreter);
// An interpreter that goes away hands its field's text to the target and
// closes the field.
void ReleaseTextInputField(Game_EventInterpreter& interpreter);
// Draws the field of the interpreter that runs at the bottom of this one's
// call chain, if it has one, with the colours of the system database and
// the position and style of the system variables.
void DrawTextInputBox(Game_EventInterpreter& interpreter);
