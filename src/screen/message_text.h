// The layout and reveal state of one prepared text. Only the flag that the
// choice window sets exists so far; the message renderer adds the rest.
#pragma once

#include <cstdint>

struct MessageText {
    // 1 applies the per-line horizontal offsets of the choice layout.
    uint8_t choiceLayout = 0;
};
