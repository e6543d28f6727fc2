// Keyboard, mouse, game pads, touch and text-input fields. Key numbers are
// those that game scripts see: the scan codes of the original platform (Enter
// 28, Up 200, Kanji 148, ...).
#pragma once

#include <cstdint>
#include <string>

#include "platform/handles/handles.h"

// Fills 256 entries, 1 for a held key. 0, or -1 before the start.
int Inp_GetAllKeys(uint8_t keys[256]);
// Mouse position in pixels of the game frame.
int Inp_GetMousePos(int* x, int* y);
int Inp_SetMousePos(int x, int y);
// Bit 0 left, bit 1 right, bit 2 middle.
int Inp_GetMouseButtons();
// Wheel notches since the last call.
int Inp_GetMouseWheel();

// Game pads. `pad` is 1 for the first pad; the keyboard flag 0x1000 (as in
// 0x1001) is ignored. Only the first pad is read; any other number reads as
// a pad that is not there.
constexpr int kInpPad1 = 1;

// Pad kinds as Inp_GetPadKind reports them.
enum PadKind : int {
    kPadKindUnknown = 0,
    kPadKindXbox360 = 1,
    kPadKindXboxOne = 2,
    kPadKindDualShock3 = 3,
    kPadKindDualShock4 = 4,
    kPadKindDualSense = 5,
    kPadKindJoyConLeft = 6,
    kPadKindJoyConRight = 7,
    kPadKindSwitchPro = 8,
    kPadKindSwitchHori = 9,
};

// The pad as a plain joystick sees it (80 bytes). Axes -1000 to 1000 (right
// and down positive) after the dead zone. Hats in hundredths of a degree
// clockwise from up, -1 centred. Buttons are numbered from 1 (Buttons[0] is
// button 1), non-zero while held, in the order the pad's kind uses:
// - Xbox pads: A, B, X, Y, LB, RB, Back, Start, left stick, right stick;
//   X, Y the left stick, Rx, Ry the right stick, Z left minus right trigger;
// - PlayStation pads: Square, Cross, Circle, Triangle, L1, R1, L2, R2,
//   Share, Options, L3, R3, PS, touch pad; X, Y the left stick, Z, Rz the
//   right stick, Rx, Ry the L2 and R2 triggers (-1000 released);
// - Nintendo pads: B, A, Y, X, L, R, ZL, ZR, -, +, left stick, right stick,
//   Home, Capture; X, Y the left stick, Rx, Ry the right stick;
// - other pads: the four face buttons from the bottom one (bottom, right,
//   left, top), LB, RB, LT, RT, Back, Start, left stick, right stick, Guide,
//   Misc, touch pad; X, Y the left stick, Z, Rz the right stick, Rx, Ry the
//   triggers (0 to 1000).
// Triggers count as held buttons from 10/255 of their travel.
struct PadRawState {
    int32_t X = 0, Y = 0, Z = 0;
    int32_t Rx = 0, Ry = 0, Rz = 0;
    int32_t Slider[2] = {};
    int32_t POV[4] = {};
    uint8_t Buttons[32] = {};
};
static_assert(sizeof(PadRawState) == 80);

// The pad as XInput sees it (26 bytes), for Xbox pads only. Buttons: D-pad
// up, down, left, right, Start, Back, left stick, right stick, LB, RB, two
// unused, A, B, X, Y. Triggers 0 to 255; thumbs -32768 to 32767, up positive;
// no dead zone.
struct PadXState {
    uint8_t Buttons[16] = {};
    uint8_t LeftTrigger = 0, RightTrigger = 0;
    int16_t ThumbLX = 0, ThumbLY = 0, ThumbRX = 0, ThumbRY = 0;
};
static_assert(sizeof(PadXState) == 26);

// Number of game pads attached.
int Inp_GetPadCount();
// 1 down, 2 left, 4 right, 8 up (from the D-pad and the left stick past the
// dead zone), button n at bit n + 3 for n = 1 to 24. 0 without the pad.
int Inp_GetPadBits(int pad);
// 0; without the pad -1, the record cleared and its hats -1.
int Inp_GetPadRawState(int pad, PadRawState* state);
// 0 for an Xbox pad; else -1 with the record cleared.
int Inp_GetPadXState(int pad, PadXState* state);
// 1 an Xbox pad, 0 another pad, -1 none.
int Inp_IsPadXInput(int pad);
// A PadKind; -1 without the pad.
int Inp_GetPadKind(int pad);
// Names of the first pad; 0, or -1 (both empty) without one.
int Inp_GetFirstPadNames(std::string* instanceName, std::string* productName);
// Share of each stick axis's travel, 0 to 1, that reads as 0. 0 or -1.
int Inp_SetPadDeadZone(int pad, double zone);

// Touch points held now, in the order they began.
int Inp_GetTouchCount();
// Point `index`: pixels of the game frame and its ID (0 to 2^31 - 1). 0, or -1.
int Inp_GetTouchPoint(int index, int* x, int* y, int* id);

// The mouse is read the same way everywhere here: does nothing.
void Inp_PreferDirectInputMouse();

// Text-input fields. The field that has the focus takes what the player
// types: committed text (SDL text input, with the input method when it is
// enabled; headless, scripted text), Backspace, Delete, the cursor keys,
// Enter, which finishes the field, and Escape, which cancels it when the
// field allows cancelling. Lengths count characters.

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
