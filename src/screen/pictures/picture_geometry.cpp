/*
 * Works out where a picture is drawn this frame. PictureGeometry fills a Layout phase by phase:
 * slide and shake offsets, the zoom about a point, zooms, angle and opacity with the extra
 * effects, the local shift along the picture's turned axes, and the unrotated anchored box. It
 * then chooses a form, places it, adds map scroll and loop wrap when the picture follows the map,
 * and stores the outcome on the picture. Each phase reads what earlier phases wrote into the
 * Layout and the PictureFrame, so the calls must keep their order.
 */
#include "screen/pictures/picture_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/engine_state.h"
#include "screen/pictures/picture_effects.h"
#include "screen/pictures/picture_map_links.h"
#include "screen/pictures/picture_text.h"

namespace {

// Angles are kept in tenths of a degree: 900 becomes π/2.
constexpr double kTenthsToRadians = 3.1415926535 / 1800.0;
// Truncating divisions of interpolated and averaged pixels run as they would
// for positive values when small negative coordinates are lifted first.
constexpr int64_t kLift = 10000;

int64_t whole(double v) {
    // Clamping first keeps huge doubles from overflowing the conversion to int64.
    return static_cast<int64_t>(std::clamp(v, -4.0e15, 4.0e15));
}

// The product of a far distance and a long move's counter passes 64 bits, so
// it is formed in 128; the result is kept within what whole() gives.
int64_t lerpWhole(int64_t target, int64_t start, int64_t r, int64_t t) {
    // For example, target 10, start 0, r 3 and t 4 give a step of -30 / 4 = -7 (truncated) and a
    // value of 3.
    const __int128 step =
        static_cast<__int128>((start + kLift) - (target + kLift)) * r / std::max<int64_t>(t, 1);
    const __int128 value = static_cast<__int128>(target + kLift) + step - kLift;
    return static_cast<int64_t>(std::clamp<__int128>(value, -8'000'000'000'000'000, 8'000'000'000'000'000));
}

struct Moving {
    // Target and start of the position and of the four corners.
    double xT, xS, yT, yS;
    std::array<double, 4> cxT, cxS, cyT, cyS;
};

// The unrotated anchored rectangle of the piece size, start and target
// interpolated in whole pixels.
void plainBox(const Game_Picture& p, const Moving& m, const PictureFrame& f, double zxS, double zyS,
              double* box) {
    // The left and top edges interpolate each end's position less its own anchor offset. The right
    // and bottom edges add the zoom shown now times the target piece size. With anchor 1, x 200
    // and width 100 at 100 %, the left edge is 150.
    const int64_t r = f.progress, t = f.total;
    const int64_t oxT =
        whole(PictureAnchorOffsetX(p.anchorTarget, p.pieceWidthTarget * f.zoomXTarget / 100.0));
    const int64_t oxS = whole(PictureAnchorOffsetX(p.anchorStart, p.pieceWidthStart * zxS / 100.0));
    const int64_t oyT =
        whole(PictureAnchorOffsetY(p.anchorTarget, p.pieceHeightTarget * f.zoomYTarget / 100.0));
    const int64_t oyS = whole(PictureAnchorOffsetY(p.anchorStart, p.pieceHeightStart * zyS / 100.0));
    const double left = static_cast<double>(lerpWhole(whole(m.xT) - oxT, whole(m.xS) - oxS, r, t));
    const double top = static_cast<double>(lerpWhole(whole(m.yT) - oyT, whole(m.yS) - oyS, r, t));
    box[0] = left;
    box[1] = top;
    box[2] = left + f.zoomX * p.pieceWidthTarget / 100.0;
    box[3] = top + f.zoomY * p.pieceHeightTarget / 100.0;
}

// What the phases of a frame's geometry hand on to each other.
struct Layout {
    int32_t r = 0, t = 1;                   // the move's progress and total
    double ox = 0.0, oy = 0.0;              // the slide and the shake
    double pa = 0.0, pb = 0.0, pc = 100.0;  // the zoom about a point: its centre and percent
    double zxT = 100.0, zxS = 100.0, zyT = 100.0, zyS = 100.0;  // the zooms with the effects
    int64_t angT = 0, angS = 0;                                 // the angles with the effects
    double cosT = 1.0, sinT = 0.0;                              // of the angle drawn now
    Moving m{};                                                 // positions and corners with the local shift
    double box[4] = {};                                         // the unrotated rectangle
    double textX = 0.0, textY = 0.0;                            // a text's corner

    // The zoom about a point and the slide, on one coordinate.
    double ZoomedX(double v) const { return v + (v - pa) * (pc - 100.0) / 100.0 + ox; }
    // With pa 100, pc 200 and no slide, 150 becomes 150 + 50 = 200.
    double ZoomedY(double v) const { return v + (v - pb) * (pc - 100.0) / 100.0 + oy; }
};

// A fading picture holds still where its last move ended.
void holdStill(Game_Picture& p) {
    // Start equals target, so interpolation gives the target whatever the counter.
    p.xStart = p.xTarget;
    p.yStart = p.yTarget;
    p.cornerXStart = p.cornerXTarget;
    p.cornerYStart = p.cornerYTarget;
    p.zoomXStart = p.zoomXTarget;
    p.zoomYStart = p.zoomYTarget;
    p.angleStart = p.angleTarget;
}

// Slide and shake move every coordinate.
void slideAndShake(const Game_Picture& p, Layout& l) {
    const PicturePairMove& slide = p.slide;
    const double slideDiv = std::max(slide.total, 1);
    // Slide offsets stay fractional; they are not truncated.
    l.ox = slide.xTarget - (static_cast<double>(slide.xTarget) - slide.xStart) * slide.left / slideDiv;
    l.oy = slide.yTarget - (static_cast<double>(slide.yTarget) - slide.yStart) * slide.left / slideDiv;
    const PictureShake& shake = p.shake;
    if (shake.swings > 0) {
        const int64_t k = shake.counter, half = std::max(shake.halfPeriod, 1);
        // A triangle wave: 0 when the counter is at two half periods, the full amplitude at one
        // half period, and 0 again at 0. With half 10, amplitude 8 and counter 15 it gives 8 - 8 ×
        // 5 / 10 = 4. The sign follows the parity of swings.
        auto amplitude = [&](int64_t a) { return k < half ? k * a / half : a - a * (k - half) / half; };
        const int64_t sign = (shake.swings % 2 != 0) ? 1 : -1;
        l.ox += static_cast<double>(amplitude(shake.amplitudeX) * sign);
        l.oy += static_cast<double>(amplitude(shake.amplitudeY) * sign);
    }
}

void zoomAboutPoint(const Game_Picture& p, Layout& l) {
    const PicturePointZoom& pz = p.pointZoom;
    // When idle, pa, pb and pc keep 0, 0 and 100, so ZoomedX and ZoomedY add only the slide.
    if (pz.zoomTarget == 100 && pz.zoomStart == 100) return;
    if (pz.left == 0) {
        l.pa = pz.xTarget;
        l.pb = pz.yTarget;
        l.pc = pz.zoomTarget;
    } else {
        const double d = std::max(pz.total, 1);
        // Centre and percent are truncated toward zero.
        l.pa = std::trunc(pz.xTarget - (static_cast<double>(pz.xTarget) - pz.xStart) * pz.left / d);
        l.pb = std::trunc(pz.yTarget - (static_cast<double>(pz.yTarget) - pz.yStart) * pz.left / d);
        l.pc = std::trunc(pz.zoomTarget - (static_cast<double>(pz.zoomTarget) - pz.zoomStart) * pz.left / d);
    }
}

// Zooms, angle and opacity with the extra effects.
void zoomAngleOpacity(const Game_Picture& p, Layout& l, PictureFrame& f) {
    double &zxT = l.zxT, &zxS = l.zxS, &zyT = l.zyT, &zyS = l.zyS;
    int64_t &angT = l.angT, &angS = l.angS;
    zxT = p.zoomXTarget;
    zxS = p.zoomXStart;
    zyT = p.zoomYTarget;
    zyS = p.zoomYStart;
    angT = p.angleTarget;
    angS = p.angleStart;
    int64_t opT = p.opacityTarget, opS = p.opacityStart;
    if (p.extraZoomActive) {
        // The extra zoom multiplies: a zoom of 200 with an extra of 150 gives 300.
        const double ex = CurrentX(p.extraZoom) / 100.0, ey = CurrentY(p.extraZoom) / 100.0;
        zxT *= ex;
        zxS *= ex;
        zyT *= ey;
        zyS *= ey;
    }
    const PictureBreathing& breath = p.breathing;
    if (breath.period != 0 && breath.counter >= 0) {
        const int64_t f2 = breath.period, k = breath.counter;
        // The wave rises from 0 at two periods to the full period at one period, then falls back
        // to 0. So amplitude × wave / period adds up to the full amplitude in the middle. A
        // negative counter is the pause and adds nothing.
        const int64_t wave = f2 - std::llabs(k - f2);
        zxT += static_cast<double>(breath.amplitudeX * wave / f2);
        zxS += static_cast<double>(breath.amplitudeX * wave / f2);
        zyT += static_cast<double>(breath.amplitudeY * wave / f2);
        zyS += static_cast<double>(breath.amplitudeY * wave / f2);
    }
    if (p.extraAngleOpacityActive) {
        const int64_t ea = CurrentValue(p.extraAngle), eo = CurrentValue(p.extraOpacity);
        angT += ea;
        angS += ea;
        opT += eo;
        opS += eo;
    }
    const int32_t r = l.r, t = l.t;
    f.zoomXTarget = zxT;
    f.zoomYTarget = zyT;
    f.zoomX = InterpolateDouble(zxT, zxS, r, t);
    f.zoomY = InterpolateDouble(zyT, zyS, r, t);
    // Sums of angles and opacities are clamped back into int32.
    f.angleTarget = static_cast<int32_t>(std::clamp<int64_t>(angT, INT32_MIN, INT32_MAX));
    f.angle = InterpolateInt(angT, angS, r, t);
    f.opacityTarget = static_cast<int32_t>(std::clamp<int64_t>(opT, INT32_MIN, INT32_MAX));
    f.opacityStart = static_cast<int32_t>(std::clamp<int64_t>(opS, INT32_MIN, INT32_MAX));
    const double theta = f.angle * kTenthsToRadians;
    l.cosT = std::cos(theta);
    l.sinT = std::sin(theta);
}

// The positions and corners, moved by the local shift in the picture's own
// turned and zoomed axes.
void shiftedPositions(const Game_Picture& p, const PictureFrame& f, Layout& l) {
    Moving& m = l.m;
    m = {p.xTarget,       p.xStart,       p.yTarget,       p.yStart,
         p.cornerXTarget, p.cornerXStart, p.cornerYTarget, p.cornerYStart};
    if (!p.localShiftActive) return;
    const double cosT = l.cosT, sinT = l.sinT;
    const double sx = CurrentX(p.localShift), sy = CurrentY(p.localShift);
    // The shift turns with the angle and scales with the zoom, and is truncated. A shift of (10,
    // 0) at zoom 200 and angle 0 moves 20 along x.
    const double dx = std::trunc((sx * f.zoomX * cosT - sy * f.zoomY * sinT) / 100.0);
    const double dy = std::trunc((sx * f.zoomX * sinT + sy * f.zoomY * cosT) / 100.0);
    m.xT += dx;
    m.xS += dx;
    m.yT += dy;
    m.yS += dy;
    for (size_t i = 0; i < 4; ++i) {
        m.cxT[i] += dx;
        m.cxS[i] += dx;
        m.cyT[i] += dy;
        m.cyS[i] += dy;
    }
}

PictureForm formOf(const Game_Picture& p, const Layout& l) {
    if (p.textFlag) return PictureForm::Text;
    if (p.primitiveFlag) return PictureForm::Primitive;
    if (p.fourCorner) return PictureForm::FourCorner;
    // Text, primitive and four-corner pictures are chosen before the angle matters. Plain needs
    // equal start and target angles on a whole turn of 3600.
    if (l.angT == l.angS && l.angT % 3600 == 0) return PictureForm::Plain;
    return PictureForm::Rotated;
}

// Each form's place, with the zoom about a point and the slide on every
// coordinate.
void placePlain(const Layout& l, PictureFrame& f) {
    // Every edge of the box goes through the zoom about a point and the slide.
    f.left = l.ZoomedX(l.box[0]);
    f.top = l.ZoomedY(l.box[1]);
    f.right = l.ZoomedX(l.box[2]);
    f.bottom = l.ZoomedY(l.box[3]);
}

void placeRotated(const Game_Picture& p, const Layout& l, PictureFrame& f) {
    const Moving& m = l.m;
    const int32_t r = l.r, t = l.t;
    const double wT = p.pieceWidthTarget * l.zxT / 100.0, wS = p.pieceWidthStart * l.zxS / 100.0;
    const double hT = p.pieceHeightTarget * l.zyT / 100.0, hS = p.pieceHeightStart * l.zyS / 100.0;
    // Each end's centre is its position less the anchor offset plus half the zoomed size. The
    // centre is interpolated, then zoomed about the point. The edges keep the unzoomed box.
    const double cxT = whole(m.xT) - PictureAnchorOffsetX(p.anchorTarget, wT) + wT / 2;
    const double cxS = whole(m.xS) - PictureAnchorOffsetX(p.anchorStart, wS) + wS / 2;
    const double cyT = whole(m.yT) - PictureAnchorOffsetY(p.anchorTarget, hT) + hT / 2;
    const double cyS = whole(m.yS) - PictureAnchorOffsetY(p.anchorStart, hS) + hS / 2;
    f.pointX = l.ZoomedX(InterpolateDouble(cxT, cxS, r, t));
    f.pointY = l.ZoomedY(InterpolateDouble(cyT, cyS, r, t));
    f.left = l.box[0];
    f.top = l.box[1];
    f.right = l.box[2];
    f.bottom = l.box[3];
}

void placeFourCorner(const Layout& l, PictureFrame& f) {
    const Moving& m = l.m;
    const int32_t r = l.r, t = l.t;
    const double cosT = l.cosT, sinT = l.sinT, pa = l.pa, pb = l.pb, pc = l.pc;
    int64_t xs[4], ys[4], sumX = 0, sumY = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Corners are interpolated in whole pixels. The lift makes the average round down for
        // values above -kLift: corners -1, -2, 0 and 0 average to -1, not 0.
        xs[i] = lerpWhole(whole(m.cxT[i]), whole(m.cxS[i]), r, t);
        ys[i] = lerpWhole(whole(m.cyT[i]), whole(m.cyS[i]), r, t);
        sumX += xs[i] + kLift;
        sumY += ys[i] + kLift;
    }
    const double cx = static_cast<double>(sumX / 4 - kLift), cy = static_cast<double>(sumY / 4 - kLift);
    for (size_t i = 0; i < 4; ++i) {
        const double dx = static_cast<double>(xs[i]) - cx, dy = static_cast<double>(ys[i]) - cy;
        // Each corner turns about the centre and is zoomed, then it takes the zoom about a point
        // and the slide.
        const double tx = dx * cosT - dy * sinT, ty = dy * cosT + dx * sinT;
        const int64_t fx = whole(cx + tx * f.zoomX / 100.0), fy = whole(cy + ty * f.zoomY / 100.0);
        f.corners[2 * i] =
            static_cast<double>(fx + whole((static_cast<double>(fx) - pa) * (pc - 100.0) / 100.0)) + l.ox;
        f.corners[2 * i + 1] =
            static_cast<double>(fy + whole((static_cast<double>(fy) - pb) * (pc - 100.0) / 100.0)) + l.oy;
    }
}

void placeText(const Game_Picture& p, Layout& l, PictureFrame& f) {
    const Moving& m = l.m;
    const int32_t r = l.r, t = l.t;
    const double cosT = l.cosT, sinT = l.sinT;
    auto textCorner = [&](double x, double y, int32_t anchor, int32_t w, int32_t h, double zx, double zy,
                          double* tx, double* ty) {
        // The anchor offset turns with the angle, so text rotates about its anchor.
        const double ax = PictureAnchorOffsetX(anchor, w * zx / 100.0),
                     ay = PictureAnchorOffsetY(anchor, h * zy / 100.0);
        *tx = whole(x) - (ax * cosT - ay * sinT);
        *ty = whole(y) - (ax * sinT + ay * cosT);
    };
    double txT, tyT, txS, tyS;
    textCorner(m.xT, m.yT, p.anchorTarget, p.pieceWidthTarget, p.pieceHeightTarget, l.zxT, l.zyT, &txT, &tyT);
    textCorner(m.xS, m.yS, p.anchorStart, p.pieceWidthStart, p.pieceHeightStart, l.zxS, l.zyS, &txS, &tyS);
    l.textX = l.ZoomedX(InterpolateDouble(txT, txS, r, t));
    l.textY = l.ZoomedY(InterpolateDouble(tyT, tyS, r, t));
    // The text's box takes only the slide, not the zoom about a point.
    f.left = l.box[0] + l.ox;
    f.top = l.box[1] + l.oy;
    f.right = l.box[2] + l.ox;
    f.bottom = l.box[3] + l.oy;
}

void placePrimitive(const Game_Picture& p, const Layout& l, PictureFrame& f) {
    const Moving& m = l.m;
    const int32_t r = l.r, t = l.t;
    const double w = p.splitX * f.zoomX / 100.0, h = p.splitY * f.zoomY / 100.0;
    const double x = static_cast<double>(lerpWhole(whole(m.xT), whole(m.xS), r, t));
    const double y = static_cast<double>(lerpWhole(whole(m.yT), whole(m.yS), r, t));
    double left = x, top = y;
    // Only the target anchor counts, and the size comes from splitX and splitY. Anchors 3 and 4
    // are right-aligned and 1, 5 and 6 centred across; 2, 4 and 6 are bottom-aligned and 1 is
    // centred down.
    if (p.anchorTarget == 3 || p.anchorTarget == 4) {
        left = x - w;
    } else if (p.anchorTarget == 1 || p.anchorTarget == 5 || p.anchorTarget == 6) {
        left = x - w / 2;
    }
    if (p.anchorTarget == 2 || p.anchorTarget == 4 || p.anchorTarget == 6) {
        top = y - h;
    } else if (p.anchorTarget == 1) {
        top = y - h / 2;
    }
    f.left = l.ZoomedX(std::trunc(left));
    f.top = l.ZoomedY(std::trunc(top));
    f.right = l.ZoomedX(std::trunc(left + w));
    f.bottom = l.ZoomedY(std::trunc(top + h));
}

// Scroll with the map, and the wrap of a looping map.
void scrollWithMap(Game_Picture& p, Layout& l, PictureFrame& f) {
    // Wrap shifts start at 0 each frame, so a picture that stops following the map does not keep
    // an old shift.
    p.wrapShiftX = p.wrapShiftY = 0;
    double dx = -PictureMapLinks.scrollX(), dy = -PictureMapLinks.scrollY();
    double cx, cy;
    if (f.form == PictureForm::FourCorner) {
        cx = (f.corners[0] + f.corners[2] + f.corners[4] + f.corners[6]) / 4 + dx;
        cy = (f.corners[1] + f.corners[3] + f.corners[5] + f.corners[7]) / 4 + dy;
    } else if (f.form == PictureForm::Rotated) {
        cx = f.pointX + dx;
        cy = f.pointY + dy;
    } else {
        cx = (f.left + f.right) / 2 + dx;
        cy = (f.top + f.bottom) / 2 + dy;
    }
    auto wrap = [](double centre, int64_t span, int64_t screen, int32_t* shift) {
        // Moves the centre by up to two spans so it lands between lower and the screen size. With
        // span 640 and screen 320, a centre of 700 moves by -640 to 60. With span 200 and screen
        // 320, lower is -60 and -100 moves by +200 to 100.
        if (span <= 0) return 0.0;
        const double lower = span < screen ? -static_cast<double>(screen - span) / 2 : 0.0;
        int64_t moved = 0;
        for (int i = 0; i < 2; ++i) {
            if (centre + moved < lower) {
                moved += span;
            } else if (centre + moved > screen) {
                moved -= span;
            }
        }
        *shift = static_cast<int32_t>(moved);
        return static_cast<double>(moved);
    };
    // The range is the screen's own size, also when a 320 x 240 game is
    // drawn at twice the size.
    dx += wrap(cx, PictureMapLinks.loopWidth(), ScreenWidth, &p.wrapShiftX);
    dy += wrap(cy, PictureMapLinks.loopHeight(), ScreenHeight, &p.wrapShiftY);
    f.left += dx;
    f.right += dx;
    f.top += dy;
    f.bottom += dy;
    f.pointX += dx;
    f.pointY += dy;
    l.textX += dx;
    l.textY += dy;
    for (size_t i = 0; i < 4; ++i) {
        f.corners[2 * i] += dx;
        f.corners[2 * i + 1] += dy;
    }
}

// What the picture keeps of the frame: its screen rectangle (a four-corner
// picture's the box around its corners), the corners drawn, and a text's place.
void keepPlace(Game_Picture& p, const Layout& l, PictureFrame& f) {
    // A four-corner picture's rectangle is the box around its placed corners.
    if (f.form == PictureForm::FourCorner) {
        f.left = std::min({f.corners[0], f.corners[2], f.corners[4], f.corners[6]});
        f.right = std::max({f.corners[0], f.corners[2], f.corners[4], f.corners[6]});
        f.top = std::min({f.corners[1], f.corners[3], f.corners[5], f.corners[7]});
        f.bottom = std::max({f.corners[1], f.corners[3], f.corners[5], f.corners[7]});
        for (size_t i = 0; i < 8; ++i)
            p.drawnCorners[i] = f.corners[i];
    }
    if (f.form == PictureForm::Text)
        PlaceTextPicture(p, static_cast<float>(l.textX * PixelScale),
                         static_cast<float>(l.textY * PixelScale));
    p.screenLeft = f.left;
    p.screenRight = f.right;
    p.screenTop = f.top;
    p.screenBottom = f.bottom;
}

}  // namespace

bool PictureGeometry(Game_Picture& p, PictureFrame* out) {
    // Returns false and leaves the frame untouched for erased or not yet shown pictures.
    if (p.erased || p.notYetShown) return false;
    // A total of at least 1 keeps every interpolation's division valid.
    if (p.moveTotal < 1) p.moveTotal = 1;
    if (p.erasing) holdStill(p);
    PictureFrame& f = *out;
    // A negative counter counts as 0, which means the target.
    f.progress = std::max(p.moveCounter, 0);
    f.total = p.moveTotal;
    Layout l;
    l.r = f.progress;
    l.t = f.total;
    slideAndShake(p, l);
    zoomAboutPoint(p, l);
    f.pointZoom = l.pc;
    zoomAngleOpacity(p, l, f);
    // Needs the zoom and angle found by zoomAngleOpacity.
    shiftedPositions(p, f, l);
    // The box is built from the shifted positions and the extra-effect start zooms.
    plainBox(p, l.m, f, l.zxS, l.zyS, l.box);
    f.form = formOf(p, l);
    switch (f.form) {
        case PictureForm::Plain:
            placePlain(l, f);
            break;
        case PictureForm::Rotated:
            placeRotated(p, l, f);
            break;
        case PictureForm::FourCorner:
            placeFourCorner(l, f);
            break;
        case PictureForm::Text:
            placeText(p, l, f);
            break;
        case PictureForm::Primitive:
            placePrimitive(p, l, f);
            break;
    }
    // Scrolling and wrapping come after placement, so they move every form alike.
    if (p.scrollWithMap) scrollWithMap(p, l, f);
    keepPlace(p, l, f);
    return true;
}

// Where a picture stands, for drawing and for the picture information. The
// corners that a four-corner move first gives a plain picture take offsets of
// their own for anchors 4 to 6 (rectOffsetX/Y in picture_move.cpp), on
// purpose: see there.
double PictureAnchorOffsetX(int32_t anchor, double w) {
    // Anchors 1, 5 and 6 centre across and 3 and 4 take the full width. Any other anchor,
    // including 0, adds no offset.
    switch (anchor) {
        case 1:
        case 5:
        case 6:
            return w / 2;
        case 3:
        case 4:
            return w;
        default:
            return 0.0;
    }
}

// Anchor 1 centres down, while 2, 4 and 6 take the full height. Any other anchor adds no offset.
double PictureAnchorOffsetY(int32_t anchor, double h) {
    switch (anchor) {
        case 1:
            return h / 2;
        case 2:
        case 4:
        case 6:
            return h;
        default:
            return 0.0;
    }
}
