// AreaRows against a plain reading of what a pixel drawn by area is: every
// pixel worked out on its own from the four taps around where it starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/sampling.h"
#include "support/test_seed.h"

namespace {

using platform::gfx::AreaRows;
using platform::gfx::PixelView;

// Along one axis: the image's pixel destination pixel d starts in, and the
// share (of 256) of the next one it reaches into.
void referenceTaps(int64_t d, double step, int64_t* first, uint32_t* share) {
    const double a = static_cast<double>(d) * step, b = static_cast<double>(d + 1) * step;
    const double start = std::floor(a);
    *first = static_cast<int64_t>(start);
    const double past = b - (start + 1);
    *share = past > 0 ? static_cast<uint32_t>(std::lround(std::min(1.0, past / step) * 256)) : 0;
}

// Pixel (x, y) of the image drawn through m: its four taps (transparent
// outside the image) mixed across, then down, each channel rounded down.
uint32_t referencePixel(const PixelView& src, const double* m, int x, int y) {
    const int64_t left = std::llround(-m[2] / m[0]), top = std::llround(-m[5] / m[4]);
    int64_t column = 0, row = 0;
    uint32_t tx = 0, ty = 0;
    referenceTaps(x - left, m[0], &column, &tx);
    referenceTaps(y - top, m[4], &row, &ty);
    const auto tap = [&](int64_t c, int64_t r) -> uint32_t {
        if (c < 0 || c >= src.width || r < 0 || r >= src.height) return 0;
        return src.Row(static_cast<int>(r))[c];
    };
    const uint32_t a = tap(column, row), b = tap(column + 1, row), c = tap(column, row + 1),
                   d = tap(column + 1, row + 1);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = (a >> shift) & 255, cb = (b >> shift) & 255, cc = (c >> shift) & 255,
                       cd = (d >> shift) & 255;
        const uint32_t upper = (ca * (256 - tx) + cb * tx) >> 8, lower = (cc * (256 - tx) + cd * tx) >> 8;
        out |= ((upper * (256 - ty) + lower * ty) >> 8) << shift;
    }
    return out;
}

struct Image {
    std::vector<uint32_t> pixels;
    PixelView view;
};

// An image of random colours and alphas, some pixels clear, some opaque.
std::unique_ptr<Image> randomImage(int width, int height, std::mt19937& random) {
    auto image = std::make_unique<Image>();
    image->pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t& p : image->pixels) {
        p = static_cast<uint32_t>(random());
        const uint32_t kind = random() % 4;
        if (kind == 0) p &= 0x00FFFFFFu;
        if (kind == 1) p |= 0xFF000000u;
    }
    image->view = PixelView{image->pixels.data(), width, height, width, true};
    return image;
}

// The rows [y0, y1) of the columns [x0, x1), drawn as the compositor draws
// them: spans of each row given by `span` (which may leave the last row's),
// a row that Repeats the last left as it is in the buffer. Any pixel unlike
// the reference fails.
template <typename Span>
void expectRowsLikeReference(const PixelView& src, const double* m, int x0, int x1, int y0, int y1, Span span,
                             const std::string& what) {
    AreaRows area(src, m, x0, x1);
    std::vector<uint32_t> buffer;
    int wrong = 0;
    int xl = 0, n = 0;
    for (int y = y0; y < y1; ++y) {
        span(y, &xl, &n);
        if (n <= 0) continue;
        if (!area.Repeats(y, xl, n)) {
            buffer.assign(static_cast<size_t>(n), 0xDEADBEEFu);
            area.Row(y, xl, n, buffer.data());
        }
        for (int i = 0; i < n; ++i) {
            const uint32_t want = referencePixel(src, m, xl + i, y);
            if (buffer[static_cast<size_t>(i)] != want && wrong++ < 3)
                ADD_FAILURE() << what << ": pixel (" << xl + i << ", " << y << ") is " << std::hex
                              << buffer[static_cast<size_t>(i)] << ", not " << want;
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

// A map that magnifies an image by 1 / stepX, 1 / stepY, its top-left at
// (left, top) of the target (which need not be whole).
std::vector<double> scaleMap(double stepX, double stepY, double left, double top) {
    return {stepX, 0, -left * stepX, 0, stepY, -top * stepY, 0, 0, 1};
}

TEST(AreaRows, EveryPixelIsTheMeanOfTheAreaItCoversAtEachScaleAndOffset) {
    const TestSeed seed;
    std::mt19937 random(seed.value);
    // Steps along x and y: magnified up to 8 times, by whole and uneven
    // factors, and made smaller down to 1/64.
    const double steps[] = {1.0 / 8,   64.0 / 512, 64.0 / 200, 64.0 / 201, 1.0 / 3, 0.7, 1.0,
                            64.0 / 63, 1.5,        64.0 / 24,  64.0 / 6,   17.3,    64.0};
    const struct { int width, height; } sizes[] = {{1, 1}, {3, 1}, {1, 4}, {5, 7}, {64, 64}};
    // Where the image's top-left lies: whole, fractional and negative.
    const double offsets[] = {0, 3, -5, 2.4, -7.6, 0.5, 130};
    int cases = 0;
    for (const auto& size : sizes) {
        const std::unique_ptr<Image> image = randomImage(size.width, size.height, random);
        for (double stepX : steps)
            for (double stepY : {stepX, 1.0 / 8, 64.0 / 200, 10.0}) {
                for (double left : offsets) {
                    const double top = offsets[(cases + 1) % std::size(offsets)];
                    ++cases;
                    const std::vector<double> m = scaleMap(stepX, stepY, left, top);
                    // The box the image takes, and a margin either side past its edges.
                    const int drawnWidth = static_cast<int>(std::ceil(size.width / stepX)),
                              drawnHeight = static_cast<int>(std::ceil(size.height / stepY));
                    const int x0 = static_cast<int>(std::floor(left)) - 9, x1 = x0 + drawnWidth + 18;
                    const int y0 = static_cast<int>(std::floor(top)) - 9, y1 = y0 + drawnHeight + 18;
                    const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height) +
                                             " step " + std::to_string(stepX) + ", " + std::to_string(stepY) +
                                             " at " + std::to_string(left) + ", " + std::to_string(top);
                    // Whole rows; then rows of spans that start and end anywhere
                    // within the columns, as a polygon's rows do.
                    expectRowsLikeReference(
                        image->view, m.data(), x0, x1, y0, y1,
                        [&](int, int* xl, int* n) {
                            *xl = x0;
                            *n = x1 - x0;
                        },
                        what + ", whole rows");
                    expectRowsLikeReference(
                        image->view, m.data(), x0, x1, y0, y1,
                        [&](int y, int* xl, int* n) {
                            const int a = x0 + static_cast<int>(random() % (x1 - x0));
                            const int b = x0 + static_cast<int>(random() % (x1 - x0 + 1));
                            // Every fourth row keeps the last row's span.
                            if (y % 4 == 0) return;
                            *xl = std::min(a, b);
                            *n = std::max(a, b) - *xl;
                        },
                        what + ", spans");
                }
            }
    }
    EXPECT_GT(cases, 1000);
}

TEST(AreaRows, SpansBeyondItsColumnsAndScalesDrawnInTurnReadAsTheReference) {
    const TestSeed seed;
    std::mt19937 random(seed.value);
    const std::unique_ptr<Image> image = randomImage(64, 64, random);
    const std::unique_ptr<Image> other = randomImage(9, 5, random);
    const std::vector<double> big = scaleMap(64.0 / 512, 64.0 / 512, -40, 7);
    const std::vector<double> mid = scaleMap(64.0 / 200, 64.0 / 200, 13, -3);
    const std::vector<double> odd = scaleMap(0.37, 0.21, 2, 2);
    const std::vector<double> small = scaleMap(64.0 / 6, 64.0 / 6, 5, 1);
    // Spans of 0 to 639, their columns asked of each, whatever lies past them.
    const struct {
        const PixelView* source;
        const std::vector<double>* m;
        int x0, x1, spanFrom, spanTo;
    } draws[] = {
        {&image->view, &big, 0, 640, 0, 640},     {&image->view, &mid, 100, 300, 100, 300},
        {&image->view, &big, 200, 260, 150, 700}, {&other->view, &odd, 0, 50, -20, 80},
        {&image->view, &small, 0, 20, 0, 20},     {&image->view, &mid, -300, 900, -300, 900},
        {&image->view, &big, 630, 640, 600, 660}, {&image->view, &mid, 100, 300, 90, 310},
        {&other->view, &odd, 10, 11, 0, 30},      {&image->view, &big, -100, 800, -100, 800},
        {&image->view, &small, -5, 30, -5, 30},   {&other->view, &big, 0, 640, 0, 640},
    };
    for (size_t i = 0; i < std::size(draws); ++i) {
        const auto& d = draws[i];
        expectRowsLikeReference(
            *d.source, d.m->data(), d.x0, d.x1, -10, 520,
            [&](int y, int* xl, int* n) {
                *xl = d.spanFrom + (y % 7);
                *n = d.spanTo - d.spanFrom - (y % 5);
            },
            "draw " + std::to_string(i));
    }
}

TEST(AreaRows, DrawsAliveAtOnceEachReadTheirOwnScale) {
    const TestSeed seed;
    std::mt19937 random(seed.value);
    const std::unique_ptr<Image> image = randomImage(64, 64, random);
    // More draws at once than the thread keeps tables of scales for.
    std::vector<std::vector<double>> maps;
    std::vector<std::unique_ptr<AreaRows>> draws;
    for (int i = 0; i < 7; ++i) {
        maps.push_back(scaleMap(0.1 + 0.13 * i, 0.2 + 0.05 * i, i - 3, 1));
        draws.push_back(std::make_unique<AreaRows>(image->view, maps.back().data(), -20, 300));
    }
    for (int y = -5; y < 200; y += 3)
        for (int i = 6; i >= 0; --i) {
            std::vector<uint32_t> row(320);
            draws[static_cast<size_t>(i)]->Row(y, -20, 320, row.data());
            for (int x = -20; x < 300; ++x)
                ASSERT_EQ(row[static_cast<size_t>(x + 20)], referencePixel(image->view, maps[i].data(), x, y))
                    << "draw " << i << " at (" << x << ", " << y << ")";
        }
}

// A map that places the image nowhere a target could reach (a scale that is
// no positive number, an offset past any integer) draws nothing, and works
// nothing out of places that would not fit the integers.
TEST(AreaRows, AMapThatPlacesTheImageNowhereDrawsNothing) {
    const TestSeed seed;
    std::mt19937 random(seed.value);
    const std::unique_ptr<Image> image = randomImage(8, 8, random);
    const double nan = std::nan(""), inf = INFINITY;
    const std::vector<std::vector<double>> maps = {
        scaleMap(0, 0.5, 0, 0),
        scaleMap(0.5, 0, 0, 0),
        scaleMap(-0.5, 0.5, 0, 0),
        scaleMap(nan, 0.5, 0, 0),
        scaleMap(0.5, inf, 0, 0),
        {0.5, 0, nan, 0, 0.5, 0, 0, 0, 1},
        {0.5, 0, 1e300, 0, 0.5, 0, 0, 0, 1},
        {0.5, 0, 0, 0, 0.5, -inf, 0, 0, 1},
    };
    for (size_t i = 0; i < maps.size(); ++i)
        for (const auto& [x, n] : {std::pair{-20, 320}, std::pair{0, 8}, std::pair{0, 70000}}) {
            AreaRows draw(image->view, maps[i].data(), x, x + n);
            std::vector<uint32_t> row(static_cast<size_t>(n), 1u);
            for (int y : {-5, 0, 3, 100}) {
                draw.Row(y, x, n, row.data());
                ASSERT_EQ(std::count(row.begin(), row.end(), 0u), n) << "map " << i << ", row " << y;
            }
        }
}

}  // namespace
