/*
 * Starts picture moves and erasures. A call with a delay of 1 or more is queued as a list of
 * integers and does nothing else; otherwise the running move is settled, the targets are set from
 * the arguments and, unless PictureReportsPattern holds, counter and total take the frame count. A
 * four-corner move first turns a plain picture's rectangle into corners, and an erase of 0 frames
 * or fewer finishes at once.
 */
#include "screen/pictures/picture_move.h"

#include <algorithm>

#include "base/engine_state.h"
#include "data/game_basic_data.h"
#include "screen/pictures/picture_effects.h"
#include "screen/pictures/picture_filters.h"
#include "screen/pictures/picture_queue.h"
#include "screen/pictures/picture_show.h"
#include "screen/pictures/picture_sources.h"
#include "screen/pictures/picture_text.h"

namespace {

void setMoveTargets(Game_Picture& p, const PictureMoveArgs& a) {
    // kPictureKeep, a blend of 15 and the tone keep bit leave a target as it was; the zoom changes
    // only when both axes are given.
    if (a.pattern != kPictureKeep) p.patternTarget = a.pattern;
    if (a.opacity != kPictureKeep) p.opacityTarget = a.opacity;
    if (a.angle != kPictureKeep) p.angleTarget = a.angle;
    if (a.blend != 15) p.blendTarget = a.blend;
    if (a.zoomX != kPictureKeep && a.zoomY != kPictureKeep) {
        p.zoomXTarget = a.zoomX;
        p.zoomYTarget = a.zoomY;
    }
    if (!(a.toneWord & kPictureToneKeep)) p.toneTarget = ToneFromWord(a.toneWord);
}

// The anchor offsets by which a four-corner move turns a plain picture's
// rectangle into its first corners. They are not PictureAnchorOffsetX/Y's on
// purpose: anchors 5 and 6 take the whole width here, anchor 6 no height and
// anchor 4 its height for the target state only. A game deforms its pictures
// from the corners these give, so a picture with such an anchor starts its
// deformation where the game's author saw it start.
double rectOffsetX(int32_t anchor, double w) {
    switch (anchor) {
        case 1:
            return w / 2;
        case 3:
        case 4:
        case 5:
        case 6:
            return w;
        default:
            return 0.0;
    }
}

double rectOffsetY(int32_t anchor, double h, bool target) {
    switch (anchor) {
        case 1:
            return h / 2;
        case 2:
            return h;
        case 4:
            return target ? h : 0.0;
        default:
            return 0.0;
    }
}

struct Edges {
    double left, top, right, bottom;
};

Edges edgesOf(double x, double y, int32_t pieceW, int32_t pieceH, double zoomX, double zoomY, int32_t anchor,
              bool target) {
    // A 64-pixel piece at zoom 150 is 96 wide, so anchor 1 puts its left edge at x - 48.
    const double w = pieceW * zoomX / 100.0, h = pieceH * zoomY / 100.0;
    const double left = x - rectOffsetX(anchor, w), top = y - rectOffsetY(anchor, h, target);
    return {left, top, left + w, top + h};
}

// The picture's present rectangle as the corners of a full move.
void cornersFromRectangle(Game_Picture& p) {
    const Edges t = edgesOf(p.xTarget, p.yTarget, p.pieceWidthTarget, p.pieceHeightTarget, p.zoomXTarget,
                            p.zoomYTarget, p.anchorTarget, true);
    Edges e = t;
    // A counter of -1 uses the target edges alone, half a pixel wider and taller at pixel scale 1;
    // otherwise the edges go from target at counter 0 to start when the counter equals the total.
    if (p.moveCounter == -1) {
        if (PixelScale == 1) {
            e.right += 0.5;
            e.bottom += 0.5;
        }
    } else {
        const Edges s = edgesOf(p.xStart, p.yStart, p.pieceWidthStart, p.pieceHeightStart, p.zoomXStart,
                                p.zoomYStart, p.anchorStart, false);
        const double f = static_cast<double>(p.moveCounter) / std::max(p.moveTotal, 1);
        e = {t.left + (s.left - t.left) * f, t.top + (s.top - t.top) * f, t.right + (s.right - t.right) * f,
             t.bottom + (s.bottom - t.bottom) * f};
    }
    // The casts truncate toward zero.
    p.screenLeft = static_cast<int32_t>(e.left);
    p.screenTop = static_cast<int32_t>(e.top);
    p.screenRight = static_cast<int32_t>(e.right);
    p.screenBottom = static_cast<int32_t>(e.bottom);
    // Corner order: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    p.cornerXTarget = {p.screenLeft, p.screenRight, p.screenLeft, p.screenRight};
    p.cornerYTarget = {p.screenTop, p.screenTop, p.screenBottom, p.screenBottom};
    // A move still running settles from where the picture stands.
    p.cornerXStart = p.cornerXTarget;
    p.cornerYStart = p.cornerYTarget;
}

std::vector<int32_t> moveInts(const PictureMoveArgs& a, int32_t kind, bool corners) {
    // Layout: delay, kind, eight corner values or x and y, then pattern, opacity, blend, frames,
    // zoom X, zoom Y, angle, tone word and the relative flag.
    std::vector<int32_t> ints = {a.delay, kind};
    if (corners) {
        ints.insert(ints.end(), a.corners.begin(), a.corners.end());
    } else {
        ints.insert(ints.end(), {a.x, a.y});
    }
    ints.insert(ints.end(), {a.pattern, a.opacity, a.blend, a.frames, a.zoomX, a.zoomY, a.angle, a.toneWord,
                             a.relative ? 1 : 0});
    return ints;
}

void finishErase(Game_Picture& p) {
    ReleaseBakedPicture(p);
    p.erased = 1;
    p.sourceImage = 0;
    p.previousSourceImage = 0;
}

}  // namespace

void MovePicture(Game_Picture& p, const PictureMoveArgs& a) {
    if (a.delay >= 1) {
        QueuePictureCommand(p, moveInts(a, 2, false), "", 1);
        return;
    }
    // SettlePictureMove runs before the targets are set because the relative and corner targets
    // below build on the start values.
    SettlePictureMove(p, p.fourCorner != 0, p.fourCorner == 0);
    p.anchorStart = p.anchorTarget;
    if (!p.fourCorner) {
        p.xTarget = a.x + (a.relative ? p.xStart : 0.0);
        p.yTarget = a.y + (a.relative ? p.yStart : 0.0);
    } else if (a.relative) {
        for (size_t i = 0; i < 4; ++i) {
            p.cornerXTarget[i] = p.cornerXStart[i] + a.x;
            p.cornerYTarget[i] = p.cornerYStart[i] + a.y;
        }
    } else {
        // An absolute move shifts every corner so their integer mean lands on x, y: corners at x
        // 0, 100, 0, 100 have mean 50, so x 200 moves each by 150.
        int64_t sumX = 0, sumY = 0;
        for (size_t i = 0; i < 4; ++i) {
            sumX += static_cast<int64_t>(p.cornerXStart[i]);
            sumY += static_cast<int64_t>(p.cornerYStart[i]);
        }
        const double dx = static_cast<double>(a.x - sumX / 4), dy = static_cast<double>(a.y - sumY / 4);
        for (size_t i = 0; i < 4; ++i) {
            p.cornerXTarget[i] = p.cornerXStart[i] + dx;
            p.cornerYTarget[i] = p.cornerYStart[i] + dy;
        }
    }
    setMoveTargets(p, a);
    // A text picture's size targets are remeasured after the other targets are set.
    if (p.textFlag) {
        int32_t w = 0, h = 0;
        MeasureTextPicture(p, &w, &h);
        p.pieceWidthTarget = w;
        p.pieceHeightTarget = h;
    }
    // When PictureReportsPattern holds, counter and total keep their values.
    if (PictureReportsPattern(p)) return;
    p.moveCounter = p.moveTotal = a.frames;
}

void MovePictureFull(Game_Picture& p, const PictureMoveArgs& a) {
    if (a.delay >= 1) {
        QueuePictureCommand(p, moveInts(a, 6, true), "", 1);
        return;
    }
    // Text and primitive pictures take a plain move to the first corner's position.
    if (p.textFlag || p.primitiveFlag) {
        PictureMoveArgs plain = a;
        plain.x = a.corners[0];
        plain.y = a.corners[1];
        MovePicture(p, plain);
        return;
    }
    // A plain picture gets corners from its present rectangle before settling, and fourCorner is
    // set only after the new targets.
    if (!p.fourCorner) cornersFromRectangle(p);
    SettlePictureMove(p, true, false);
    p.anchorStart = p.anchorTarget;
    for (size_t i = 0; i < 4; ++i) {
        p.cornerXTarget[i] = a.corners[2 * i] + (a.relative ? p.cornerXStart[i] : 0.0);
        p.cornerYTarget[i] = a.corners[2 * i + 1] + (a.relative ? p.cornerYStart[i] : 0.0);
    }
    setMoveTargets(p, a);
    if (PictureReportsPattern(p)) return;
    p.moveCounter = p.moveTotal = a.frames;
    p.fourCorner = 1;
}

void ErasePicture(Game_Picture& p, int32_t frames, int32_t delay, int32_t toneWord) {
    if (delay >= 1) {
        QueuePictureCommand(p, {delay, 3, frames, toneWord}, "", 2);
        return;
    }
    // While erasing is set, a further erase does nothing.
    if (p.erasing) return;
    p.moveCounter = p.moveTotal = frames;
    p.toneStart = p.toneTarget;
    if (!(toneWord & kPictureToneKeep)) p.toneTarget = ToneFromWord(toneWord);
    p.erasing = 1;
    // With frames above 0 the erase runs over the move; 0 or fewer finish it now.
    if (frames > 0) return;
    finishErase(p);
    // For data version 330 or later an immediate erase also applies effect 25 and resets the draw
    // priority to 0.
    if (LoadedBasicData.DataVersion >= 330) {
        ApplyPictureEffect(p, 25, 0, 0, 0, 0);
        p.drawPriority = 0;
    }
}

void ErasePictureNow(Game_Picture& p) {
    MarkPictureFileForRelease(0, p.number, p.fileName);
    finishErase(p);
    // notYetShown is set as well as erased, after the file is marked for release.
    p.notYetShown = 1;
}
