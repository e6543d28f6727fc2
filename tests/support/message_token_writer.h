// Writes message tokens as the escape-code expander does: 0x01, the length
// byte, the kind, then the payload (base-64 digits + 14, most significant
// first; signed values + 5000; a closing 0x01 for the kinds that have one).
#pragma once

#include <cstdint>
#include <string>

// The token of a kind with its value as the author wrote it: kind 7 the
// spacing (-100..100), kind 18 the line spacing, kinds 33 and 36 the colour
// index (-1 black), the signed kinds their signed value.
std::string MessageTokenBytes(int32_t kind, int32_t value = 0);
