// Text-input fields. The field that has the focus takes what the player
// types: committed text (SDL text input, with the input method when it is
// enabled; headless, scripted text), Backspace, Delete, the cursor keys,
// Enter, which finishes the field, and Escape, which cancels it when the
// field allows cancelling. Lengths count characters.
#pragma once

#include <cstdint>
#include <string>

#include "platform/handles/handles.h"

// A field of at most maxLength characters; -1 when the platform is not running.
KitHandle Inp_MakeTextInput(int maxLength, bool cancelAllowed);
// Gives the field the focus; 0, or -1 for a handle that is no field.
int Inp_ActivateTextInput(KitHandle field);
// Replaces the text (cut to the field's length) and puts the cursor after it.
int Inp_SetTextInputText(KitHandle field, const char* utf8);
// 0 typing, 1 finished, 2 cancelled; -1 for a handle that is no field.
int Inp_CheckTextInput(KitHandle field);
std::string Inp_GetTextInputText(KitHandle field);
// Deletes the field; the focus goes with it.
int Inp_DeleteTextInput(KitHandle field);
// The system's text input brings its input method whenever a field has
// the focus; there is nothing more to switch on.
void Inp_EnableIme(bool on);

// The colours a field is drawn with (from Gfx_GetColor).
struct TextInputColors {
    uint32_t text = 0xFFFFFFFF;
    uint32_t cursor = 0xFFFFFFFF;
    uint32_t composingBackground = 0xFF000000;
    uint32_t composingCursor = 0xFFFFFFFF;
    uint32_t composingUnderline = 0xFFFFFFFF;
    uint32_t selectedCandidate = 0xFFFFFFFF;
    uint32_t modeText = 0xFFFFFFFF;
    uint32_t candidateBackground = 0xFF000000;
};
void Inp_SetTextInputColors(const TextInputColors& colors);
// Draws the field's text with the default font at (x, y) on the draw target:
// the text, the input method's text being converted on its background with
// its underline, and the cursor.
int Inp_DrawTextInput(int x, int y, KitHandle field);

enum class TextInputKey { Backspace, Delete, Left, Right, Home, End, Enter, Escape };

namespace platform {

// What the back ends hand to the focused field.
void TextInput_Type(const std::string& utf8);
void TextInput_Compose(const std::string& utf8);  // empty when nothing is being converted
void TextInput_Key(TextInputKey key);
bool TextInput_HasFocus();

// Scripted typing for runs without a display.
void Headless_TypeText(const std::string& utf8);
void Headless_TextInputKey(TextInputKey key);

}  // namespace platform
