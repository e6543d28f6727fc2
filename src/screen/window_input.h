// The input of the frame that the message and choice windows act on, read
// through ScreenShellLinks (screen/screen_shell_links.h).
#pragma once

#include <cstdint>

struct WindowInputRecord {
    bool decideNew = false;  // newly pressed in this frame
    bool cancelNew = false;
    bool leftNew = false;
    bool rightNew = false;
    int32_t vertical = 0;  // 8 up, 2 down, each newly pressed or repeating; 0 none
    bool mouseLeftNew = false;
    bool mouseRightNew = false;
    int32_t mouseX = 0;  // game pixels
    int32_t mouseY = 0;
};
