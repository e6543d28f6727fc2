// Text as the platform handles it: character lengths of multi-byte texts
// here, and with this header UTF-8 and UTF-16 (unicode.h), texts in a code page
// (code_page_text.h), letter case as game names know it (ascii_case.h) and
// the order of a folder's names (folder_order.h).
#pragma once

#include "platform/text/ascii_case.h"
#include "platform/text/code_page_text.h"
#include "platform/text/folder_order.h"
#include "platform/text/unicode.h"

// The code page of UTF-8 texts.
constexpr int kCodePageUtf8 = 65001;

// Bytes of the character that starts at `text`, from its first byte alone:
// 1 to 4 in UTF-8, -1 for a byte that starts no character (a continuation
// byte, or 0xF8 and above), 0 at the end of the text. The engine's texts are
// UTF-8: any other code page counts each byte as one character.
int Txt_GetCharBytes(const char* text, int codePage);
