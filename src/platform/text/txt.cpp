/*
 * Reads a character's length from its lead byte alone, without checking continuation bytes: 0xC3
 * followed by 'A' still gives 2.
 */
#include "platform/text/txt.h"

int Txt_GetCharBytes(const char* text, int codePage) {
    if (!text || *text == 0) return 0;
    if (codePage != kCodePageUtf8) return 1;
    const unsigned char b = static_cast<unsigned char>(*text);
    if (b < 0x80) return 1;
    if (b < 0xC0) return -1;
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    if (b < 0xF8) return 4;
    return -1;
}
