// Character lengths of multi-byte texts.
#pragma once

// The code page of UTF-8 texts.
constexpr int kCodePageUtf8 = 65001;

// Bytes of the character that starts at `text`, from its first byte alone:
// 1 to 4 in UTF-8, -1 for a byte that starts no character (a continuation
// byte, or 0xF8 and above), 0 at the end of the text. The engine's texts are
// UTF-8: any other code page counts each byte as one character.
int Txt_GetCharBytes(const char* text, int codePage);
