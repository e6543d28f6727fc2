// Brings every picture image back after the graphics device lost its images
// (mode 0) or after a change of screen mode (mode 1): the cached files, the
// captures, the movies' play state and the filtered copies.
#pragma once

#include <cstdint>

void RestorePictureGraphics(int32_t mode);
