/*
 * Shows, in test play only, a paged overlay listing every picture with its position, size, state
 * and the events that last showed, moved and changed it. ShowPictureList captures the screen and
 * builds one PictureListEntry per picture with CollectPictureListEntries. It then alternates
 * ListView::draw and waitForKey until a key closes the list. BuildPictureListPage picks one page's
 * entries, each formatted by PictureListLines as four lines; in mouse-over mode only pictures
 * under the mouse are listed. The page closed on is kept in PictureListPage and reopened next
 * time.
 */
#include "shell/picture_list_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/escaped_text.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "base/token_conversion.h"
#include "map/game_map.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "screen/pictures/picture_info.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_text.h"
#include "shell/debug_font.h"
#include "shell/engine_globals.h"
#include "shell/engine_trace.h"
#include "shell/game_ini.h"
#include "shell/input_state.h"
#include "shell/main_window_hook.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "texts/localized_text.h"

namespace {

// 9 only for 16-pixel tiles at pixel scale 1; every other setup uses 10.
int32_t lineHeight() {
    return TileSize == 16 && PixelScale == 1 ? 9 : 10;
}

// The seven anchor labels, 0 to 6; any other value gives an empty label.
const char* anchorName(int32_t anchor) {
    static const char* const names[] = {"左上", "中心", "左下", "右上", "右下", "中央上", "中央下"};
    if (anchor < 0 || anchor > 6) return "";
    return LocalizedText(names[anchor]);
}

std::string originText(const PictureListOrigin& o, const char* eventWord) {
    std::string text;
    if (o.eventId != -1) {
        text += " Map";
        text += IntToText(o.mapId);
        text += eventWord;
        text += IntToText(o.eventId);
    }
    if (o.commonId != -1) {
        text += LocalizedText(" コモン");
        text += IntToText(o.commonId);
    }
    if (o.line != -1) {
        text += " / ";
        text += IntToText(o.line);
        text += LocalizedText("行 ");
    }
    return text;
}

// A text picture's text on one line: its tokens as escape codes (or, with
// Ctrl, as plain text), at most 150 bytes, and every line feed outside an
// escape sequence written as the two characters "\n".
std::string shownText(const std::string& prepared, bool ctrl) {
    std::string text = TokensToText(ctrl ? EscapedDecode(prepared) : prepared);
    // The cut to 150 bytes comes before line feeds are widened, so the result grows by one byte
    // per line feed kept.
    if (text.size() > 150) text.resize(150);
    int32_t at = EscapedFind(text, "\n", 0);
    while (at >= 0) {
        text.replace(static_cast<size_t>(at), 1, "\\n");
        // The search restarts after the two characters just inserted, so the new backslash is not
        // read again.
        at = EscapedFind(text, "\n", at + 2);
    }
    return text;
}

// Clamped to the int32 range, then cut toward zero: 3e9 gives 2147483647, and -2.7 gives -2.
int32_t truncated(double v) {
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

PictureListOrigin origin(const PictureOrigin& o) {
    return {o.mapId, o.mapEventId, o.commonEventId, o.line};
}

// State of one open list: the captured screen, the draw scale, the entries, and the paging that
// draw and waitForKey share between rounds.
struct ListView {
    KitHandle saved = -1;
    double sx = 1.0, sy = 1.0;
    int32_t lh = 10;
    bool mouseOverMode = false;
    std::vector<PictureListEntry> entries;
    // Number of entries listed: all of them, or in mouse-over mode only those under the mouse.
    int32_t n = 0;
    int32_t perPage = 1;
    int32_t lastPage = 0;
    int32_t page = 0;
    // Ctrl as it was at the last draw; waitForKey compares Ctrl presses against it.
    bool ctrlFlag = false;
    // Index of the page's first listed picture, page * perPage, as the last draw built it.
    int32_t first = 0;

    // Layout coordinate to screen coordinate, scaled and cut toward zero.
    int sxp(double x) const { return static_cast<int>(x * sx); }
    int syp(double y) const { return static_cast<int>(y * sy); }

    // A small frame of the screen, 30 high and as wide as the aspect ratio gives, with the
    // picture's drawn rectangle inside, scaled down by k. E.g. 640x480 at pixel scale 1: k is 16
    // and the frame is 40 by 30 at x 500, so a full-screen picture fills it.
    void sketchPlain(const PictureListEntry& e, int32_t y, int32_t k) const {
        const int32_t xl = ScreenWidth > 800 ? 630 : 500;
        const uint32_t frame = Gfx_GetColor(155, 155, 155);
        const int32_t right = xl + 30 * ScreenWidth / std::max(1, ScreenHeight) + 1;
        Gfx_DrawBox(sxp(xl - 1), syp(y - 1), sxp(right), syp(y + 31), frame, 0);
        // When scaled, a second outline one pixel inside doubles the frame's line.
        if (sx != 1.0)
            Gfx_DrawBox(sxp(xl - 1) + 1, syp(y - 1) + 1, sxp(right) - 1, syp(y + 31) - 1, frame, 0);
        // Each pair is ordered first, so a flipped picture still gives a box with positive size.
        const double x1 = std::min(e.drawnLeft, e.drawnRight) / k,
                     x2 = std::max(e.drawnLeft, e.drawnRight) / k;
        const double y1 = std::min(e.drawnTop, e.drawnBottom) / k,
                     y2 = std::max(e.drawnTop, e.drawnBottom) / k;
        // A translucent fill first, then an opaque outline over it.
        Gfx_SetBlendMode(1, 120);
        Gfx_DrawBox(sxp(xl + x1), syp(y + y1), sxp(xl + 1 + x2), syp(y + 1 + y2), Gfx_GetColor(205, 105, 105),
                    1);
        Gfx_SetBlendMode(0, 255);
        Gfx_DrawBox(sxp(xl + x1), syp(y + y1), sxp(xl + 1 + x2), syp(y + 1 + y2), Gfx_GetColor(255, 105, 105),
                    0);
    }

    // Four-corner pictures get a fixed frame 42 wide at x 549. The quadrilateral is filled as
    // triangles 0-1-2 and 3-1-2 and outlined 0, 1, 3, 2, with the corners in the order the first
    // text line lists them.
    void sketchFourCorner(const PictureListEntry& e, int32_t y, int32_t k) const {
        Gfx_DrawBox(sxp(549), syp(y - 1), sxp(591), syp(y + 31), Gfx_GetColor(155, 155, 155), 0);
        int px[4], py[4];
        for (int c = 0; c < 4; ++c) {
            px[c] = sxp(e.corners[2 * c] / k + 550);
            py[c] = syp(e.corners[2 * c + 1] / k + y);
        }
        Gfx_SetBlendMode(1, 255);
        const uint32_t fill = Gfx_GetColor(105, 55, 55);
        Gfx_DrawTriangle(px[0], py[0], px[1], py[1], px[2], py[2], fill, 1);
        Gfx_DrawTriangle(px[3], py[3], px[1], py[1], px[2], py[2], fill, 1);
        Gfx_SetBlendMode(0, 255);
        const uint32_t edge = Gfx_GetColor(255, 105, 105);
        Gfx_DrawLine(px[0], py[0], px[1], py[1], edge, 1);
        Gfx_DrawLine(px[1], py[1], px[3], py[3], edge, 1);
        Gfx_DrawLine(px[3], py[3], px[2], py[2], edge, 1);
        Gfx_DrawLine(px[2], py[2], px[0], py[0], edge, 1);
    }

    void entry(const PictureListEntry& e, const std::array<std::string, 4>& lines, int32_t& y) const {
        // Sketch scale-down: screen height over 30, over the pixel scale, at least 1; both
        // divisors are kept at 1 or more.
        const int32_t k = std::max(1, ScreenHeight / 30 / std::max(1, PixelScale));
        const uint32_t white = Gfx_GetColor(255, 255, 255);
        const uint32_t grey = Gfx_GetColor(220, 220, 220);
        if (!e.fourCorner) sketchPlain(e, y, k);
        Fnt_DrawFormatString(0, syp(y), white, "%s", lines[0].c_str());
        if (e.fourCorner) sketchFourCorner(e, y, k);
        // Each entry takes five line heights, four text lines and the separator, the unit
        // PicturesPerPage divides the screen by.
        for (int i = 1; i < 4; ++i) {
            y += lh;
            Fnt_DrawFormatString(0, syp(y), grey, "%s", lines[i].c_str());
        }
        y += lh;
        const uint32_t blue = Gfx_GetColor(127, 127, 255);
        const int lineY = syp(y + 4);
        const int lineEnd = sxp(std::min(ScreenWidth - 30, 770));
        Gfx_DrawLine(0, lineY, lineEnd, lineY, blue, 1);
        // Magnified, the separator gets a second line below.
        if (sx > 1.0) Gfx_DrawLine(0, lineY + 1, lineEnd, lineY + 1, blue, 1);
        y += lh;
    }

    // p and s as list positions; products before divisions, in 64 bits so
    // that a long list cannot overflow them.
    void bar(int64_t p, int64_t s) const {
        // The thumb spans positions p - s to p out of n, and n is at least 1 for an empty list.
        // E.g. n 30, p 20, s 10 on a 640-wide screen: from 5 + 10 * 470 / 30 = 161 to 5 + 20 * 470
        // / 30 = 318.
        const int64_t n1 = std::max(1, n);
        const uint32_t frame = Gfx_GetColor(225, 225, 255), thumb = Gfx_GetColor(125, 125, 255);
        Gfx_SetBlendMode(1, 190);
        // Screens wider than 640 but narrower than 800 get no bar.
        if (ScreenWidth <= 640) {
            Gfx_DrawBox(620, 5, 636, 475, frame, 0);
            Gfx_DrawBox(620, static_cast<int>(5 + (p - s) * 470 / n1), 636,
                        static_cast<int>(5 + p * 470 / n1), thumb, 1);
        } else if (ScreenWidth >= 800) {
            const int x1 = sxp(ScreenWidth - 20), x2 = sxp(ScreenWidth - 4);
            const int64_t span = ScreenHeight - 10;
            Gfx_DrawBox(x1, syp(5), x2, ScreenHeight - 5, frame, 0);
            Gfx_DrawBox(x1, static_cast<int>(5 + (p - s) * span / n1), x2,
                        static_cast<int>(5 + p * span / n1), thumb, 1);
        }
    }

    void draw() {
        // This clamp also takes back a forward step that waitForKey made past the last page, so
        // the last page is drawn again.
        page = std::min(page, lastPage);
        // The captured screen, darkened, is the background of every page.
        Gfx_DrawImage(0, 0, saved, 0);
        Gfx_SetBlendMode(1, 190);
        Gfx_DrawBox(0, 0, ScreenWidth, ScreenHeight, Gfx_GetColor(0, 0, 0), 1);
        Gfx_SetBlendMode(0, 255);
        const uint32_t yellow = Gfx_GetColor(255, 255, 111);
        Fnt_DrawFormatString(0, 0, yellow, "%s",
                             LocalizedText("■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / "
                                           "キャンセルで抜ける / Ctrl:特殊文字消去）"));
        // Ctrl held now makes the page show decoded text; waitForKey redraws when this changes.
        ctrlFlag = InputState.ctrl;
        int32_t y = 2 * lh;
        const PictureListPageText text =
            BuildPictureListPage(entries, mouseOverMode, page, perPage, ctrlFlag);
        first = text.first;
        for (size_t i = 0; i < text.shown.size(); ++i)
            entry(entries[text.shown[i]], text.lines[i], y);
        // The footer follows the last entry but stays at least one line above the screen's bottom.
        Fnt_DrawFormatString(0, static_cast<int>(std::min(ScreenHeight - lh * sy, y * sy)), yellow, "%s",
                             text.footer.c_str());
        bar(text.barTo, text.barTo - text.barFrom);
        Gfx_SetBlendMode(0, 255);
        Gfx_Present();
        TraceEngineStep("PictureListPage");
    }

    // The page to close with, or -1 while the list stays; -2 when the window closed.
    int32_t waitForKey() {
        // Counts of consecutive polls with forward or back held. Past 12, held input steps a page,
        // and since each call starts them at 0, held stepping repeats every 13 polls.
        int32_t forward = 0, back = 0;
        while (true) {
            // A window close ends the list at once; EndOnClosedWindow decides whether the game
            // stops.
            if (Win_ProcessMessage() != 0) {
                EndOnClosedWindow();
                return -2;
            }
            TraceEngineStep("PictureListWait");
            PollInput();
            const InputStateRecord& in = InputState;
            const bool downNew = in.dir4New == 2, upNew = in.dir4New == 8;
            // Forward: decide, a left click, Down newly pressed, or the wheel turned down.
            if (in.decideNew || in.mouseLeftNew || downNew || in.wheel <= -1) {
                // n > first holds whenever the current page has an entry, so forward steps; draw
                // clamps page to lastPage.
                if (n > first) {
                    ++page;
                    return -1;
                }
                // Reached only with an empty list: decide or a click closes at page 0, while Down
                // or the wheel does not.
                if (!downNew && in.wheel > -1) return 0;
            }
            const bool downHeld = in.dir4 == 2;
            // Decide, the left button or Down held for 13 polls in a row steps forward, as a press
            // does.
            if (in.decide || in.mouseLeft || downHeld) {
                if (++forward > 12) {
                    if (n > first) {
                        ++page;
                        return -1;
                    }
                    if (!downHeld) return 0;
                }
            } else {
                forward = 0;
            }
            // Back: Up newly pressed or the wheel turned up, never below page 0.
            if (upNew || in.wheel >= 1) {
                page = std::max(0, page - 1);
                return -1;
            }
            if (in.dir4 == 8) {
                if (++back > 12) {
                    page = std::max(0, page - 1);
                    return -1;
                }
            } else {
                back = 0;
            }
            // Cancel closes on the current page; the right button counts while held, not only on
            // its press.
            if (in.cancelNew || in.mouseRight) return page;
            // Ctrl pressed while the page shows no Ctrl redraws at once. While it shows Ctrl, each
            // poll without a fresh press redraws, so the text follows Ctrl until it is released.
            if ((!ctrlFlag && in.ctrlNew) || (ctrlFlag && !in.ctrlNew)) return -1;
            Sys_Wait(16);
        }
    }
};

}  // namespace

// One entry per picture, in list order. Positions are those of the move's current frame, from the
// frames left (at least 0) and the move's total (at least 1).
std::vector<PictureListEntry> CollectPictureListEntries(bool mouseOverTest, int32_t mouseX, int32_t mouseY) {
    std::vector<PictureListEntry> entries;
    entries.reserve(Game_PictureList.pictures.size());
    // The map scroll, divided by 4, is taken off only pictures that scroll with the map.
    const int32_t scrollX = CurrentMap.ScrollX / 4, scrollY = CurrentMap.ScrollY / 4;
    for (Game_Picture& picture : Game_PictureList.pictures) {
        PictureListEntry e;
        e.number = picture.number;
        e.priority = picture.drawPriority;
        e.anchor = picture.anchorTarget;
        e.textPicture = picture.textFlag != 0;
        e.windowPicture = picture.primitiveFlag != 0;
        e.fourCorner = picture.fourCorner != 0;
        e.source = picture.fileName;
        e.preparedText = TextPictureSource(picture);
        const double r = std::max(picture.moveCounter, 0), m = std::max(picture.moveTotal, 1);
        if (e.fourCorner) {
            for (size_t c = 0; c < 4; ++c) {
                e.corners[2 * c] =
                    truncated(InterpolateDouble(picture.cornerXTarget[c], picture.cornerXStart[c], r, m));
                e.corners[2 * c + 1] =
                    truncated(InterpolateDouble(picture.cornerYTarget[c], picture.cornerYStart[c], r, m));
            }
        } else {
            const bool scrolls = picture.scrollWithMap != 0;
            e.x = truncated(InterpolateDouble(picture.xTarget, picture.xStart, r, m) -
                            (scrolls ? scrollX : 0) + picture.wrapShiftX);
            e.y = truncated(InterpolateDouble(picture.yTarget, picture.yStart, r, m) -
                            (scrolls ? scrollY : 0) + picture.wrapShiftY);
        }
        e.width = GetPictureInfo(picture, 2);
        e.height = GetPictureInfo(picture, 3);
        e.opacity = GetPictureInfo(picture, 5);
        e.angle = GetPictureInfo(picture, 6);
        e.zoomX = GetPictureInfo(picture, 11);
        e.zoomY = GetPictureInfo(picture, 12);
        // Frames left of the move, as a whole number.
        e.framesLeft = static_cast<int32_t>(r);
        // The delay the next queued command still waits, shown only while a
        // further command waits behind it.
        if (picture.queue.size() > 1 && !picture.queue.front().ints.empty())
            e.delay = picture.queue.front().ints[0];
        e.drawnLeft = picture.screenLeft;
        e.drawnRight = picture.screenRight;
        e.drawnTop = picture.screenTop;
        e.drawnBottom = picture.screenBottom;
        e.shown = origin(picture.showOrigin);
        e.moved = origin(picture.moveOrigin);
        e.effect = origin(picture.effectOrigin);
        if (mouseOverTest) {
            // The test reads the input's mouse: it sees the position given.
            const int32_t nowX = InputState.mouseX, nowY = InputState.mouseY;
            InputState.mouseX = mouseX;
            InputState.mouseY = mouseY;
            e.underMouse = GetPictureInfo(picture, 8) == 1;
            // Restored at once, so the live input is unchanged when collection returns.
            InputState.mouseX = nowX;
            InputState.mouseY = nowY;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// Four lines per picture: the summary, the state, the show and move origins, and the effect
// origin. Four-corner pictures list their corners instead of position, anchor and size.
std::array<std::string, 4> PictureListLines(const PictureListEntry& e, bool ctrl) {
    std::array<std::string, 4> lines;
    if (e.fourCorner) {
        const auto& c = e.corners;
        lines[0] = FormatText(
            LocalizedText("■ID: %d / 左上[%d,%d] 右上[%d,%d] 左下[%d,%d] 右下[%d,%d] / %s%s"), e.number, c[0],
            c[1], c[2], c[3], c[4], c[5], c[6], c[7], LocalizedText("自由変形:"), e.source.c_str());
    } else {
        // The Z part appears only for a nonzero priority.
        const std::string z = e.priority != 0 ? FormatText(" Z:%d ", e.priority) : "";
        std::string label, source;
        if (e.textPicture) {
            label = LocalizedText("文字列:");
            // Text pictures show their prepared text, decoded while Ctrl is held, in place of a
            // file name.
            source = shownText(e.preparedText, ctrl);
        } else {
            label = LocalizedText(e.windowPicture ? "ウィンドウ:" : "ファイル:");
            source = e.source;
        }
        lines[0] = FormatText(LocalizedText("■ID: %d %s/ X:%d Y:%d [%s] サイズ=X:%d Y:%d / %s%s"), e.number,
                              z.c_str(), e.x, e.y, anchorName(e.anchor), e.width, e.height, label.c_str(),
                              source.c_str());
    }
    lines[1] = FormatText(
        LocalizedText("　不透明度:%d / 角度:%d / 拡大率 横%d％ 縦%d％ /動作フレーム:残%d(ディレイ:%d)"),
        e.opacity, e.angle, e.zoomX, e.zoomY, e.framesLeft, e.delay);
    lines[2] = FormatText(LocalizedText("　最終[表示]Ev 【%s】 / 最終[移動]Ev 【%s】"),
                          originText(e.shown, " Ev").c_str(), originText(e.moved, " MapEv").c_str());
    lines[3] = FormatText(LocalizedText("　最終[ｴﾌｪｸﾄ]Ev 【%s】"), originText(e.effect, " MapEv").c_str());
    return lines;
}

int32_t PicturesPerPage(double scale) {
    // Two line heights go to the title and five to each entry. E.g. 480 high, line height 10,
    // scale 1: (480 - 20) / 50 = 9.2, so 9 per page.
    const double lh = lineHeight();
    // A screen too small for one entry still shows one per page.
    return std::max(1, static_cast<int32_t>((ScreenHeight - 2 * lh * scale) / (5 * lh * scale)));
}

// Lays out one page: its entries, their lines, the bar range and the footer. E.g. 23 pictures, 9
// per page, page 2: first is 18, entries 18 to 22 are shown, the bar runs from 18 to 23 and the
// footer reads 18 / 23.
PictureListPageText BuildPictureListPage(const std::vector<PictureListEntry>& entries, bool mouseOverMode,
                                         int32_t page, int32_t perPage, bool ctrl) {
    PictureListPageText text;
    const auto listed = [&](size_t i) { return !mouseOverMode || entries[i].underMouse; };
    int32_t n = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        n += listed(i) ? 1 : 0;
    text.first = page * perPage;
    // The page starts just after the first-th listed picture.
    size_t position = 0;
    if (!mouseOverMode) {
        // Without mouse-over every entry is listed, so the start is entry first itself, clamped to
        // the list's size.
        position = std::min(entries.size(), static_cast<size_t>(std::max(0, text.first)));
    } else if (text.first > 0) {
        // Walks to the first-th listed entry; with fewer listed than that, position stays at the
        // end and the page is empty.
        int32_t passed = 0;
        position = entries.size();
        for (size_t i = 0; i < entries.size(); ++i)
            if (listed(i) && ++passed == text.first) {
                position = i + 1;
                break;
            }
    }
    for (; position < entries.size() && static_cast<int32_t>(text.shown.size()) < perPage; ++position)
        if (listed(position)) {
            text.shown.push_back(position);
            text.lines.push_back(PictureListLines(entries[position], ctrl));
        }
    const int32_t s = static_cast<int32_t>(text.shown.size());
    // Without the mouse-over mode the bar spans the page's own positions.
    text.barTo = mouseOverMode ? static_cast<int32_t>(position) : text.first + s;
    text.barFrom = text.barTo - s;
    // The count is clamped to n, so a page past the list reads n / n.
    text.footer = FormatText(LocalizedText("■■■■  %d / %d ■■■■"), std::min(text.first, n), n);
    return text;
}

void ShowPictureList() {
    // Does nothing outside test play.
    if (!TestPlay) return;
    const PlayerWaitScope waiting;
    ListView v;
    const InputStateRecord& in = InputState;
    // Shift or the middle button held as the list opens lists only the pictures under the mouse,
    // for as long as the list stays open.
    v.mouseOverMode = in.shift || in.mouseMiddle;
    // The screen as it is now, kept as every page's background and deleted on close.
    v.saved = Img_MakeScreen(ScreenWidth, ScreenHeight, 0);
    Img_CaptureScreen(ScreenWidth, ScreenHeight, v.saved);
    // Screens wider than 1280 are magnified by the inverse of the window's scale, at least 1 and
    // at most ScreenWidth / 800; e.g. 1600 wide at window scale 0.5 gives 2.
    if (ScreenWidth > 1280) {
        const double scale = Win_GetWindowScale();
        const double limit = ScreenWidth / 800;
        v.sx = std::min(std::max(1.0, 1 / scale), limit);
        v.sy = v.sx;
    }
    Gfx_SetBrightness(255, 255, 255);
    v.lh = lineHeight();
    // The debug font is sized for the scale; the default font size is restored at the end.
    CreateDebugFont(v.sx);
    v.entries = CollectPictureListEntries(v.mouseOverMode, in.mouseX, in.mouseY);
    v.n = static_cast<int32_t>(v.entries.size());
    if (v.mouseOverMode)
        v.n = static_cast<int32_t>(std::count_if(v.entries.begin(), v.entries.end(),
                                                 [](const PictureListEntry& e) { return e.underMouse; }));
    v.perPage = PicturesPerPage(v.sx);
    // An empty list gives page 0 here, since (0 - 1) / perPage truncates to 0; 9 entries at 9 per
    // page also give 0, and 10 give 1.
    v.lastPage = std::max(0, (v.n - 1) / v.perPage);
    // The page last closed on is reopened, clamped to this list.
    v.page = std::min(PictureListPage, v.lastPage);

    int32_t closeWith = -1;
    // Each round draws the page and waits; -1 means redraw, and any other value closes the list.
    while (closeWith == -1) {
        v.draw();
        closeWith = v.waitForKey();
    }
    // A window that a signal closed leaves the frame running: the list tidies up as after cancel.
    if (closeWith != -2) PictureListPage = closeWith;
    Sys_DeleteHandle(v.saved);
    Fnt_SetDefaultSize(SystemState.DefaultFontSize);
}
