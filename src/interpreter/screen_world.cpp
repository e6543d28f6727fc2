/*
 * Resets ScreenLinks to ScreenWorld's defaults, whose entries change nothing.
 */
#include "interpreter/screen_world.h"

void DisconnectScreenWorld() {
    ScreenLinks = ScreenWorld{};
}
