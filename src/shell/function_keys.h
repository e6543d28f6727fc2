// The keys that act outside the game's own scripts: window size, full screen,
// frame skip, title information, reset to the title, screenshots and the
// test-play aids.
#pragma once

#include <cstdint>

// Once per frame, and from the waits that must keep F11 and F12 working. Returns -1.
int32_t HandleHotkeys();
