/*
 * Reads and writes the three configured keys in a SystemStateRecord, turning script codes into
 * stored values and back, names them for display, and scans the key and pad tables for the
 * key-input command. Keyboard codes are stored as given; pad codes are stored as button masks,
 * which buttonOfMask turns back into numbers. settingsOf picks one device's three fields, so every
 * function indexes slots 0 to 2 the same way. The scans read only InputState, so they see what the
 * last PollInput filled.
 */
#include "shell/key_config.h"

#include <array>
#include <cstdio>
#include <type_traits>
#include <utility>

#include "base/error_report.h"
#include "shell/engine_globals.h"
#include "shell/input_state.h"
#include "state/system_state.h"
#include "texts/localized_text.h"

namespace {

// Pointers to the decide, cancel and sub fields of the chosen device, in slot order; a const
// record gives const pointers, so the getters can share it with the setter.
template <typename State>
auto settingsOf(State& s, bool keyboard) {
    using Field = std::conditional_t<std::is_const_v<State>, const int32_t*, int32_t*>;
    return keyboard ? std::array<Field, 3>{&s.DecideKey, &s.CancelKey, &s.SubKey}
                    : std::array<Field, 3>{&s.DecidePad, &s.CancelPad, &s.SubPad};
}

// Button number 1 to 20 of a one-bit mask, or 0.
int32_t buttonOfMask(int32_t mask) {
    // Only an exact single bit matches: 0x10 gives 1, 0x40 gives 3, 0x800000 gives 20; a mask with
    // two bits set, or one below 0x10, gives 0.
    for (int32_t n = 1; n <= 20; ++n)
        if (mask == (0x10 << (n - 1))) return n;
    return 0;
}

}  // namespace

void SetKeyConfig(int32_t code, int32_t slot, bool keyboard, SystemStateRecord* state) {
    SystemStateRecord& s = state ? *state : SystemState;
    int32_t value;
    if (keyboard) {
        if (code < 100 || code > 355) {
            if (TestPlay)
                ReportError(true,
                            LocalizedText("ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました"),
                            "", "");
            return;
        }
        value = code;
    } else {
        if (code < 301 || code > 320) {
            if (TestPlay)
                ReportError(true, LocalizedText("ERROR:キー設定(パッド)で範囲外(301～320外)の値を与えました"),
                            "", "");
            return;
        }
        // Pad code to mask: 303 gives 0x10 << 2 = 0x40, button 3.
        value = 0x10 << (code - 301);
    }
    // A bad slot is checked only after the code, and it returns without a report.
    if (slot < 0 || slot > 2) return;
    auto v = settingsOf(s, keyboard);
    // The slot that had the key takes the chosen slot's old one: the two swap.
    if (*v[0] == value && slot != 0) *v[0] = slot == 1 ? *v[1] : *v[2];
    // Example: decide 130 and cancel 145; setting 145 into slot 0 makes this line give cancel
    // decide's 130, then decide becomes 145.
    if (*v[1] == value && slot != 1) *v[1] = slot == 0 ? *v[0] : *v[2];
    if (*v[2] == value && slot != 2) *v[2] = slot == 0 ? *v[0] : *v[1];
    *v[slot] = value;
}

int32_t GetKeyConfig(int32_t slot, bool keyboard, const SystemStateRecord* state) {
    if (slot < 0 || slot > 2) return 0;
    const SystemStateRecord& s = state ? *state : SystemState;
    // A keyboard value is returned exactly as stored, with no range check.
    const int32_t stored = *settingsOf(s, keyboard)[slot];
    if (keyboard) return stored;
    const int32_t button = buttonOfMask(stored);
    // Mask 0x40 is button 3, returned as 303.
    return button ? 300 + button : 0;
}

std::string KeyConfigName(int32_t slot, bool keyboard) {
    if (slot < 0 || slot > 2) return {};
    // Always the live record, unlike the getter and setter, which take one.
    const int32_t stored = *settingsOf(std::as_const(SystemState), keyboard)[slot];
    // Damaged save data may hold any value: only real key codes have names.
    if (keyboard) return stored >= 100 && stored <= 355 ? KeyName(stored - 100) : "???";
    const int32_t button = buttonOfMask(stored);
    if (!button) return {};
    char key[32];
    // The label is formatted with its number first, and that whole text goes through
    // LocalizedText.
    std::snprintf(key, sizeof key, "ボタン%d", button);
    return LocalizedText(key);
}

int32_t ScanKeyboardKey(bool clear, bool onlyNew, int32_t& lastKey, int32_t code) {
    // A copy of this poll's table. Since clear resets lastKey first, the k != lastKey test below
    // never rejects a key when clear is set.
    const std::array<uint8_t, 256> keys = InputState.keys;
    if (clear) lastKey = 0;
    // A single key ignores lastKey and the previous poll: it counts whenever it is held now.
    if (code >= 100 && code <= 355) return keys[static_cast<size_t>(code - 100)] ? code : 0;
    for (int32_t k = 2; k <= 146; ++k) {
        // Keys with fixed roles in the game (confirm, sub, typing) are never offered.
        if (k == 14 || k == 28 || k == 42 || k == 54 || k == 57 || k == 58 || k == 112) continue;
        if (!keys[static_cast<size_t>(k)]) continue;
        // With neither flag, the first held key in scan order is taken, whatever the previous poll
        // held.
        if (!clear && !onlyNew) return k + 100;
        // A key already held in the previous poll is passed over and the search goes on to higher
        // codes; e.g. A (scan 30) pressed this poll, with clear, returns 130 and sets lastKey to
        // 30.
        if (k != lastKey && !InputState.prevKeys[static_cast<size_t>(k)]) {
            lastKey = clear ? k : 0;
            return k + 100;
        }
    }
    // Finding nothing also forgets lastKey.
    lastKey = 0;
    return 0;
}

int32_t ScanPadButton(bool clear, bool onlyNew, int32_t& lastButton, int32_t code) {
    const int32_t bits = InputState.padBits;
    // Button n is bit 0x10 << (n - 1), as SetKeyConfig stores it.
    auto held = [&](int32_t button) { return (bits & (0x10 << (button - 1))) != 0; };
    auto found = [&](int32_t padCode) {
        // The remembered button gives 0 and stays remembered, so it keeps blocking until a scan
        // finds no held button or drops the memory.
        if (padCode == lastButton) return 0;
        lastButton = clear ? padCode : 0;
        return padCode;
    };
    // Without either flag the memory is dropped first, so any held button is returned; onlyNew
    // alone only keeps the memory, since this scan compares with no previous poll.
    if (!clear && !onlyNew) lastButton = 0;
    if (code >= 300 && code <= 320) {
        if (code >= 301 && code <= 315 && held(code - 300)) return found(code);
        // Button not held, or a code outside 301 to 315: the memory is dropped.
        lastButton = 0;
        return 0;
    }
    for (int32_t button = 1; button <= 15; ++button)
        if (held(button)) return found(300 + button);
    lastButton = 0;
    return 0;
}

std::string KeyName(int32_t scanCode) {
    struct Name {
        int32_t code;
        const char* text;
        bool localized;
    };
    static const Name kNames[] = {
        {1, "ESC", false},     {2, "1", false},        {3, "2", false},           {4, "3", false},
        {5, "4", false},       {6, "5", false},        {7, "6", false},           {8, "7", false},
        {9, "8", false},       {10, "9", false},       {11, "0", false},          {12, "-", false},
        {14, "BS", false},     {15, "TAB", false},     {16, "Q", false},          {17, "W", false},
        {18, "E", false},      {19, "R", false},       {20, "T", false},          {21, "Y", false},
        {22, "U", false},      {23, "I", false},       {24, "O", false},          {25, "P", false},
        {26, "[", false},      {27, "]", false},       {28, "Enter", false},      {29, "左Ctrl", true},
        {30, "A", false},      {31, "S", false},       {32, "D", false},          {33, "F", false},
        {34, "G", false},      {35, "H", false},       {36, "J", false},          {37, "K", false},
        {38, "L", false},      {39, ";", true},        {42, "左Shift", true},     {43, "\\", false},
        {44, "Z", false},      {45, "X", false},       {46, "C", false},          {47, "V", false},
        {48, "B", false},      {49, "N", false},       {50, "M", false},          {51, ",", true},
        {52, ".", false},      {53, "/", false},       {54, "右Shift", true},     {55, "Num *", false},
        {56, "左Alt", true},   {57, "SPACE", false},   {58, "Caps", false},       {59, "F1", false},
        {60, "F2", false},     {61, "F3", false},      {62, "F4", false},         {63, "F5", false},
        {64, "F6", false},     {65, "F7", false},      {66, "F8", false},         {67, "F9", false},
        {68, "F10", false},    {69, "NumLock", false}, {70, "Scroll", false},     {71, "Num 7", false},
        {72, "Num 8", false},  {73, "Num 9", false},   {74, "Num -", false},      {75, "Num 4", false},
        {76, "Num 5", false},  {77, "Num 6", false},   {78, "Num +", false},      {79, "Num 1", false},
        {80, "Num 2", false},  {81, "Num 3", false},   {82, "Num 0", false},      {83, "Num .", false},
        {87, "F11", false},    {88, "F12", false},     {125, "\\", false},        {144, "^", false},
        {145, "@", false},     {146, ":", true},       {156, "Num Enter", false}, {157, "右Ctrl", true},
        {181, "Num /", false}, {184, "右Alt", true},   {197, "Pause", false},     {199, "HOME", false},
        {200, "↑", true},      {201, "PageUp", false}, {203, "←", true},          {205, "→", true},
        {207, "END", false},   {208, "↓", true},       {209, "PageDown", false},  {211, "DEL", false},
    };
    for (const Name& n : kNames)
        if (n.code == scanCode) return n.localized ? LocalizedText(n.text) : n.text;
    return "???";
}
