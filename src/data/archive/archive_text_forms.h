// Two binary-to-text forms of the archive module. The 3-to-4 form is Base64
// behind a 6-character byte count; the 7-to-8 form packs 7 bits into each
// character of a 128-character alphabet (printable ASCII and half-width
// katakana of code page 932) behind a 5-character count. The engine itself
// uses neither at run time.
#pragma once

#include <cstddef>
#include <cstdint>

// Encoded length of n bytes; with a non-null output the text is written there
// (no terminating zero).
size_t BinaryToText3(const uint8_t* bytes, size_t n, char* output);
// Decoded byte count of a text of textLength characters; with a non-null
// output the bytes are written there when they fit in capacity. -1 for a text
// too short for its count, a character outside the alphabet, or a count
// beyond the capacity.
int64_t TextToBinary3(const char* text, size_t textLength, uint8_t* output, size_t capacity);

size_t BinaryToText7(const uint8_t* bytes, size_t n, char* output);
int64_t TextToBinary7(const char* text, size_t textLength, uint8_t* output, size_t capacity);
