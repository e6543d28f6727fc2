// Keyboard and mouse. Key numbers are those that game scripts see: the scan
// codes of the original platform (Enter 28, Up 200, Kanji 148, ...).
#pragma once

#include <cstdint>

// Fills 256 entries, 1 for a held key. 0, or -1 before the start.
int Inp_GetAllKeys(uint8_t keys[256]);
// Mouse position in pixels of the game frame.
int Inp_GetMousePos(int* x, int* y);
int Inp_SetMousePos(int x, int y);
// Bit 0 left, bit 1 right, bit 2 middle.
int Inp_GetMouseButtons();
// Wheel notches since the last call.
int Inp_GetMouseWheel();
