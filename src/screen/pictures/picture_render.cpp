/*
 * Steps the picture list once per frame and draws one band of it. UpdatePictures steps every
 * picture and then compacts away the erased ones whose queues are empty, keeping the order. After
 * that it refreshes the index, the file releases and the draw order. DrawPictureLayer picks the
 * pictures of one number band, either in sorted draw order or in list order, and DrawPicture works
 * out each picture's geometry before render draws it. render derives opacity and tone from the
 * frame progress, folds the flash, pulse, tone and colour-cycle effects into per-channel offsets,
 * and draws the text, shape, window or image once. It draws a second, additive pass when any
 * channel goes above normal brightness.
 */
#include "screen/pictures/picture_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/engine_state.h"
#include "data/game_basic_data.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "screen/pictures/picture_geometry.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_queue.h"
#include "screen/pictures/picture_sources.h"
#include "screen/pictures/picture_text.h"
#include "state/screen_mask.h"
#include "state/system_state.h"

namespace {

// Converts the stored angles to radians for the rotation and text draw calls.
constexpr double kTenthsToRadians = 0.0017453292519444446;

// Blend types 1 to 4 each map to their own Gfx blend mode; every other value, 0 included, uses
// mode 1. The additive pass in render uses mode 2, the same mode as type 1.
int blendModeOf(int32_t blend) {
    switch (blend) {
        case 1:
            return 2;
        case 2:
            return 3;
        case 3:
            return 11;
        case 4:
            return 10;
        default:
            return 1;
    }
}

// Converts picture units to screen pixels by multiplying by PixelScale. The result is clamped to
// plus or minus 1e9 so the int cast cannot overflow for frames far off screen.
int px(double v) {
    return static_cast<int>(std::clamp(v * PixelScale, -1.0e9, 1.0e9));
}

// The unclamped float form, used by the additive and four-corner draws.
float fpx(double v) {
    return static_cast<float>(v * PixelScale);
}

// The colour effects as offsets per channel, added to the picture tone.
std::array<int32_t, 3> colourOffsets(const Game_Picture& p) {
    std::array<int32_t, 3> off{};
    for (int32_t ch = 0; ch < 3; ++ch) {
        double o = 0.0;
        // Flash: the channel value minus 100 (so 100 adds nothing) is scaled by 2.55 * 2 and by
        // frames left over total, so it fades linearly to zero. A total of 0 counts as 1.
        if (p.flash.left > 0) {
            const double c = PackedChannel(p.flash.colour, ch) - 100;
            o = std::trunc(c * 2.55 * 2 * p.flash.left / std::max(p.flash.total, 1));
        }
        if (p.pulse.left > 0) {
            // A pulse of one frame has no half to rise over: it adds nothing.
            const int32_t h = p.pulse.total / 2;
            if (h != 0) {
                const double c = PackedChannel(p.pulse.colour, ch) - 100;
                o += std::trunc(c * 2.55 * (h - std::abs(p.pulse.left - h)) / h);
            }
        }
        // The tone effect moves from start to target as left counts down: when left equals total
        // the value is start - 100, and at zero it is target - 100. It is applied even when left
        // is 0, so a finished effect keeps adding its target.
        const int32_t tc = PackedChannel(p.toneEffect.target, ch), sc = PackedChannel(p.toneEffect.start, ch);
        double value = tc - 100;
        if (p.toneEffect.left > 0)
            value = (tc - 100) -
                    static_cast<double>(tc - sc) * p.toneEffect.left / std::max(p.toneEffect.total, 1);
        o = std::trunc(value * 2.55 * 2 + o);
        const PictureColourCycle& cycle = p.colourCycle;
        // A colour cycle with period 0 or less is off. Mode 0 adds |counter - period| / period of
        // the full offset; any other mode adds (period - counter) / period.
        if (cycle.period > 0) {
            const double c = PackedChannel(cycle.colour, ch) - 100;
            const double k = cycle.counter, period = cycle.period;
            o = std::trunc(o + (cycle.mode == 0 ? c * 2.55 * 2 * std::abs(k - period) / period
                                                : c * 2.55 * 2 * (period - k) / period));
        }
        // The clamp keeps the int32 cast and the later sums with tone in range.
        off[static_cast<size_t>(ch)] = static_cast<int32_t>(std::clamp(o, -1.0e6, 1.0e6));
    }
    return off;
}

bool isImage(const Game_Picture& p) {
    return !p.textFlag && !p.primitiveFlag;
}

KitHandle pieceToDraw(const Game_Picture& p) {
    // Patterns count from 1. A pattern above the piece count, or a negative one (which wraps to a
    // huge unsigned value), takes the last piece. Pattern 0 or an empty piece list would index out
    // of range, but render returns before drawing an image in either case.
    const int32_t pattern = p.patternAnimation.stepFrames > 0 ? p.patternAnimation.current : p.patternTarget;
    const uint32_t count = static_cast<uint32_t>(p.pieces.size());
    const uint32_t index =
        static_cast<uint32_t>(pattern) > count ? count - 1 : static_cast<uint32_t>(pattern) - 1;
    return p.pieces[index];
}

void softClamp(PictureFrame& f) {
    // In soft mode the frame is clamped in place to plus or minus 20000 horizontally and 16000
    // vertically, both in picture units.
    auto cx = [](double& v) { v = std::clamp(v, -20000.0, 20000.0); };
    auto cy = [](double& v) { v = std::clamp(v, -16000.0, 16000.0); };
    cx(f.left);
    cx(f.right);
    cx(f.pointX);
    cy(f.top);
    cy(f.bottom);
    cy(f.pointY);
    for (size_t i = 0; i < 4; ++i) {
        cx(f.corners[2 * i]);
        cy(f.corners[2 * i + 1]);
    }
}

bool culled(const PictureFrame& f) {
    const double w = ScreenWidth / static_cast<double>(PixelScale),
                 h = ScreenHeight / static_cast<double>(PixelScale);
    // Returns true only when the whole frame lies past one screen edge, measured in picture units.
    // At the top, a frame reaching no further than 10 units above the screen is still drawn.
    return std::min(f.left, f.right) > w || std::min(f.top, f.bottom) > h || std::max(f.left, f.right) < 0 ||
           std::max(f.top, f.bottom) < -10;
}

uint32_t gradientColour(int32_t code, bool second, int64_t step, int64_t steps) {
    const int32_t c = std::clamp(code, 0, 999999);
    // The code's six decimal digits give two colours: digits one to three are the start red, green
    // and blue, and digits four to six the end, each digit times 29 capped at 255. For 900090 the
    // start is (255, 0, 0) and the end (0, 255, 0); step 5 of 10 gives red 255 - 1275 / 10 = 128.
    const int32_t digits[6] = {c / 100000, c / 10000 % 10, c / 1000 % 10, c / 100 % 10, c / 10 % 10, c % 10};
    int32_t rgb[3];
    for (int i = 0; i < 3; ++i) {
        const int64_t a = std::min(digits[i] * 29, 255), b = std::min(digits[i + 3] * 29, 255);
        rgb[i] = static_cast<int32_t>(second ? b : a - step * (a - b) / std::max<int64_t>(steps, 1));
    }
    return Gfx_GetColor(rgb[0], rgb[1], rgb[2]);
}

void drawGradient(const Game_Picture& p, const PictureFrame& f) {
    const int l = px(std::min(f.left, f.right)), r = px(std::max(f.left, f.right));
    const int t = px(std::min(f.top, f.bottom)), b = px(std::max(f.top, f.bottom));
    // Kind 4 shades from left to right in vertical strips; kind 5 shades from top to bottom.
    const bool across = p.shapeKind == 4;
    const int64_t span = across ? r - l : b - t;
    // There is one strip per PixelScale pixels. A 7-pixel span at PixelScale 2 gives shaded strips
    // at 0, 2 and 4, and the final box covers the leftover pixel 6 in the end colour.
    const int64_t steps = span / PixelScale;
    for (int64_t i = 0; i < steps; ++i) {
        const uint32_t colour = gradientColour(p.shapeParameter, false, i, steps);
        const int at = static_cast<int>((across ? l : t) + i * PixelScale);
        if (across) {
            Gfx_DrawBox(at, t, at + PixelScale, b, colour, 1);
        } else {
            Gfx_DrawBox(l, at, r, at + PixelScale, colour, 1);
        }
    }
    const uint32_t last = gradientColour(p.shapeParameter, true, 0, 1);
    const int from = static_cast<int>((across ? l : t) + steps * PixelScale);
    if (across) {
        Gfx_DrawBox(from, t, r, b, last, 1);
    } else {
        Gfx_DrawBox(l, from, r, b, last, 1);
    }
}

void drawShape(const Game_Picture& p, const PictureFrame& f) {
    const uint32_t white = Gfx_GetColor(255, 255, 255);
    // The edges are used as given and are not sorted; the oval takes its centre and half sizes
    // from them.
    const int l = px(f.left), t = px(f.top), r = px(f.right), b = px(f.bottom);
    switch (p.shapeKind) {
        case 0:
            Gfx_DrawBox(l, t, r, b, white, p.shapeFill);
            break;
        case 1:
            Gfx_DrawLine(l, t, r, b, white, p.lineThickness);
            break;
        case 2:
            Gfx_DrawOval((l + r) / 2, (t + b) / 2, std::abs(r - l) / 2, std::abs(b - t) / 2, white,
                         p.shapeFill);
            break;
        case 3:
            // Triangle parameter 1 points down, 2 left, 3 right and 4 up; any other value draws
            // nothing.
            switch (p.shapeParameter) {
                case 1:
                    Gfx_DrawTriangle(l, t, r, t, (l + r) / 2, b, white, p.shapeFill);
                    break;
                case 2:
                    Gfx_DrawTriangle(r, t, r, b, l, (t + b) / 2, white, p.shapeFill);
                    break;
                case 3:
                    Gfx_DrawTriangle(l, t, l, b, r, (t + b) / 2, white, p.shapeFill);
                    break;
                case 4:
                    Gfx_DrawTriangle(l, b, r, b, (l + r) / 2, t, white, p.shapeFill);
                    break;
                default:
                    break;
            }
            break;
        case 4:
        case 5:
            drawGradient(p, f);
            break;
        default:
            break;
    }
}

int64_t positiveMod(int64_t a, int64_t m) {
    // A modulus of 0 or less gives 0, so a zero-sized corner yields offset 0 instead of dividing
    // by zero. Negative remainders are moved into range.
    if (m <= 0) return 0;
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// A window skin cut 3 x 3: corners at their own size, edges and centre
// stretched between them or tiled.
void drawWindow(const Game_Picture& p, const PictureFrame& f, bool stretchedOnly) {
    // Needs nine pieces, stored row by row: 0 to 2 are the top corners and edge, 3 to 5 the middle
    // row, and 6 to 8 the bottom. Frame edges are truncated to whole picture units before they are
    // scaled by PixelScale.
    if (p.pieces.size() < 9) return;
    const int64_t l = static_cast<int64_t>(f.left), t = static_cast<int64_t>(f.top);
    const int64_t r = static_cast<int64_t>(f.right), b = static_cast<int64_t>(f.bottom);
    const int64_t cw = p.pieceWidthTarget, ch = p.pieceHeightTarget;
    const int s = PixelScale;
    auto piece = [&](int i) { return p.pieces[static_cast<size_t>(i)]; };
    auto stretched = [&](int i, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        // Areas that come out empty, such as the edges of a window narrower than two corners, are
        // skipped.
        if (x2 <= x1 || y2 <= y1) return;
        if (stretchedOnly) {
            Gfx_DrawImageStretchedF(static_cast<float>(x1 * s), static_cast<float>(y1 * s),
                                    static_cast<float>(x2 * s), static_cast<float>(y2 * s), piece(i), 1);
        } else {
            Gfx_DrawImageStretched(static_cast<int>(x1 * s), static_cast<int>(y1 * s),
                                   static_cast<int>(x2 * s), static_cast<int>(y2 * s), piece(i), 1);
        }
    };
    auto filled = [&](int i, int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool alongX, bool alongY) {
        if (x2 <= x1 || y2 <= y1) return;
        // The additive pass always stretches, using float coordinates, even when tiling is on.
        if (!p.windowTiling || stretchedOnly) {
            stretched(i, x1, y1, x2, y2);
            return;
        }
        // The offsets centre the tile pattern: a 100-unit edge between 16-unit corners gives (100
        // - 16) mod 32 = 20, halved to 10.
        const int64_t offX = alongX ? positiveMod((x2 - x1) - cw, 2 * cw) / 2 : 0;
        const int64_t offY = alongY ? positiveMod((y2 - y1) - ch, 2 * ch) / 2 : 0;
        Gfx_DrawImageTiled(static_cast<int>(x1 * s), static_cast<int>(y1 * s), static_cast<int>(x2 * s),
                           static_cast<int>(y2 * s), static_cast<int>(offX), static_cast<int>(offY), s, 0.0,
                           piece(i), 1);
    };
    stretched(0, l, t, l + cw, t + ch);
    stretched(2, r - cw, t, r, t + ch);
    stretched(6, l, b - ch, l + cw, b);
    stretched(8, r - cw, b - ch, r, b);
    filled(1, l + cw, t, r - cw, t + ch, true, false);
    filled(7, l + cw, b - ch, r - cw, b, true, false);
    filled(3, l, t + ch, l + cw, b - ch, false, true);
    filled(5, r - cw, t + ch, r, b - ch, false, true);
    filled(4, l + cw, t + ch, r - cw, b - ch, true, true);
}

void drawImage(const Game_Picture& p, const PictureFrame& f, bool additive) {
    KitHandle piece = pieceToDraw(p);
    KitHandle cut = -1;
    // The cut is a derived image made for this draw only and deleted at the end.
    if (p.cutFlag) {
        cut = Img_DeriveImage(p.cutX, p.cutY, p.cutWidth, p.cutHeight, piece);
        piece = cut;
    }
    const double c = f.pointZoom / 100.0;
    switch (f.form) {
        case PictureForm::Plain:
            if (additive) {
                Gfx_DrawImageStretchedF(fpx(f.left), fpx(f.top), fpx(f.right), fpx(f.bottom), piece, 1);
            } else {
                Gfx_DrawImageStretched(px(f.left), px(f.top), px(f.right), px(f.bottom), piece, 1);
            }
            break;
        case PictureForm::Rotated:
            if (additive) {
                // The additive pass uses the target zoom and angle and truncates the zoom product.
                // Both single-zoom draws scale both axes by one zoom: X, unless X is 100, in which
                // case Y.
                const double zoom = f.zoomXTarget == 100.0 ? f.zoomYTarget : f.zoomXTarget;
                Gfx_DrawImageRotated(f.pointX * PixelScale, f.pointY * PixelScale,
                                     std::trunc(zoom * c) * 0.01 * PixelScale,
                                     f.angleTarget * kTenthsToRadians, piece, 1);
            } else if (LoadedBasicData.DataVersion < 230) {
                const double zoom = f.zoomX == 100.0 ? f.zoomY : f.zoomX;
                Gfx_DrawImageRotated(f.pointX * PixelScale, f.pointY * PixelScale,
                                     zoom * c * 0.01 * PixelScale, f.angle * kTenthsToRadians, piece, 1);
            } else {
                int w = 0, h = 0;
                Img_GetSize(piece, &w, &h);
                Gfx_DrawImageRotated3(f.pointX * PixelScale, f.pointY * PixelScale, w / 2, h / 2,
                                      f.zoomX * 0.01 * PixelScale * c, f.zoomY * 0.01 * PixelScale * c,
                                      f.angle * kTenthsToRadians, piece, 1, 0, 0);
            }
            break;
        case PictureForm::FourCorner:
            Gfx_DrawImageQuadF(fpx(f.corners[0]), fpx(f.corners[1]), fpx(f.corners[2]), fpx(f.corners[3]),
                               fpx(f.corners[4]), fpx(f.corners[5]), fpx(f.corners[6]), fpx(f.corners[7]),
                               piece, 1);
            break;
        default:
            break;
    }
    if (cut != -1) Sys_DeleteHandle(cut);
}

void drawByKind(Game_Picture& p, const PictureFrame& f, bool additive) {
    // Text is checked first, then primitives: a shapeKind of 0 or more is a drawn shape and a
    // negative one a window skin. Anything else is drawn as an image.
    if (p.textFlag) {
        const double c = f.pointZoom / 100.0;
        DrawTextPicture(p, f.angle * kTenthsToRadians, f.zoomX * 0.01 * c, f.zoomY * 0.01 * c);
    } else if (p.primitiveFlag && p.shapeKind >= 0) {
        drawShape(p, f);
    } else if (p.primitiveFlag) {
        drawWindow(p, f, additive);
    } else {
        drawImage(p, f, additive);
    }
}

// Pictures too thin to cover a pixel draw nothing.
bool tooSmall(const Game_Picture& p, const PictureFrame& f) {
    // Only plain images and primitives other than lines (kind 1) are checked. When they are less
    // than one unit wide or tall, render still sets up and resets its drawing state but draws
    // nothing.
    const bool sized = (isImage(p) && f.form == PictureForm::Plain) || (p.primitiveFlag && p.shapeKind != 1);
    return sized && (std::abs(f.right - f.left) < 1.0 || std::abs(f.bottom - f.top) < 1.0);
}

void render(Game_Picture& p, PictureFrame& f) {
    const std::array<int32_t, 3> off = colourOffsets(p);
    if (isImage(p)) {
        const int32_t pattern =
            p.patternAnimation.stepFrames > 0 ? p.patternAnimation.current : p.patternTarget;
        // An image with pattern 0 or no pieces returns before any drawing state is touched.
        if (pattern == 0 || p.pieces.empty()) return;
    }
    const int64_t r = f.progress, t = f.total;
    // progress counts down to 0 over total. Normally opacity goes from start (at progress equal to
    // total) to target (at 0). While erasing it falls from target to 0: target 255 at progress 15
    // of 30 gives 127.
    const int64_t opacity = p.erasing ? int64_t{f.opacityTarget} * r / t
                                      : f.opacityTarget + (int64_t{f.opacityStart} - f.opacityTarget) * r / t;
    if (opacity <= 0) return;
    // Soft mode clamps the frame first, so culling and drawing both see the clamped edges.
    if (SoftModeFlag) softClamp(f);
    if (f.form == PictureForm::Plain && isImage(p) && culled(f)) return;

    if (Game_ScreenMask.MaskScreenCreated) SetMaskUse(p.maskFlag);
    if (p.nearestFilter == 1) Gfx_SetFilterMode(0);
    const int opacityParam = static_cast<int>(std::min<int64_t>(opacity, INT32_MAX));
    Gfx_SetBlendMode(blendModeOf(p.blendTarget), opacityParam);
    p.lastDrawOpacity = opacityParam;
    std::array<int32_t, 3> tone{};
    int32_t bright[3];
    // Pictures with negative numbers also take the screen tone from data version 306 on. Only a
    // negative screen tone darkens: a screen tone of -50 scales brightness by 205 / 255.
    const bool screenTone = p.number < 0 && LoadedBasicData.DataVersion >= 306;
    for (size_t i = 0; i < 3; ++i) {
        tone[i] = InterpolateInt(p.toneTarget[i], p.toneStart[i], r, t);
        // Brightness is 255 plus tone plus the effect offset, capped at 255. Negative amounts
        // darken this pass, and anything above 255 is left to the additive pass.
        int64_t b = std::min<int64_t>(255, 255 + int64_t{tone[i]} + off[i]);
        if (screenTone) {
            const int64_t s = SystemState.ToneCurrent[i] > 0 ? 255 : 255 + SystemState.ToneCurrent[i];
            b = b * s / 255;
        }
        bright[i] = static_cast<int32_t>(std::max<int64_t>(b, INT32_MIN));
    }
    Gfx_SetBrightness(bright[0], bright[1], bright[2]);

    if (!tooSmall(p, f)) {
        drawByKind(p, f, false);
        bool additive = false;
        // The second pass runs when either end of the tone plus the offset is above 0 on any
        // channel, even if the current interpolated tone is not.
        for (size_t i = 0; i < 3; ++i)
            additive = additive || p.toneTarget[i] + off[i] > 0 || p.toneStart[i] + off[i] > 0;
        if (additive) {
            // This pass adds only the positive parts, with blend mode 2, on top of the first pass.
            Gfx_SetBrightness(std::max(0, tone[0] + off[0]), std::max(0, tone[1] + off[1]),
                              std::max(0, tone[2] + off[2]));
            Gfx_SetBlendMode(2, opacityParam);
            drawByKind(p, f, true);
        }
    }
    // Resets to plain blending and full brightness for later drawing, and returns the filter to
    // the configured setting if it was changed.
    Gfx_SetBlendMode(0, 255);
    Gfx_SetBrightness(255, 255, 255);
    if (p.nearestFilter == 1) Gfx_SetFilterMode(TextureFilterSetting);
}

}  // namespace

void DrawPicture(Game_Picture& p, int32_t mode) {
    PictureFrame frame;
    // Geometry is worked out for any mode. If PictureGeometry fails or mode is not 1, nothing is
    // drawn.
    if (!PictureGeometry(p, &frame) || mode != 1) return;
    render(p, frame);
}

void UpdatePictures() {
    std::vector<Game_Picture>& pictures = Game_PictureList.pictures;
    // Every picture is stepped before any is removed, so an erase that finishes this frame removes
    // its picture in the same call.
    for (size_t i = 0; i < pictures.size(); ++i)
        StepPictureQueue(pictures[i]);
    size_t kept = 0;
    // Compacts in place and keeps the order. An erased picture that still holds delayed commands
    // stays, so those commands can replay.
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].erased && pictures[i].queue.empty()) continue;
        if (kept != i) pictures[kept] = std::move(pictures[i]);
        ++kept;
    }
    if (kept != pictures.size()) {
        pictures.erase(pictures.begin() + static_cast<ptrdiff_t>(kept), pictures.end());
        PictureOrderChanged = 1;
    }
    // The index is rebuilt on every call, even when nothing was removed.
    RebuildPictureIndex();
    ReleaseUnusedPictureFiles();
    if (PictureSortEnabled && PictureOrderChanged) RebuildPictureDrawOrder();
}

void DrawPictureLayer(int32_t band) {
    // Band 0 and any unknown band cover numbers 0 to 99999.
    int64_t lo = 0, hi = 99999;
    switch (band) {
        case 1:
            lo = 100000;
            hi = INT32_MAX;
            break;
        case -1:
            lo = -99999;
            hi = -1;
            break;
        case -2:
            lo = INT32_MIN;
            hi = -100000;
            break;
        default:
            break;
    }
    std::vector<Game_Picture>& pictures = Game_PictureList.pictures;
    if (PictureSortEnabled) {
        // The draw order is rebuilt when it is flagged as changed or when its size no longer
        // matches the list.
        if (PictureOrderChanged || PictureDrawOrder.size() != pictures.size()) RebuildPictureDrawOrder();
    }
    if (PictureSortEnabled) {
        for (int32_t index : PictureDrawOrder) {
            Game_Picture& p = pictures[static_cast<size_t>(index)];
            if (p.number >= lo && p.number <= hi) DrawPicture(p, 1);
        }
    } else {
        // Starts at the index FindPictureIndex gives for lo and stops at the first number above
        // hi, so this path relies on the list being in ascending number order.
        for (size_t i = static_cast<size_t>(FindPictureIndex(static_cast<int32_t>(lo)));
             i < pictures.size() && pictures[i].number <= hi; ++i)
            DrawPicture(pictures[i], 1);
    }
    // Mask use is switched off after the band; render sets it per picture.
    if (Game_ScreenMask.MaskScreenCreated) Gfx_UseMask(0);
}
