#include "platform/input/inp.h"

#include <cstring>

#include "platform/backend/backend.h"
#include "platform/system/sys.h"

int Inp_GetAllKeys(uint8_t keys[256]) {
    if (!keys) return -1;
    if (!Sys_IsRunning()) {
        std::memset(keys, 0, 256);
        return -1;
    }
    std::memcpy(keys, platform::Input().keys, 256);
    return 0;
}

int Inp_GetMousePos(int* x, int* y) {
    if (x) *x = platform::Input().mouseX;
    if (y) *y = platform::Input().mouseY;
    return Sys_IsRunning() ? 0 : -1;
}

int Inp_SetMousePos(int x, int y) {
    if (!Sys_IsRunning()) return -1;
    platform::Input().mouseX = x;
    platform::Input().mouseY = y;
    platform::Backend_WarpMouse(x, y);
    return 0;
}

int Inp_GetMouseButtons() {
    return Sys_IsRunning() ? platform::Input().mouseButtons : 0;
}

int Inp_GetMouseWheel() {
    int n = platform::Input().wheel;
    platform::Input().wheel = 0;
    return Sys_IsRunning() ? n : 0;
}
