#include "shell/window_state.h"

int32_t FullScreenFlag = 0;
int32_t WindowMaximized = 0;
int32_t WindowScaleSetting = -1;
