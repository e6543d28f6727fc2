/*
 * Builds the input record from the keyboard alone, keeping one byte per key from the previous poll
 * to tell new presses from held keys. A key counts only when acceptKeys allows it, and an inactive
 * window reads as no keys at all. The filtered state of every key is stored as the last step,
 * after all edges have been taken.
 */
#include <cstring>

#include "platform/inp.h"
#include "platform/win.h"
#include "shell/input_state.h"

// Stand-in until the poll itself lands: the keys that the function-key
// handler reads, from the keyboard alone.
namespace {

// Filtered held state of each key at the previous poll, 1 or 0.
uint8_t g_previous[256];

uint8_t held(const uint8_t keys[256], int code) {
    return keys[code] && InputState.acceptKeys[code] ? 1 : 0;
}

}  // namespace

void PollInput() {
    uint8_t keys[256] = {};
    if (Win_IsActive()) Inp_GetAllKeys(keys);
    InputStateRecord& s = InputState;
    // A new press is held now but was not held at the previous poll, so a key kept down yields 1
    // only on its first frame.
    auto edge = [&](int code) { return static_cast<uint8_t>(held(keys, code) && !g_previous[code]); };
    s.shift = held(keys, 42) | held(keys, 54);
    s.decideRaw = held(keys, 44) | held(keys, 28) | held(keys, 57);
    s.cancelRaw = held(keys, 45) | held(keys, 1);
    s.subRaw = held(keys, 46);
    // The edge is taken before decide is overwritten, because decide still holds the previous
    // poll's value.
    s.decideNew = s.decideRaw && !s.decide;
    s.decide = s.decideRaw;
    s.escNew = edge(1);
    s.f2New = edge(60);
    s.f3New = edge(61);
    s.f4New = edge(62);
    s.f5New = edge(63);
    s.f7New = edge(65);
    s.f8 = held(keys, 66);
    s.f8New = edge(66);
    s.f9New = edge(67);
    s.f11 = held(keys, 87);
    s.f11New = edge(87);
    s.f12 = held(keys, 88);
    s.f12New = edge(88);
    s.printKey = held(keys, 183) | held(keys, 70) | held(keys, 197);
    s.winKeyNew = edge(219) | edge(220);
    // Updated only after every edge above has been read, since updating earlier would make each
    // edge read 0.
    for (int i = 0; i < 256; ++i)
        g_previous[i] = held(keys, i);
}

// Accepts every key again and clears the print key, so a key that was blocked becomes readable
// from the next poll.
void ResetInputState() {
    std::memset(InputState.acceptKeys, 1, sizeof InputState.acceptKeys);
    InputState.printKey = 0;
    InputState.hatCentredSeen = 1;
}

void InputStateRecord::StartHatCheck() {
    hatCentredSeen = 1;
}
