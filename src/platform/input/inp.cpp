/*
 * Thin wrappers over the input record the back end keeps, each checking Backend_Running and
 * answering -1 or 0 when it is false, except that the mouse position is still copied out and the
 * wheel count still cleared.
 */
#include "platform/input/inp.h"

#include <cstring>

#include "platform/backend/backend.h"

int Inp_GetAllKeys(uint8_t keys[256]) {
    if (!keys) return -1;
    if (!platform::Backend_Running()) {
        std::memset(keys, 0, 256);
        return -1;
    }
    std::memcpy(keys, platform::Input().keys, 256);
    return 0;
}

int Inp_GetMousePos(int* x, int* y) {
    if (x) *x = platform::Input().mouseX;
    if (y) *y = platform::Input().mouseY;
    return platform::Backend_Running() ? 0 : -1;
}

// The stored position is set as well as the real pointer, so Inp_GetMousePos returns the new
// values at once.
int Inp_SetMousePos(int x, int y) {
    if (!platform::Backend_Running()) return -1;
    platform::Input().mouseX = x;
    platform::Input().mouseY = y;
    platform::Backend_WarpMouse(x, y);
    return 0;
}

int Inp_GetMouseButtons() {
    return platform::Backend_Running() ? platform::Input().mouseButtons : 0;
}

int Inp_GetMouseWheel() {
    // The count is cleared even while the back end is stopped, so notches gathered then are
    // dropped.
    int n = platform::Input().wheel;
    platform::Input().wheel = 0;
    return platform::Backend_Running() ? n : 0;
}
