/*
 * Answers event scripts' questions about one picture at the present point of its move. Many items
 * interpolate between the picture's target and start fields with the counter r and total t, the
 * position and corner items also take off the map scroll, and results pass through whole to stay
 * in 32-bit range. The mouse-over item draws the picture first and then tests the mouse against
 * its screen rectangle, its drawn corners or their rotation, using the angle sums of angleSum. The
 * movie items read the source image through the Mov calls.
 */
#include "screen/pictures/picture_info.h"

#include <algorithm>
#include <cmath>

#include "base/engine_state.h"
#include "data/game_basic_data.h"
#include "platform/images/mov.h"
#include "screen/pictures/picture_effects.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_map_links.h"
#include "screen/pictures/picture_render.h"
#include "screen/pictures/picture_text.h"
#include "screen/screen_shell_links.h"

namespace {

// 2π less 0.05: the angles around a point inside a polygon add up to 2π.
constexpr double kFullTurn = 6.233185307;

// A vector from the mouse position to one corner of the picture.
struct Vec {
    double x, y;
};

// The angles between successive vectors around a polygon; a vector shorter
// than a pixel puts the point on a corner, which counts as inside.
double angleSum(const Vec* v, int n, bool* onCorner) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const Vec a = v[i], b = v[(i + 1) % n];
        // Lengths are truncated to whole pixels, so a corner less than one pixel from the mouse
        // gives 0 and ends the sum at once.
        const double la = std::trunc(std::hypot(a.x, a.y)), lb = std::trunc(std::hypot(b.x, b.y));
        if (la == 0.0 || lb == 0.0) {
            *onCorner = true;
            return 0.0;
        }
        // The cosine is clamped to -1..1 because the truncated lengths can push the quotient just
        // outside the range acos accepts.
        sum += std::acos(std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.0, 1.0));
    }
    return sum;
}

int32_t mouseOver(Game_Picture& p) {
    if (p.erased) return 0;
    // Drawing comes before the screen edges and drawn corners below are read.
    DrawPicture(p, 0);
    int32_t mx = 0, my = 0;
    ScreenShellLinks.mousePosition(&mx, &my);
    const int32_t r = std::max(p.moveCounter, 0), t = std::max(p.moveTotal, 1);
    // Angles are in tenths of a degree: 900 gives 900·π/1800 = π/2.
    const double theta = (InterpolateInt(p.angleTarget, p.angleStart, r, t) + CurrentValue(p.extraAngle)) *
                         3.1415926535 / 1800.0;
    // For data version 230 or later, a picture that is not primitive and is four-cornered or
    // turned gets the exact test; other pictures fall to the box tests at the end.
    if (LoadedBasicData.DataVersion >= 230 && !p.primitiveFlag && (p.fourCorner || theta != 0.0)) {
        bool onCorner = false;
        if (p.fourCorner) {
            Vec v[4];
            for (size_t i = 0; i < 4; ++i)
                v[i] = {p.drawnCorners[2 * i] - mx, p.drawnCorners[2 * i + 1] - my};
            double largest = 0.0;
            // Each triangle leaves out one corner; the mouse is inside when it touches a corner or
            // any triangle's angle sum passes kFullTurn, since outside a triangle the sum stays
            // below 2π.
            for (size_t skip = 0; skip < 4; ++skip) {
                Vec tri[3];
                int n = 0;
                for (size_t i = 0; i < 4; ++i)
                    if (i != skip) tri[n++] = v[i];
                largest = std::max(largest, angleSum(tri, 3, &onCorner));
                if (onCorner || largest > kFullTurn) return 1;
            }
            return 0;
        }
        // The rectangle turns about its centre truncated to a whole pixel: left 0 and right 101
        // give 50.
        const double cx = std::trunc((p.screenLeft + p.screenRight) * 0.5);
        const double cy = std::trunc((p.screenTop + p.screenBottom) * 0.5);
        const Vec corners[4] = {{p.screenLeft, p.screenTop},
                                {p.screenRight, p.screenTop},
                                {p.screenRight, p.screenBottom},
                                {p.screenLeft, p.screenBottom}};
        Vec v[4];
        const double c = std::cos(theta), s = std::sin(theta);
        for (int i = 0; i < 4; ++i) {
            const double dx = corners[i].x - cx, dy = corners[i].y - cy;
            v[i] = {cx + dx * c - dy * s - mx, cy + dy * c + dx * s - my};
        }
        const double sum = angleSum(v, 4, &onCorner);
        return onCorner || sum > kFullTurn ? 1 : 0;
    }
    // Without the exact test a four-cornered picture is judged by the box of its truncated drawn
    // corners, edges included.
    if (p.fourCorner) {
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (size_t i = 0; i < 4; ++i) {
            minX = std::min(minX, std::trunc(p.drawnCorners[2 * i]));
            maxX = std::max(maxX, std::trunc(p.drawnCorners[2 * i]));
            minY = std::min(minY, std::trunc(p.drawnCorners[2 * i + 1]));
            maxY = std::max(maxY, std::trunc(p.drawnCorners[2 * i + 1]));
        }
        return mx >= minX && mx <= maxX && my >= minY && my <= maxY ? 1 : 0;
    }
    return std::min(p.screenLeft, p.screenRight) <= mx && mx <= std::max(p.screenLeft, p.screenRight) &&
                   std::min(p.screenTop, p.screenBottom) <= my && my <= std::max(p.screenTop, p.screenBottom)
               ? 1
               : 0;
}

// Total frames times frame time, divided by 1000 and truncated, with a frame time of 0 or less
// counted as 1: 300 frames of 33 give 9.
int32_t movieLength(const Game_Picture& p) {
    const int64_t frames = Mov_GetTotalFrames(p.sourceImage);
    int64_t frameTime = Mov_GetFrameTime(p.sourceImage);
    if (frameTime <= 0) frameTime = 1;
    return static_cast<int32_t>(std::clamp<int64_t>(frames * frameTime / 1000, INT32_MIN, INT32_MAX));
}

// Clamps before the cast, since converting a double outside the int32 range is undefined.
int32_t whole(double v) {
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

int32_t GetPictureInfo(Game_Picture& p, int32_t item) {
    // r is kept at 0 or above and t at 1 or above, so no interpolation divides by zero.
    const int32_t r = std::max(p.moveCounter, 0), t = std::max(p.moveTotal, 1);
    const int32_t sx = p.scrollWithMap ? PictureMapLinks.scrollX() : 0;
    const int32_t sy = p.scrollWithMap ? PictureMapLinks.scrollY() : 0;
    // A four-cornered picture's position is the integer mean of its interpolated corners (x
    // corners 0, 100, 0, 100 give 50); shift and scroll are applied in 64 bits before clamping.
    auto position = [&](double target, double start, const std::array<double, 4>& cT,
                        const std::array<double, 4>& cS, int32_t shift, int32_t scroll) {
        int64_t v = 0;
        if (p.fourCorner) {
            for (size_t i = 0; i < 4; ++i)
                v += InterpolateInt(whole(cT[i]), whole(cS[i]), r, t);
            v /= 4;
        } else {
            v = InterpolateInt(whole(target), whole(start), r, t);
        }
        return static_cast<int32_t>(std::clamp<int64_t>(v + shift - scroll, INT32_MIN, INT32_MAX));
    };
    // -1 without corners; otherwise target at r = 0 and start at r = t, so target 100, start 0, r
    // 5, t 10 give 50 before the scroll.
    auto corner = [&](double target, double start, int32_t scroll) {
        if (!p.fourCorner) return -1;
        return whole(target + (start - target) * r / t - scroll);
    };
    const double zoomX = InterpolateDouble(p.zoomXTarget, p.zoomXStart, r, t);
    const double zoomY = InterpolateDouble(p.zoomYTarget, p.zoomYStart, r, t);
    switch (item) {
        case 0:
            return position(p.xTarget, p.xStart, p.cornerXTarget, p.cornerXStart, p.wrapShiftX, sx);
        case 1:
            return position(p.yTarget, p.yStart, p.cornerYTarget, p.cornerYStart, p.wrapShiftY, sy);
        case 2:
            return p.primitiveFlag ? whole(p.splitX * p.zoomXTarget / 100.0) : p.pieceWidthTarget;
        case 3:
            return p.primitiveFlag ? whole(p.splitY * p.zoomYTarget / 100.0) : p.pieceHeightTarget;
        case 4:
            return p.patternTarget;
        case 5:
            return InterpolateInt(p.opacityTarget, p.opacityStart, r, t);
        case 6:
            return InterpolateInt(p.angleTarget, p.angleStart, r, t);
        case 7:
            // One zoom for both axes: X unless it is exactly 100, so zoom X 100 and Y 150 report
            // 150.
            return zoomX == 100.0 ? whole(zoomY) : whole(zoomX);
        case 8:
            return mouseOver(p);
        case 9:
            // An erasing picture still counts as shown while its counter is above 0.
            if (p.erased) return 0;
            if (!p.erasing) return 1;
            return p.moveCounter > 0 ? 1 : 0;
        case 10:
            return p.textFlag ? TextPictureRevealed(p) : -1;
        case 11:
            return whole(zoomX);
        case 12:
            return whole(zoomY);
        case 13:
        case 15:
        case 17:
        case 19: {
            // Odd items 13 to 19 are the X of corners 0 to 3 and even items 14 to 20 their Y: item
            // 17 gives (17 - 13) / 2 = 2.
            const size_t i = static_cast<size_t>(item - 13) / 2;
            return corner(p.cornerXTarget[i], p.cornerXStart[i], sx);
        }
        case 14:
        case 16:
        case 18:
        case 20: {
            const size_t i = static_cast<size_t>(item - 14) / 2;
            return corner(p.cornerYTarget[i], p.cornerYStart[i], sy);
        }
        case 21: {
            const int32_t now = Mov_Tell(p.sourceImage);
            if (p.moviePlaying != 0) return now;
            const int32_t length = movieLength(p);
            // A stopped movie within 24 of its length reports the whole length: length 1000 and
            // position 980 give 1000.
            return length > 0 && int64_t{length} - now <= 24 ? length : now;
        }
        case 22:
            return movieLength(p);
        case 23:
            return p.drawPriority;
        case 24: {
            static const int32_t kCodes[] = {0, 11, 2, 20, 22, 10, 12};
            return p.anchorTarget >= 0 && p.anchorTarget <= 6 ? kCodes[p.anchorTarget] : 0;
        }
        default:
            return -1;
    }
}

int32_t PictureInformation(int32_t number, int32_t item) {
    Game_Picture* p = FindPicture(number);
    if (!p) return item == 9 ? 0 : -1;
    return GetPictureInfo(*p, item);
}
