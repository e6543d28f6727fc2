// Loading one image from memory in each format the loader reads: a 512 x 512
// picture of varied pixels with alpha as PNG, BMP (24-bit), TGA (plain and
// run-length), TIFF, and the 1280 x 720 screen as the JPEG it saves. Wall
// and processor time per load: the decoders run on the calling thread.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "support/headless_platform.h"
#include "support/image_writer.h"
#include "support/temp_folder.h"

namespace {

constexpr int kSide = 512;

std::vector<uint32_t> picture() {
    std::vector<uint32_t> px(static_cast<size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t a = (x / 16 + y / 16) % 5 == 0 ? 255 : (x * 3 + y) % 256;
            px[static_cast<size_t>(y) * kSide + x] =
                (a << 24) | ((x * 9) & 255) << 16 | ((y * 5) & 255) << 8 | ((x ^ y) & 255);
        }
    return px;
}

std::vector<uint8_t> fileOf(int format, const TempFolder& folder) {
    const std::vector<uint32_t> px = picture();
    switch (format) {
        case 0: {
            std::vector<uint16_t> samples;
            samples.reserve(px.size() * 4);
            for (uint32_t p : px)
                samples.insert(samples.end(),
                               {static_cast<uint16_t>((p >> 16) & 255), static_cast<uint16_t>((p >> 8) & 255),
                                static_cast<uint16_t>(p & 255), static_cast<uint16_t>(p >> 24)});
            return MakePng(kSide, kSide, 4, 8, samples, false);
        }
        case 1:
            return MakeBmp(kSide, kSide, px);
        case 2:
            return MakeTga(kSide, kSide, px, true);
        case 3:
            return MakeTga(kSide, kSide, px, true, true);
        case 4:
            return MakeTiff(kSide, kSide, px);
        default: {
            const std::string path = folder / "screen.jpg";
            if (Img_SaveScreenJpeg(path.c_str()) != 0) return {};
            std::ifstream in(path, std::ios::binary);
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        }
    }
}

// Argument: 0 PNG, 1 BMP, 2 TGA, 3 run-length TGA, 4 TIFF, 5 JPEG.
void BM_LoadImageFromMemory(benchmark::State& state) {
    static const char* const kNames[] = {"png", "bmp", "tga", "tga-rle", "tiff", "jpeg"};
    Win_SetScreenMode(1280, 720, 32, 60);
    HeadlessPlatform platform;
    TempFolder folder;
    const std::vector<uint8_t> file = fileOf(static_cast<int>(state.range(0)), folder);
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state) {
        const KitHandle image = Img_LoadFromMemory(file.data(), file.size());
        if (image <= 0) {
            state.SkipWithError("the image did not load");
            break;
        }
        Sys_DeleteHandle(image);
    }
}
BENCHMARK(BM_LoadImageFromMemory)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
