// The compositor's heavy frame, shared by the benchmarks that draw it: a
// 1280 x 720 frame cleared, 300 alpha-blended 64 x 64 images, 50 rotated and
// zoomed 96 x 96 images and a full-screen additive tone box.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "support/image_writer.h"

namespace heavy_frame {

inline KitHandle makeImage(int size, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint32_t a = (x + y) % 7 == 0 ? 0 : (x * 4 + y * 3 + seed) % 256;
            px[static_cast<size_t>(y) * size + x] =
                (a << 24) | ((x * 9 + seed) & 255) << 16 | ((y * 5) & 255) << 8 | 77;
        }
    auto tga = MakeTga(size, size, px, true);
    return Img_LoadFromMemory(tga.data(), tga.size());
}

// The frame's images: eight small and four large.
struct Images {
    std::vector<KitHandle> small, large;
    Images() {
        for (uint32_t i = 0; i < 8; ++i)
            small.push_back(makeImage(64, i * 31));
        for (uint32_t i = 0; i < 4; ++i)
            large.push_back(makeImage(96, i * 17));
    }
};

inline void drawFrame(const Images& images, int frame) {
    const std::vector<KitHandle>& small = images.small;
    const std::vector<KitHandle>& large = images.large;
    Gfx_ClearDrawScreen();
    Gfx_SetBlendMode(1, 200);
    for (int i = 0; i < 300; ++i) {
        int x = (i * 97 + frame * 3) % (1280 - 64), y = (i * 53 + frame) % (720 - 64);
        Gfx_DrawImage(x, y, small[i % small.size()], 1);
    }
    Gfx_SetBlendMode(1, 255);
    for (int i = 0; i < 50; ++i) {
        double x = 60 + (i * 131) % 1160, y = 60 + (i * 71) % 600;
        Gfx_DrawImageRotated(x, y, 1.5, 0.1 * i + frame * 0.01, large[i % large.size()], 1);
    }
    Gfx_SetBlendMode(2, 255);
    Gfx_DrawBox(0, 0, 1280, 720, Gfx_GetColor(20, 10, 0), 1);
    Gfx_SetBlendMode(0, 255);
}

}  // namespace heavy_frame
