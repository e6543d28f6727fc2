// Shared by the images sources and the platform's start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/graphics_internal.h"

namespace platform::gfx {

// Decodes PNG, JPEG, BMP, TGA or TIFF bytes into premultiplied pixels.
// False for damaged, truncated or unknown data, or an image too large.
bool DecodeImage(const uint8_t* data, size_t size, PixelBuffer* out);

}  // namespace platform::gfx

namespace platform {

// Hands the drawing what it asks of images/ (ImageOps); called by Sys_Init.
void Images_Start();

}  // namespace platform
