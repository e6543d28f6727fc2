// Image filters applied in place: Gaussian blur, hue-saturation-brightness,
// invert and levels.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/graphics/graphics_internal.h"
#include "platform/images/img.h"

using namespace platform::gfx;

namespace {

// Blurs premultiplied channels, rows then columns, with the edge pixels
// repeated beyond the border.
void blur(const PixelView& v, int width, int strength) {
    // A strength of zero or less leaves the image untouched, before any table or buffer is made.
    if (strength <= 0) return;
    double sigma = strength / 100.0;
    // Sigma is strength / 100. For example, strength 250 gives sigma 2.5 and ceil(7.5) = 8, so the
    // radius is 8 unless half of the width argument is smaller. The radius is then held between 1
    // and 16.
    int radius = std::clamp(std::min(width / 2, static_cast<int>(std::ceil(sigma * 3))), 1, 16);
    std::vector<uint32_t> weights(radius + 1);
    std::vector<double> raw(radius + 1);
    double sum = 0;
    for (int i = 0; i <= radius; ++i) {
        raw[i] = std::exp(-(i * i) / (2 * sigma * sigma));
        // The kernel is symmetric, so every tap past the centre counts twice in the sum used to
        // normalise it.
        sum += i ? 2 * raw[i] : raw[i];
    }
    // Each weight is its share of the whole kernel in units of 1/65536, so all the taps together
    // come to about 65536, which is 1.0 in 16.16 fixed point.
    for (int i = 0; i <= radius; ++i)
        weights[i] = static_cast<uint32_t>(std::lround(raw[i] / sum * 65536));
    // Made before either pass, so that an image is blurred whole or not at all.
    std::vector<uint32_t> line(static_cast<size_t>(std::max(v.width, v.height)));
    // Blurs count lines of length pixels, where at(k, i) addresses pixel i of line k. The line is
    // copied out first, so that every output reads only values its line had before this pass.
    auto pass = [&](int count, int length, auto at) {
        for (int k = 0; k < count; ++k) {
            for (int i = 0; i < length; ++i)
                line[i] = *at(k, i);
            for (int i = 0; i < length; ++i) {
                // Starting at 32768, half of 65536, makes the shift by 16 below round to nearest
                // rather than truncate.
                uint64_t acc[4] = {32768, 32768, 32768, 32768};
                for (int j = -radius; j <= radius; ++j) {
                    // Taps that fall past either end read the end pixel, which repeats the edge.
                    uint32_t p = line[std::clamp(i + j, 0, length - 1)];
                    uint32_t w = weights[std::abs(j)];
                    // All four bytes of the packed pixel, alpha included, are blurred alike.
                    for (int c = 0; c < 4; ++c)
                        acc[c] += uint64_t{(p >> (8 * c)) & 255} * w;
                }
                uint32_t out = 0;
                for (int c = 0; c < 4; ++c)
                    out |= std::min<uint32_t>(255, static_cast<uint32_t>(acc[c] >> 16)) << (8 * c);
                *at(k, i) = out;
            }
        }
    };
    // Rows are blurred first, then columns of the row-blurred result. The line buffer was sized
    // for the longer of the two.
    pass(v.height, v.width, [&](int row, int i) { return v.Row(row) + i; });
    pass(v.width, v.height, [&](int col, int i) { return v.Row(i) + col; });
}

// Runs f on the straight red, green and blue of every pixel and keeps the pixel's alpha. An image
// without alpha is read as opaque.
template <class F>
void eachStraight(const PixelView& v, F f) {
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
            uint32_t& p = v.Row(y)[x];
            uint32_t s = v.hasAlpha ? Unpremultiply(p) : (p | 0xFF000000u);
            int c[3] = {int((s >> 16) & 255), int((s >> 8) & 255), int(s & 255)};
            f(c);
            // f may produce values outside 0 to 255, so each channel is clamped before it is
            // packed.
            uint32_t out = (s & 0xFF000000u) | (uint32_t(std::clamp(c[0], 0, 255)) << 16) |
                           (uint32_t(std::clamp(c[1], 0, 255)) << 8) | uint32_t(std::clamp(c[2], 0, 255));
            p = v.hasAlpha ? Premultiply(out) : out;
        }
}

// Hue and saturation in HSL, so that full desaturation gives the grey of
// the colour's lightness; brightness then moves towards black or white.
void hueSaturationBrightness(const PixelView& v, int mode, int hue, int saturation, int brightness) {
    // A saturation of -255 gives scale 0, which is full grey. A saturation of 0 keeps the colour,
    // and 255 doubles its saturation before the clamp below.
    double satScale = std::max(0.0, (255.0 + saturation) / 255.0);
    eachStraight(v, [&](int c[3]) {
        double r = c[0] / 255.0, g = c[1] / 255.0, b = c[2] / 255.0;
        double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
        double l = (mx + mn) / 2, s = 0, h = 0;
        if (d > 0) {
            // With d > 0, mx and mn differ, so l lies strictly between 0 and 1 and the divisor is
            // never zero.
            s = d / (1 - std::fabs(2 * l - 1));
            if (mx == r)
                h = 60 * std::fmod((g - b) / d, 6.0);
            else if (mx == g)
                h = 60 * ((b - r) / d + 2);
            else
                h = 60 * ((r - g) / d + 4);
        }
        // Mode 1 sets the hue outright; any other mode turns the hue by hue degrees.
        h = mode == 1 ? hue : h + hue;
        // Wraps any angle into [0, 360). For example, -30 gives fmod -30, plus 360 gives 330.
        h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0);
        s = std::clamp(s * satScale, 0.0, 1.0);
        double cc = (1 - std::fabs(2 * l - 1)) * s, x = cc * (1 - std::fabs(std::fmod(h / 60, 2.0) - 1)),
               m = l - cc / 2;
        double rgb[3];
        // The 60-degree sector decides which channel gets the chroma cc and which gets x. For
        // example, h = 200 falls in sector 3, so blue = cc and green = x.
        switch (static_cast<int>(h / 60) % 6) {
            case 0:
                rgb[0] = cc, rgb[1] = x, rgb[2] = 0;
                break;
            case 1:
                rgb[0] = x, rgb[1] = cc, rgb[2] = 0;
                break;
            case 2:
                rgb[0] = 0, rgb[1] = cc, rgb[2] = x;
                break;
            case 3:
                rgb[0] = 0, rgb[1] = x, rgb[2] = cc;
                break;
            case 4:
                rgb[0] = x, rgb[1] = 0, rgb[2] = cc;
                break;
            default:
                rgb[0] = cc, rgb[1] = 0, rgb[2] = x;
                break;
        }
        for (int i = 0; i < 3; ++i) {
            double ch = (rgb[i] + m) * 255;
            // Negative brightness scales towards black, and positive brightness moves that share
            // of the remaining distance to white. For example, 100 with brightness 51 becomes 100
            // + 155 * 51 / 255 = 131.
            ch = brightness < 0 ? ch * (255 + brightness) / 255 : ch + (255 - ch) * brightness / 255;
            c[i] = static_cast<int>(std::lround(ch));
        }
    });
}

void levels(const PixelView& v, int inMin, int inMax, int gamma, int outMin, int outMax) {
    inMin = std::clamp(inMin, 0, 255);
    inMax = std::clamp(inMax, 0, 255);
    outMin = std::clamp(outMin, 0, 255);
    outMax = std::clamp(outMax, 0, 255);
    // Gamma is given in hundredths; zero or less means 1.0.
    double g = gamma > 0 ? gamma / 100.0 : 1.0;
    int table[256];
    for (int i = 0; i < 256; ++i) {
        // When inMax is not above inMin, the mapping becomes a step at inMax. Otherwise, with
        // inMin 50 and inMax 200, input 125 gives t = 0.5.
        double t = inMax > inMin ? std::clamp(double(i - inMin) / (inMax - inMin), 0.0, 1.0)
                                 : (i >= inMax ? 1.0 : 0.0);
        // Continuing the example, gamma 200 gives pow(0.5, 0.5) = 0.707, which maps to 180 over an
        // output range of 0 to 255. An outMax below outMin inverts the ramp.
        table[i] = static_cast<int>(std::lround(outMin + std::pow(t, 1.0 / g) * (outMax - outMin)));
    }
    eachStraight(v, [&](int c[3]) {
        for (int i = 0; i < 3; ++i)
            c[i] = table[c[i]];
    });
}

}  // namespace

// Returns -1 when the screen is not up, the handle is not an image, the type is unknown, or a blur
// runs out of memory. Returns 0 when the filter runs, and also when the image has no pixels to
// view.
int Img_Filter(KitHandle handle, int type, int p1, int p2, int p3, int p4, int p5) {
    if (!ScreenView().pixels) return -1;
    ImageRecord* image = GetImage(handle);
    if (!image) return -1;
    // Queued draws are flushed first, so the filter works on the image as drawn.
    FlushDrawList();
    PixelView v = ViewOf(*image);
    if (!v.pixels) return 0;
    switch (type) {
        case 1:
            // A blur that memory cannot hold its lines for leaves the image
            // as it was.
            try {
                // Here p1 is the width that bounds the radius and p2 is the strength.
                blur(v, p1, p2);
            } catch (const std::bad_alloc&) {
                return -1;
            }
            return 0;
        case 5:
            hueSaturationBrightness(v, p1, p2, p3, p4);
            return 0;
        case 6:
            eachStraight(v, [](int c[3]) {
                for (int i = 0; i < 3; ++i)
                    c[i] = 255 - c[i];
            });
            return 0;
        case 7:
            levels(v, p1, p2, p3, p4, p5);
            return 0;
    }
    return -1;
}
