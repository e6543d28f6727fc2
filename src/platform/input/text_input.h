// The keys and text the back ends hand to the text-input field that has the
// focus (the fields are inp.h's), and scripted typing for runs without a
// display.
#pragma once

#include <string>

#include "platform/input/inp.h"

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
