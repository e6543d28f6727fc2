/*
 * Carries out the picture shows: plain image or primitive, four-corner and text, each over a range
 * of numbers. showRange creates missing pictures in number order, runs one show on each, records
 * its origin and then rebuilds the index. A show with a delay of 1 or more is only queued as
 * integers plus a name. Otherwise a show resets the picture's flags and checks the piece limits.
 * It then applies the map-scroll option, loads the source, calls SettlePictureMove so the current
 * state becomes the start, sets new targets and starts a move of a.frames frames. A picture that
 * had no source image before starts from opacity 0 at the given place.
 */
#include "screen/pictures/picture_show.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "data/game_basic_data.h"
#include "platform/images/img.h"
#include "platform/images/mov.h"
#include "screen/pictures/picture_filters.h"
#include "screen/pictures/picture_geometry.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_map_links.h"
#include "screen/pictures/picture_queue.h"
#include "screen/pictures/picture_sources.h"
#include "screen/pictures/picture_text.h"
#include "state/screen_effects.h"
#include "state/system_state.h"
#include "texts/localized_text.h"
#include "variables/game_variables.h"

namespace {

// rfind starting at position 0 can only match at the start.
bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// An optional sign, then digits; 0 when there are none.
int32_t leadingNumber(const std::string& text, size_t from = 0) {
    size_t i = from;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        v = std::min<int64_t>(v * 10 + (text[i] - '0'), INT32_MAX);
        ++i;
    }
    return static_cast<int32_t>(negative ? -v : v);
}

int32_t truncated(double v) {
    // Saturates at the int32 range; the cast then truncates toward zero.
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

int32_t scrollX() {
    return PictureMapLinks.scrollX();
}

int32_t scrollY() {
    return PictureMapLinks.scrollY();
}

void report(const std::string& first, const std::string& second) {
    ReportError(true, first, second, ErrorLocationText());
}

// Whole-pixel anchor offsets, truncated as the picture's integer sizes are.
int32_t anchorOffsetX(int32_t anchor, int32_t w) {
    // The cast drops any fraction of the offset, so 12.5 becomes 12.
    return static_cast<int32_t>(PictureAnchorOffsetX(anchor, w));
}

int32_t anchorOffsetY(int32_t anchor, int32_t h) {
    return static_cast<int32_t>(PictureAnchorOffsetY(anchor, h));
}

// A shape name sets the shape; false for a name that is no shape.
bool readShape(Game_Picture& p, const std::string& name) {
    // framable is cleared for lines and gradients, so "FRAME" in their names has no effect.
    bool framable = true;
    if (startsWith(name, "<SQUARE>")) {
        p.shapeKind = 0;
    } else if (startsWith(name, "<LINE>")) {
        p.shapeKind = 1;
        p.lineThickness = 1;
        framable = false;
    } else if (startsWith(name, "<LINE-")) {
        p.shapeKind = 1;
        // The number starts at index 6, after "<LINE-". "<LINE-3>" gives thickness 3, and
        // "<LINE-0>" or no digits gives 1.
        p.lineThickness = std::max(leadingNumber(name, 6), 1);
        framable = false;
    } else if (startsWith(name, "<CIRCLE>")) {
        p.shapeKind = 2;
    } else if (startsWith(name, "<TRI-")) {
        p.shapeKind = 3;
        // A direction's index plus 1 is the parameter: DOWN 1, LEFT 2, RIGHT 3, UP 4.
        static const char* const kDirections[] = {"DOWN>", "LEFT>", "RIGHT>", "UP>"};
        bool known = false;
        for (int32_t i = 0; i < 4; ++i) {
            if (name.compare(5, std::char_traits<char>::length(kDirections[i]), kDirections[i]) == 0) {
                p.shapeParameter = i + 1;
                known = true;
                break;
            }
        }
        // An unknown direction is reported, but the function still returns true with shapeKind 3
        // and the old shapeParameter.
        if (!known)
            ReportError(
                true,
                LocalizedText("[ピクチャ表示] <TRI-?\?\?>で入力可能な?\?\?は DOWN,LEFT,RIGHT,UP のみです"),
                name, ErrorLocationText());
    } else if ((startsWith(name, "<GRADX-") || startsWith(name, "<GRADY-")) && name.size() == 15) {
        // The name is exactly 15 characters, as in "<GRADX-999-000>". Index 5 is X or Y, and the
        // digits at 7 to 9 and 11 to 13 join into one number, here 999000.
        p.shapeKind = name[5] == 'X' ? 4 : 5;
        const std::string digits = name.substr(7, 3) + name.substr(11, 3);
        p.shapeParameter = leadingNumber(digits);
        framable = false;
    } else {
        ReportError(
            true,
            std::string(LocalizedText("[ピクチャ表示]対応する図形モードがありません　＞　")) + "FileName",
            LocalizedText("選択例一覧=>[<SQUARE><LINE><TRI-?\?>(?\?=UP/DOWN/LEFT/RIGHT) "
                          "<CIRCLE><GRADX-999-000><GRADY-911-119>]"),
            ErrorLocationText());
        // A name that is no shape makes ShowPicture erase the picture.
        return false;
    }
    // "FRAME" anywhere in the name sets shapeFill to 0 for squares, circles and triangles.
    if (framable && name.find("FRAME") != std::string::npos) p.shapeFill = 0;
    return true;
}

// "<CUT/X" x1 "-" x2 "/Y" y1 "-" y2 ">" name: the cut rectangle, and the name after it.
void readCut(Game_Picture& p, std::string& name) {
    // The search for x1's separator starts at 7, one past x1's first digit, so a leading minus on
    // x1 is not taken for the separator. For the same reason the y search starts at slashY + 3.
    // Each position is capped at the name's size, so every substr below starts within the string.
    const size_t dash1 = std::min(name.find('-', 7), name.size());
    const size_t slashY = std::min(name.find("/Y", dash1), name.size());
    const size_t dash2 = std::min(name.find('-', slashY + 3), name.size());
    const size_t close = name.find('>', dash2);
    // For "<CUT/X10-50/Y20-80>pic.png", dash1 is 8, slashY 11, dash2 15 and close 18. This gives
    // x1 10, x2 50, y1 20, and y2 80 from "80>pic.png".
    const int32_t x1 = leadingNumber(name.substr(6, dash1 - 6));
    const int32_t x2 =
        leadingNumber(name.substr(std::min(dash1 + 1, name.size()), slashY - std::min(dash1 + 1, slashY)));
    const int32_t y1 =
        leadingNumber(name.substr(std::min(slashY + 2, name.size()), dash2 - std::min(slashY + 2, dash2)));
    const int32_t y2 = leadingNumber(name.substr(std::min(dash2 + 1, name.size())));
    p.cutX = x1;
    // The width is x2 - x1, worked in 64 bits and saturated. The example gives cutX 10, width 40,
    // cutY 20 and height 60, and the name becomes "pic.png".
    p.cutWidth = static_cast<int32_t>(std::clamp<int64_t>(int64_t{x2} - x1, INT32_MIN, INT32_MAX));
    p.cutY = y1;
    p.cutHeight = static_cast<int32_t>(std::clamp<int64_t>(int64_t{y2} - y1, INT32_MIN, INT32_MAX));
    p.cutFlag = 1;
    if (close != std::string::npos) name = name.substr(close + 1);
}

// The cut stays inside the piece: a rectangle outside it would cut nothing.
void clampCut(Game_Picture& p) {
    const int32_t w = p.pieceWidthTarget, h = p.pieceHeightTarget;
    // The corner is kept inside 0 to size - 1. Each size is kept between 1 and what remains of the
    // piece. For a 100 by 80 piece with cutX 90 and width 40, the width becomes 10, and so does
    // the piece width.
    p.cutX = std::clamp(std::min(p.cutX, w - 1), 0, std::max(w - 1, 0));
    p.cutY = std::clamp(std::min(p.cutY, h - 1), 0, std::max(h - 1, 0));
    p.cutWidth = std::max(std::min(p.cutWidth, std::max(1, w - p.cutX)), 1);
    p.cutHeight = std::max(std::min(p.cutHeight, std::max(1, h - p.cutY)), 1);
    p.pieceWidthTarget = std::min(p.pieceWidthTarget, p.cutWidth);
    p.pieceHeightTarget = std::min(p.pieceHeightTarget, p.cutHeight);
}

// Shows of images check the piece limits; false when the show must end.
bool checkPieces(Game_Picture& p, PictureShowArgs& a) {
    // A split below 1 is raised to 1. It is reported only in test play.
    if (a.splitX < 1 || a.splitY < 1) {
        if (TestPlay)
            report(FormatText(LocalizedText("[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ %d が分割数(ｻｲｽﾞ)0以下です！ > 横%d 縦%d"),
                              p.number, a.splitX, a.splitY),
                   LocalizedText("ディレイを使用していた場合は↓と位置が変わることがあります"));
        a.splitX = std::max(a.splitX, 1);
        a.splitY = std::max(a.splitY, 1);
    }
    // The product is taken in 64 bits so a large split cannot overflow. At or above
    // kMaxPicturePieces, the picture is flagged erased and the show stops.
    const int64_t pieces = int64_t{a.splitX} * a.splitY;
    if (pieces >= kMaxPicturePieces) {
        report(FormatText(LocalizedText("【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"),
                          p.number, a.splitX, a.splitY),
               LocalizedText("このピクチャは表示されません。分割数は1万個以内にしてください！"));
        p.erased = 1;
        return false;
    }
    // The new pieces plus the image handles already in use must stay below kMaxImageHandles.
    if (pieces + Img_CountHandles() >= kMaxImageHandles) {
        ReportImageHandleLimit();
        p.erased = 1;
        return false;
    }
    return true;
}

// The scroll offset of a picture held in map coordinates, added or removed
// on the given coordinates; sets or clears the scroll flag.
void applyScrollOption(Game_Picture& p, int32_t blendWord, bool relative, int32_t* xs, int32_t* ys,
                       int count) {
    // Shifts the coordinates by the map scroll in 64 bits, then saturates them to int32.
    auto shift = [&](int32_t sign) {
        for (int i = 0; i < count; ++i) {
            xs[i] = static_cast<int32_t>(
                std::clamp<int64_t>(xs[i] + int64_t{sign} * scrollX(), INT32_MIN, INT32_MAX));
            ys[i] = static_cast<int32_t>(
                std::clamp<int64_t>(ys[i] + int64_t{sign} * scrollY(), INT32_MIN, INT32_MAX));
        }
    };
    // Bit 0x100 of the blend word asks for map coordinates. The scroll is added (for example x 10
    // at scroll 320 gives 330) unless a relative show targets a picture that already scrolls.
    // Turning the bit off clears the flag, and for a relative show the scroll is subtracted.
    if (blendWord & 0x100) {
        if (!(relative && p.scrollWithMap)) shift(1);
        p.scrollWithMap = 1;
    } else if (p.scrollWithMap) {
        p.scrollWithMap = 0;
        if (relative) shift(-1);
    }
}

// shapeKind and specialSource go to -1, and the cut is cleared. The nearest filter comes from the
// system default, so nothing from an earlier show carries over.
void resetForShow(Game_Picture& p, bool primitive, bool text) {
    p.notYetShown = 0;
    p.erased = 0;
    p.erasing = 0;
    p.textFlag = text ? 1 : 0;
    p.primitiveFlag = primitive ? 1 : 0;
    p.shapeKind = -1;
    p.shapeFill = 1;
    p.specialSource = -1;
    p.cutFlag = 0;
    p.nearestFilter = SystemState.PictureNearestFilter;
}

// The image source of a show: cut form, capture, file. False when it failed.
bool loadImage(Game_Picture& p, const PictureShowArgs& a, std::string& name) {
    // The cut prefix is parsed first, so the rest of the name is what is checked for a capture and
    // then loaded.
    if (startsWith(name, "<CUT/X") && name.size() >= 14) readCut(p, name);
    if (startsWith(name, "<SCREENSHOT>")) {
        // A capture has specialSource 2. When CaptureScreenForPicture(2) returns 1, the pictures
        // showing this name are reloaded. A save later erases any picture whose specialSource is
        // at least 1.
        p.specialSource = 2;
        SystemState.ScreenCaptureForPictures.request = 1;
        if (CaptureScreenForPicture(2) == 1) ReloadPicturesOfFile(name);
    }
    if (!LoadPictureSource(p, a.splitX, a.splitY, name)) {
        p.erased = 1;
        return false;
    }
    // The cut can be clamped only after the load, once the piece size is known.
    if (p.cutFlag) clampCut(p);
    return true;
}

// Each corner is frozen where it is drawn now, part way through any move. The plain position
// becomes the corners' average: x corners 0, 100, 0 and 100 give 50.
void leaveFourCorner(Game_Picture& p) {
    p.fourCorner = 0;
    double sumX = 0.0, sumY = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        if (p.moveCounter > 0) {
            p.cornerXStart[i] = InterpolateInt(truncated(p.cornerXTarget[i]), truncated(p.cornerXStart[i]),
                                               p.moveCounter, p.moveTotal);
            p.cornerYStart[i] = InterpolateInt(truncated(p.cornerYTarget[i]), truncated(p.cornerYStart[i]),
                                               p.moveCounter, p.moveTotal);
        } else {
            p.cornerXStart[i] = p.cornerXTarget[i];
            p.cornerYStart[i] = p.cornerYTarget[i];
        }
        sumX += p.cornerXStart[i];
        sumY += p.cornerYStart[i];
    }
    p.xTarget = p.xStart = sumX * 0.25;
    p.yTarget = p.yStart = sumY * 0.25;
}

// A show of another name lets the old one go and keeps the new one cached.
void takeName(Game_Picture& p, const std::string& name, bool mayLeaveFourCorner) {
    // Only a different name releases the old file and may leave four-corner mode. The new name is
    // marked every time.
    if (name != p.fileName) {
        MarkPictureFileForRelease(0, p.number, p.previousFileName);
        if (mayLeaveFourCorner && p.fourCorner) leaveFourCorner(p);
    }
    p.fileName = name;
    p.previousFileName = name;
    MarkPictureFileForRelease(-1, p.number, p.fileName);
}

// The plain position does not jump when only the anchor changes.
void keepPlaceOnAnchorChange(Game_Picture& p, int32_t anchor) {
    const int32_t w = p.pieceWidthTarget, h = p.pieceHeightTarget;
    const float dx = static_cast<float>(anchorOffsetX(p.anchorTarget, w) - anchorOffsetX(anchor, w)) *
                     static_cast<float>(p.zoomXStart / 100.0);
    const float dy = static_cast<float>(anchorOffsetY(p.anchorTarget, h) - anchorOffsetY(anchor, h)) *
                     static_cast<float>(p.zoomYStart / 100.0);
    p.xStart -= static_cast<int32_t>(dx);
    p.yStart -= static_cast<int32_t>(dy);
}

void setTargets(Game_Picture& p, const PictureShowArgs& a, int32_t blend, bool zoomAndAngle) {
    if (a.pattern != kPictureKeep) p.patternTarget = a.pattern;
    if (a.opacity != kPictureKeep) p.opacityTarget = a.opacity;
    if (zoomAndAngle) {
        if (a.zoomX != kPictureKeep) p.zoomXTarget = a.zoomX;
        if (a.zoomY != kPictureKeep) p.zoomYTarget = a.zoomY;
        if (a.angle != kPictureKeep) p.angleTarget = a.angle;
    }
    // A blend of 15 (all four low bits set) keeps the current blend. The anchor is always
    // replaced, and the tone is replaced unless the tone word has the keep bit.
    if (blend != 15) p.blendTarget = blend;
    p.anchorTarget = static_cast<int16_t>(a.anchor);
    if (!(a.toneWord & kPictureToneKeep)) p.toneTarget = ToneFromWord(a.toneWord);
}

// A first show fades in from opacity 0 at the given place.
void firstShowStarts(Game_Picture& p, const PictureShowArgs& a, int32_t blend) {
    p.blendStart = blend;
    // The pattern and blend start at once. The zoom starts at its target, and only the opacity
    // moves, up from 0.
    p.patternStart = a.pattern;
    p.opacityStart = 0;
    p.zoomXStart = p.zoomXTarget;
    p.zoomYStart = p.zoomYTarget;
    if (!(a.toneWord & kPictureToneKeep)) p.toneStart = p.toneTarget;
}

void finishShow(Game_Picture& p, const PictureShowArgs& a) {
    p.pieceWidthStart = p.pieceWidthTarget;
    p.pieceHeightStart = p.pieceHeightTarget;
    p.anchorStart = static_cast<int16_t>(a.anchor);
}

void startMove(Game_Picture& p, int32_t frames) {
    // A new move also resets the wrap shifts.
    p.moveCounter = p.moveTotal = frames;
    p.wrapShiftX = p.wrapShiftY = 0;
}

// The queued layout is delay, kind, an optional split, then x and y or the corner values, then ten
// more values. A plain show gives 16 ints and a text show 14.
std::vector<int32_t> showInts(const PictureShowArgs& a, int32_t kind, bool withSplit, bool corners) {
    std::vector<int32_t> ints = {a.delay, kind};
    if (withSplit) ints.insert(ints.end(), {a.splitX, a.splitY});
    if (corners) {
        ints.insert(ints.end(), a.corners.begin(), a.corners.end());
    } else {
        ints.insert(ints.end(), {a.x, a.y});
    }
    ints.insert(ints.end(), {a.pattern, a.opacity, a.blendWord, a.frames, a.zoomX, a.zoomY, a.angle, a.anchor,
                             a.toneWord, a.relative ? 1 : 0});
    return ints;
}

template <class Setup>
void showRange(int32_t first, int32_t last, Setup setup) {
    // A span of 10000 or more numbers is reported, but the show still runs. A reversed range does
    // nothing, and at most kMaxPicturesPerShow pictures are shown.
    if (std::llabs(int64_t{first} - last) >= 10000)
        report(LocalizedText(
                   "[ピクチャ表示] "
                   "10000枚以上のピクチャを同時表示しようとしています！　クラッシュの危険性があります！"),
               FormatText("%d - %d", first, last));
    if (first > last) return;
    const int64_t count = std::min<int64_t>(int64_t{last} - first + 1, kMaxPicturesPerShow);
    std::vector<Game_Picture>& pictures = Game_PictureList.pictures;
    int32_t i = FindPictureIndex(first);
    for (int64_t k = 0; k < count; ++k, ++i) {
        const int32_t number = static_cast<int32_t>(first + k);
        // i advances with k. A picture already at i with this number is reused; otherwise a new
        // one is inserted at i. This keeps the list in number order as long as it held that order
        // from i onward.
        Game_Picture* p =
            static_cast<size_t>(i) < pictures.size() && pictures[static_cast<size_t>(i)].number == number
                ? &pictures[static_cast<size_t>(i)]
                : &InsertPictureAt(i, number);
        setup(*p);
        NotePictureShowOrigin(*p);
    }
    // Insertions shift the indexes, so the index is rebuilt once after the whole range.
    RebuildPictureIndex();
    PictureOrderChanged = 1;
}

}  // namespace

void ReportImageHandleLimit() {
    ReportError(true,
                LocalizedText("総スプライト数が32000を超えました！　これ以上は正常に表示されません。"
                              "表示中のピクチャや、ピクチャの分割数を減らしてください"),
                ErrorLocationText(), "");
}

void SettlePictureMove(Game_Picture& p, bool corners, bool settleOpacity) {
    // The counter drops by TicksPerFrame and never goes below -1. While it is still positive, each
    // start value moves toward its target.
    p.moveCounter = static_cast<int32_t>(std::max<int64_t>(-1, int64_t{p.moveCounter} - TicksPerFrame));
    const int32_t c = p.moveCounter, t = p.moveTotal;
    if (c > 0) {
        if (corners) {
            for (size_t i = 0; i < 4; ++i) {
                p.cornerXStart[i] =
                    InterpolateInt(truncated(p.cornerXTarget[i]), truncated(p.cornerXStart[i]), c, t);
                p.cornerYStart[i] =
                    InterpolateInt(truncated(p.cornerYTarget[i]), truncated(p.cornerYStart[i]), c, t);
            }
        } else {
            p.xStart = InterpolateInt(truncated(p.xTarget), truncated(p.xStart), c, t);
            p.yStart = InterpolateInt(truncated(p.yTarget), truncated(p.yStart), c, t);
        }
        p.zoomXStart = InterpolateDouble(p.zoomXTarget, p.zoomXStart, c, t);
        p.zoomYStart = InterpolateDouble(p.zoomYTarget, p.zoomYStart, c, t);
        p.angleStart = InterpolateInt(p.angleTarget, p.angleStart, c, t);
        for (size_t i = 0; i < 3; ++i)
            p.toneStart[i] = InterpolateInt(p.toneTarget[i], p.toneStart[i], c, t);
        // Opacity is interpolated only on request; a show passes false so its fade-in is kept.
        // Pattern and blend do not interpolate; they change only when the move ends.
        if (settleOpacity) p.opacityStart = InterpolateInt(p.opacityTarget, p.opacityStart, c, t);
        return;
    }
    // At the end of a move every start equals its target. The move then rests with the counter at
    // 0 or below.
    if (corners) {
        p.cornerXStart = p.cornerXTarget;
        p.cornerYStart = p.cornerYTarget;
    } else {
        p.xStart = p.xTarget;
        p.yStart = p.yTarget;
    }
    p.patternStart = p.patternTarget;
    p.opacityStart = p.opacityTarget;
    p.blendStart = p.blendTarget;
    p.zoomXStart = p.zoomXTarget;
    p.zoomYStart = p.zoomYTarget;
    p.angleStart = p.angleTarget;
    p.toneStart = p.toneTarget;
}

bool PictureReportsPattern(const Game_Picture& p) {
    if (p.textFlag || p.primitiveFlag) return false;
    const int64_t count = static_cast<int64_t>(p.pieces.size());
    // Text and primitive pictures are never checked. The check fails when the pattern is above the
    // piece count: with 4 pieces, pattern 5 is reported and pattern 4 is not. The shows then
    // return before starting the move.
    if (count <= 0 || count >= p.patternTarget) return false;
    ReportError(
        true,
        FormatText(LocalizedText("ｴﾗｰ【ピクチャ】パターン番号が大きすぎます！ >ID%d パターン%d(Max%d)"),
                   p.number, p.patternTarget, static_cast<int32_t>(count)),
        LocalizedText("※ディレイが設定されていた場合は、↓の位置とは異なります"), ErrorLocationText());
    return true;
}

void NotePictureShowOrigin(Game_Picture& p) {
    p.showOrigin = {CurrentMapId(), RunningCommandLocation.mapEventId, RunningCommandLocation.commonEventId,
                    RunningCommandLocation.line};
}

void ShowPictureRange(int32_t first, int32_t last, std::string name, const PictureShowArgs& args,
                      bool primitive) {
    // The name is taken by value because each picture's show gets its own copy to change.
    const int32_t kind = primitive ? kQueueShowPrimitive : kQueueShowImage;
    showRange(first, last, [&](Game_Picture& p) { ShowPicture(p, args, kind, name); });
}

void ShowPictureRangeFourCorner(int32_t first, int32_t last, std::string name, const PictureShowArgs& args) {
    showRange(first, last, [&](Game_Picture& p) { ShowPictureFourCorner(p, args, name); });
}

void ShowTextPictureRange(int32_t first, int32_t last, const std::string& text, const PictureShowArgs& args) {
    showRange(first, last, [&](Game_Picture& p) { ShowTextPicture(p, args, text); });
}

void ShowPicture(Game_Picture& p, const PictureShowArgs& args, int32_t queueKind, std::string name) {
    // A delayed show is queued only if ResolvePictureFileName accepts the name, and nothing else
    // about the picture changes yet.
    if (args.delay >= 1) {
        if (!ResolvePictureFileName(name)) return;
        QueuePictureCommand(p, showInts(args, queueKind, true, false), std::move(name), 0);
        return;
    }
    PictureShowArgs a = args;
    const bool primitive = queueKind == kQueueShowPrimitive;
    resetForShow(p, primitive, false);
    ReleaseBakedPicture(p);
    // Primitives skip the piece limits, because their split is a window size, not a count of
    // pieces.
    if (!primitive && !checkPieces(p, a)) return;

    applyScrollOption(p, a.blendWord, a.relative, &a.x, &a.y, 1);
    const int32_t blend = a.blendWord & 15;
    // Bit 0x200 of the blend word turns on window tiling.
    p.windowTiling = (a.blendWord & 0x200) ? 1 : 0;
    // A previous source image of 0 marks a first show, which picks the fade-in branch below.
    p.previousSourceImage = p.sourceImage;

    if (primitive) {
        p.fourCorner = 0;
        // A name starting with '<' is a drawn shape. Any other primitive is a window skin, loaded
        // as 3 by 3 parts, and its split is then set to the requested size, the same way
        // reloadSource does it.
        if (startsWith(name, "<")) {
            if (!readShape(p, name)) {
                p.erased = 1;
                return;
            }
        } else if (!LoadPictureSource(p, 3, 3, name)) {
            p.erased = 1;
            return;
        }
        p.splitX = a.splitX;
        p.splitY = a.splitY;
    } else if (!loadImage(p, a, name)) {
        return;
    }

    // When Mov_Play on the source does not return -1, the movie is restarted from position 0.
    if (Mov_Play(p.sourceImage) != -1) {
        Mov_Seek(p.sourceImage, 0);
        Mov_Play(p.sourceImage);
    }
    takeName(p, name, true);
    // The running move settles before the new targets are set, so the new move starts from where
    // the picture is now.
    SettlePictureMove(p, p.fourCorner != 0, false);

    // A picture still in four-corner mode (same name) moves its corners. A relative show shifts
    // each corner by x and y. An absolute show moves the corners' centre to x and y: corners
    // averaging 50 with x at 80 all move by 30.
    if (p.fourCorner) {
        if (a.relative) {
            for (size_t i = 0; i < 4; ++i) {
                p.cornerXTarget[i] = p.cornerXStart[i] + a.x;
                p.cornerYTarget[i] = p.cornerYStart[i] + a.y;
            }
        } else {
            double sumX = 0.0, sumY = 0.0;
            for (size_t i = 0; i < 4; ++i) {
                sumX += p.cornerXStart[i];
                sumY += p.cornerYStart[i];
            }
            const double dx = a.x - truncated(sumX * 0.25), dy = a.y - truncated(sumY * 0.25);
            for (size_t i = 0; i < 4; ++i) {
                p.cornerXTarget[i] = p.cornerXStart[i] + dx;
                p.cornerYTarget[i] = p.cornerYStart[i] + dy;
            }
        }
    } else {
        p.xTarget = a.x + (a.relative ? p.xStart : 0.0);
        p.yTarget = a.y + (a.relative ? p.yStart : 0.0);
        if (p.previousSourceImage != 0) keepPlaceOnAnchorChange(p, a.anchor);
    }

    setTargets(p, a, blend, true);
    // A first show sets its angle and place at the targets at once.
    if (p.previousSourceImage == 0) {
        firstShowStarts(p, a, blend);
        p.angleStart = p.angleTarget;
        p.xStart = a.x;
        p.yStart = a.y;
    }
    finishShow(p, a);
    if (PictureReportsPattern(p)) return;
    startMove(p, a.frames);
}

void ShowPictureFourCorner(Game_Picture& p, const PictureShowArgs& args, std::string name) {
    if (args.delay >= 1) {
        if (!ResolvePictureFileName(name)) return;
        QueuePictureCommand(p, showInts(args, kQueueShowFourCorner, true, true), std::move(name), 0);
        return;
    }
    PictureShowArgs a = args;
    // The plain rectangle's screen edges become the corners, in the order left-top, right-top,
    // left-bottom, right-bottom.
    if (!p.fourCorner) {
        // A plain picture turns into corners where it was drawn, moving or not.
        const double l = p.screenLeft, r = p.screenRight, t = p.screenTop, b = p.screenBottom;
        p.cornerXTarget = {l, r, l, r};
        p.cornerYTarget = {t, t, b, b};
        p.cornerXStart = p.cornerXTarget;
        p.cornerYStart = p.cornerYTarget;
    }
    resetForShow(p, false, false);
    // For a picture that was plain, a failed check keeps these corners but leaves four-corner mode
    // off.
    if (!checkPieces(p, a)) return;

    int32_t xs[4], ys[4];
    for (size_t i = 0; i < 4; ++i) {
        xs[i] = a.corners[2 * i];
        ys[i] = a.corners[2 * i + 1];
    }
    applyScrollOption(p, a.blendWord, a.relative, xs, ys, 4);
    ReleaseBakedPicture(p);
    const int32_t blend = a.blendWord & 15;
    p.previousSourceImage = p.sourceImage;
    if (!loadImage(p, a, name)) return;
    takeName(p, name, false);
    SettlePictureMove(p, true, false);

    for (size_t i = 0; i < 4; ++i) {
        p.cornerXTarget[i] = xs[i] + (a.relative ? p.cornerXStart[i] : 0.0);
        p.cornerYTarget[i] = ys[i] + (a.relative ? p.cornerYStart[i] : 0.0);
    }
    if (p.previousSourceImage != 0) keepPlaceOnAnchorChange(p, a.anchor);

    // Only data older than version 312 takes zoom and angle from the command; newer data fixes
    // them at 100 and 0.
    const bool ownZoom = LoadedBasicData.DataVersion < 312;
    setTargets(p, a, blend, ownZoom);
    if (!ownZoom) {
        p.angleTarget = 0;
        p.zoomXTarget = p.zoomYTarget = 100.0;
    }
    if (p.previousSourceImage == 0) {
        firstShowStarts(p, a, blend);
        p.angleStart = a.angle == kPictureKeep ? 0 : a.angle;
        for (size_t i = 0; i < 4; ++i) {
            // A first four-corner show places the corners at once instead of moving them.
            p.cornerXTarget[i] = p.cornerXStart[i] = xs[i];
            p.cornerYTarget[i] = p.cornerYStart[i] = ys[i];
        }
    }
    finishShow(p, a);
    if (PictureReportsPattern(p)) return;
    startMove(p, a.frames);
    // The mode is set only after a complete show; an early return leaves it as it was.
    p.fourCorner = 1;
}

void ShowTextPicture(Game_Picture& p, const PictureShowArgs& args, const std::string& text) {
    if (args.delay >= 1) {
        // A text show is queued without resolving a file name, with no split.
        QueuePictureCommand(p, showInts(args, kQueueShowText, false, false), text, 0);
        return;
    }
    PictureShowArgs a = args;
    resetForShow(p, false, true);
    ReleaseBakedPicture(p);
    applyScrollOption(p, a.blendWord, a.relative, &a.x, &a.y, 1);
    const int32_t blend = a.blendWord & 15;
    p.previousSourceImage = p.sourceImage;

    PrepareTextPicture(p, text);
    // The old file is released, and the name and source are cleared. The save then stores the
    // text, and a later image show counts as a first show.
    if (!p.previousFileName.empty()) MarkPictureFileForRelease(1, -1, p.previousFileName);
    p.previousFileName.clear();
    p.fileName.clear();
    p.sourceImage = 0;
    p.previousSourceImage = 0;

    SettlePictureMove(p, false, false);
    p.xTarget = a.x + (a.relative ? p.xStart : 0.0);
    p.yTarget = a.y + (a.relative ? p.yStart : 0.0);
    setTargets(p, a, blend, true);
    // A text show always fades in from opacity 0 at the given place, whatever was shown before.
    firstShowStarts(p, a, blend);
    p.angleStart = p.angleTarget;
    p.xStart = a.x;
    p.yStart = a.y;
    finishShow(p, a);
    startMove(p, a.frames);
    // The text is placed before it is measured, and the measured size becomes both piece sizes.
    PlaceTextPicture(p, static_cast<float>(p.xStart), static_cast<float>(p.yStart));
    int32_t w = 0, h = 0;
    MeasureTextPicture(p, &w, &h);
    p.pieceWidthTarget = p.pieceWidthStart = w;
    p.pieceHeightTarget = p.pieceHeightStart = h;
}
