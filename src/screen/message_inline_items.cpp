/*
 * Draws or measures the items that sit inside message text: ruby groups, text icons and inline
 * images. Each takes a MessageWalk whose draw flag chooses between a drawing pass and a measuring
 * pass that records line heights through PushMessageLine. Either pass moves PenX, BytePos and
 * itemCount on the shared MessageText. Icons and images go through placeItem, which culls, draws
 * and moves the pen. ParseInlineImageOptions and chosenRect turn the leading tag of an image name
 * into the rectangle to show.
 */
#include "screen/message_inline_items.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "base/engine_state.h"
#include "base/error_report.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "base/token_conversion.h"
#include "data/game_basic_data.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "screen/font_table.h"
#include "screen/message_walk.h"
#include "screen/text_icons.h"
#include "state/graphic_cache.h"
#include "state/system_state.h"
#include "texts/localized_text.h"

namespace {

// An offset past the end gives 0; count limits how many characters atoi sees.
int32_t atoiOf(const std::string& text, size_t at, size_t count = std::string::npos) {
    if (at >= text.size()) return 0;
    return std::atoi(text.substr(at, count).c_str());
}

int32_t scaledSize(int32_t size, int32_t percent) {
    // The product is taken in 64 bits, so it cannot overflow: 24 at 150 percent gives 36, and
    // results are clamped to plus or minus kMaxInlineItemSide.
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(size) * percent / 100,
                                                    -kMaxInlineItemSide, kMaxInlineItemSide));
}

void growEndXs(MessageText& t) {
    // Ensures LineEndXs has an entry for the current line; a negative LineIndex counts as 0.
    const size_t size = static_cast<size_t>(std::max(0, t.LineIndex)) + 1;
    if (t.LineEndXs.size() < size) t.LineEndXs.resize(size, 0);
}

int32_t glyphAdvance(const MessageWalk& walk, std::string_view glyph, KitHandle font) {
    const MessageText& t = walk.text;
    const int32_t n = static_cast<int32_t>(glyph.size());
    const int32_t edge = (t.OutlineWidth != 0 && glyph == " ") ? 2 : 0;
    // The width shrinks by half of TextScale times spacing, and by a quarter of TextScale times
    // charSpacing for each byte up to two, so a three-byte glyph counts as two; an outlined space
    // gains 2.
    return Fnt_GetStringWidthHandle(glyph, font) - (t.TextScale * walk.spacing) / 2 -
           (std::min(n, 2) * t.TextScale * walk.charSpacing) / 4 + edge;
}

bool itemCulled(const MessageWalk& walk, int32_t w, int32_t h) {
    // Rotated items are never culled. Any other item is skipped when it starts at or past the
    // right or bottom edge, or lies more than its scaled size plus two tiles beyond the left or
    // top edge.
    if (walk.angle != 0.0) return false;
    const MessageText& t = walk.text;
    const int32_t scale = std::max(1, PixelScale);
    const double x = t.OriginX + TruncateToPixel(t.PenX * walk.sx);
    if (x <= -(TruncateToPixel(w * walk.sx) + 2 * TileSize) * scale || x >= (ScreenWidth / scale) * scale)
        return true;
    const double y = t.OriginY + TruncateToPixel((t.PenY - h + walk.lineMax) * walk.sy);
    return y >= (ScreenHeight / scale) * scale || y <= -(TruncateToPixel(h * walk.sy) + 2 * TileSize) * scale;
}

void drawItem(const MessageWalk& walk, KitHandle image, int32_t w, int32_t h) {
    const MessageText& t = walk.text;
    const int32_t alignment = AlignmentOffset(walk);
    const int32_t gap = walk.lineGap;
    const bool doubled = TextScalePercent == 200;
    if (walk.angle == 0.0) {
        double x1, x2, y1, y2;
        // With TextScale 2 the item spans w across and h up from PenY + lineMax; the 200 percent
        // mode scales through lineGap and PixelScale instead.
        if (!doubled) {
            x1 = t.OriginX + alignment + TruncateToPixel(t.PenX * walk.sx);
            x2 = t.OriginX + alignment + TruncateToPixel((t.TextScale * w / 2 + t.PenX) * walk.sx);
            y1 = t.OriginY + TruncateToPixel((t.PenY - h + walk.lineMax) * walk.sy);
            y2 = t.OriginY + ((t.TextScale - 2) * h / 2 + t.PenY + walk.lineMax) * walk.sy;
        } else {
            x1 = t.OriginX + alignment + t.PenX * walk.sx;
            x2 = t.OriginX + alignment + (t.PenX + w * gap / std::max(1, PixelScale)) * walk.sx;
            y1 = t.OriginY + ((walk.lineMax - 2 * h / gap) * gap / 2 + t.PenY) * walk.sy;
            y2 = t.OriginY + (gap * walk.lineMax / 2 + t.PenY) * walk.sy;
        }
        Gfx_DrawImageStretched(TruncateToPixel(x1), TruncateToPixel(y1), TruncateToPixel(x2),
                               TruncateToPixel(y2), image, 1);
        return;
    }
    // The rotated path turns the offset (dx, dy) about the text origin by angle and draws the
    // whole image at PixelScale times iconPercent percent.
    const double dx = alignment + t.PenX * walk.sx;
    const double dy = doubled ? ((walk.lineMax - 2 * h / gap) * gap / 2 + t.PenY) * walk.sy
                              : (t.PenY - h + walk.lineMax) * walk.sy;
    const double c = std::cos(walk.angle), s = std::sin(walk.angle);
    int32_t width = 0, height = 0;
    Img_GetSize(image, &width, &height);
    const double zoom = PixelScale * walk.iconPercent / 100.0;
    Gfx_DrawImageRectRotated(TruncateToPixel(t.OriginX + dx * c - dy * s),
                             TruncateToPixel(t.OriginY + dx * s + dy * c), 0, 0, width, height, 0, 0,
                             zoom * walk.sx, zoom * walk.sy, walk.angle, image, 1);
}

void placeItem(MessageWalk& walk, KitHandle image, int32_t w, int32_t h, bool nearest) {
    MessageText& t = walk.text;
    // An item with nearest set switches to filter mode 0 for its draw, and the text's filter is
    // restored afterwards.
    if (walk.draw && nearest) Gfx_SetFilterMode(0);
    walk.lineMax = std::max(walk.lineMax, h);
    if (walk.draw && !itemCulled(walk, w, h)) drawItem(walk, image, w, h);
    // In 200 percent mode the advance width is multiplied by 2 / PixelScale in integers, which
    // doubles it at PixelScale 1 and keeps it at 2.
    if (TextScalePercent == 200) w = (2 / std::max(1, PixelScale)) * w;
    walk.itemCount += 1;
    // The pen moves by TextScale * w / 2 minus TextScale * spacing / 2: TextScale 2, w 24 and
    // spacing 0 move it 24.
    t.PenX = ClampMessagePen(t.PenX + static_cast<int64_t>(t.TextScale) * w / 2 -
                             static_cast<int64_t>(t.TextScale) * walk.spacing / 2);
    if (!walk.draw) PushMessageLine(t, walk.lineMax);
    if (walk.draw && nearest) Gfx_SetFilterMode(t.NearestFilter == 1 ? 0 : TextureFilterSetting);
}

std::string locationText(const MessageText& t) {
    // Names the map event and the common event when each is not -1, then the source line, all
    // through localized formats.
    std::string location = LocalizedText("処理地点:【");
    if (t.SourceMapEvent != -1) location += FormatText(LocalizedText("マップEv %d "), t.SourceMapEvent);
    if (t.SourceCommonEvent != -1) location += FormatText(LocalizedText("コモンEv %d "), t.SourceCommonEvent);
    location += FormatText(LocalizedText("行 %d 】"), t.SourceLine);
    return location;
}

struct PieceRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The rectangle an option chooses of a width x height image, kept inside it.
PieceRect chosenRect(const InlineImageOptions& options, int32_t width, int32_t height) {
    PieceRect r;
    // Cut values are x from, x to, y from, y to: on a 100-wide image, {20, 60} gives x 20 and
    // width 40, and a width reaching past the edge is cut down to what remains.
    if (options.form == InlineImageOptions::Cut) {
        const int32_t* v = options.values;
        r.x = std::clamp(v[0], 0, width);
        r.y = std::clamp(v[2], 0, height);
        r.width =
            std::clamp(static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(v[1]) - v[0], width)), 0,
                       width - r.x);
        r.height =
            std::clamp(static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(v[3]) - v[2], height)), 0,
                       height - r.y);
        return r;
    }
    // Div and Anime split the image into values[0] columns and values[1] rows: 96 x 64 with X3 Y2
    // gives 32 x 32 pieces, 3 columns and 6 pieces.
    const int32_t pieceWidth = std::max(1, width / std::max(1, options.values[0]));
    const int32_t pieceHeight = std::max(1, height / std::max(1, options.values[1]));
    const int32_t columns = width / pieceWidth;
    const int32_t pieces = columns * (height / pieceHeight);
    if (pieces <= 0) return r;
    int32_t piece;
    if (options.form == InlineImageOptions::Anime) {
        const int32_t step = std::max(1, options.values[2]);
        // Anime moves on one piece every values[2] frames and wraps; the unsigned cast keeps the
        // frame count nonnegative. With a step of 10 at frame 125 it shows piece 12 % 6 = 0.
        const int64_t frame = static_cast<uint32_t>(SystemState.FrameCounter) / step;
        piece = static_cast<int32_t>(frame % pieces);
    } else {
        // Div picks piece values[2], counting from 1 and capped at the last piece: with 3 columns
        // of 32, piece 5 lies at x 32, y 32.
        piece = std::min(options.values[2], pieces) - 1;
    }
    r.x = piece % columns * pieceWidth;
    r.y = piece / columns * pieceHeight;
    r.width = pieceWidth;
    r.height = pieceHeight;
    return r;
}

}  // namespace

InlineImageOptions ParseInlineImageOptions(const std::string& name) {
    InlineImageOptions options;
    options.fileName = name;
    // Without a '>', the whole name is the file name and the form is left as constructed.
    const size_t close = name.find('>');
    if (close == std::string::npos) return options;
    auto startsWith = [&](std::string_view prefix, size_t minimum) {
        return name.size() >= minimum && name.compare(0, prefix.size(), prefix) == 0 &&
               close >= prefix.size();
    };
    int32_t* v = options.values;
    // Each prefix also needs the name to be at least 14 characters long (12 for DIV).
    if (startsWith("<CUT/X", 14)) {
        // "<CUT/X10-40/Y0-32>a.png" gives {10, 40, 0, 32}; the dash searches start one past the
        // number's start, so a leading minus is read as a sign and not as a separator.
        const std::string part = name.substr(6, close - 6);
        v[0] = atoiOf(part, 0);
        const size_t dash = part.find('-', 1);
        if (dash != std::string::npos) v[1] = atoiOf(part, dash + 1);
        const size_t y = part.find("/Y");
        if (y != std::string::npos) {
            v[2] = atoiOf(part, y + 2);
            const size_t dashY = part.find('-', y + 3);
            if (dashY != std::string::npos) v[3] = atoiOf(part, dashY + 1);
        }
        options.form = InlineImageOptions::Cut;
    } else if (startsWith("<ANIME/X", 14) || startsWith("<DIV/X", 12)) {
        const bool anime = name[1] == 'A';
        // "<ANIME/X4/Y2/10>walk.png" gives 4 columns, 2 rows and a step of 10, each read from at
        // most four characters and raised to at least 1.
        const std::string part = name.substr(anime ? 8 : 6, close - (anime ? 8 : 6));
        v[0] = atoiOf(part, 0, 4);
        v[1] = v[2] = 0;
        const size_t y = part.find("/Y");
        if (y != std::string::npos) {
            v[1] = atoiOf(part, y + 2, 4);
            const size_t slash = part.find('/', y + 2);
            if (slash != std::string::npos) v[2] = atoiOf(part, slash + 1, 4);
        }
        for (int k = 0; k < 3; ++k)
            v[k] = std::max(1, v[k]);
        options.form = anime ? InlineImageOptions::Anime : InlineImageOptions::Div;
    } else {
        return options;
    }
    options.fileName = name.substr(close + 1);
    return options;
}

void DrawRubyGroup(MessageWalk& walk) {
    MessageText& t = walk.text;
    const std::string_view work = t.WorkText;
    const bool modern = LoadedBasicData.DataVersion >= 230;
    walk.lineMax = std::max(walk.lineMax, t.FontSize);
    if (!walk.draw) PushMessageLine(t, walk.lineMax);
    const KitHandle baseFont = CurrentFontHandle(walk);
    const int32_t savedSize = t.FontSize;
    const int32_t savedColour = t.ColourIndex;
    if (modern) t.HiddenBytes += 1;
    const int32_t baseStart = t.PenX;
    const int32_t alignment = AlignmentOffset(walk);
    int32_t baseBytes = 0;
    bool complete = false;
    // Base glyphs are drawn and advanced up to a comma; in a drawing pass on data version 230 or
    // later the loop also stops where RevealPos plus HiddenBytes ends, which leaves the group
    // incomplete so no ruby is drawn yet.
    while (static_cast<size_t>(t.BytePos) < work.size()) {
        const size_t start = static_cast<size_t>(t.BytePos);
        const int32_t n = MessageCharLength(work, start);
        t.BytePos += n;
        baseBytes += n;
        if (walk.draw && !walk.instant && modern &&
            t.BytePos >= static_cast<int64_t>(std::trunc(t.RevealPos)) + t.HiddenBytes)
            break;
        if (work[start] == ',') {
            complete = true;
            break;
        }
        const std::string_view glyph = work.substr(start, static_cast<size_t>(n));
        if (walk.draw) {
            const int32_t lift = (walk.lineMax - t.FontSize) * walk.lineGap / 2;
            DrawMessageTextAt(walk, glyph, baseFont, alignment + t.PenX * walk.sx, (t.PenY + lift) * walk.sy);
        }
        // A negative advance counts as 0, so the pen never moves back.
        t.PenX =
            ClampMessagePen(static_cast<int64_t>(t.PenX) + std::max(0, glyphAdvance(walk, glyph, baseFont)));
    }
    if (complete) {
        // The ruby is drawn at RubySize in colour 13; size and colour are restored at the end,
        // whether or not the group was complete.
        t.FontSize = t.RubySize;
        const KitHandle rubyFont = CurrentFontHandle(walk);
        const size_t rubyStart = static_cast<size_t>(t.BytePos);
        const size_t close = work.find(']', rubyStart);
        const size_t rubyEnd = close == std::string_view::npos ? work.size() : close;
        const std::string_view ruby = work.substr(rubyStart, rubyEnd - rubyStart);
        // Without a closing ']', the ruby runs to the end of the text.
        t.BytePos = static_cast<int32_t>(close == std::string_view::npos ? work.size() : close + 1);
        int32_t count = 0;
        for (size_t at = 0; at < ruby.size(); at += static_cast<size_t>(MessageCharLength(ruby, at)))
            ++count;
        const int32_t rubyWidth = Fnt_GetStringWidthHandle(ruby, rubyFont);
        const int32_t baseWidth = t.PenX - baseStart;
        t.ColourIndex = 13;
        if (walk.draw) {
            const double dy =
                TruncateToPixel(walk.sy * (t.PenY + walk.lineMax - t.TextScale * t.RubySize / 2 - savedSize));
            // A ruby no wider than its base is spread out, each glyph centred in a slot baseWidth
            // / count wide: a base of 60 with three 10-wide glyphs puts the second at baseStart +
            // 20 + 5. A wider ruby is centred over the base as a whole.
            if (rubyWidth <= baseWidth) {
                int32_t k = 0;
                for (size_t at = 0; at < ruby.size(); ++k) {
                    const int32_t n = MessageCharLength(ruby, at);
                    const std::string_view glyph = ruby.substr(at, static_cast<size_t>(n));
                    const int32_t x = baseStart + TruncateToPixel(static_cast<double>(k) / count * baseWidth);
                    const int32_t w = Fnt_GetStringWidthHandle(glyph, rubyFont);
                    DrawMessageTextAt(walk, glyph, rubyFont, alignment + x + ((baseWidth / count) - w) / 2,
                                      dy);
                    at += static_cast<size_t>(n);
                }
            } else {
                DrawMessageTextAt(walk, ruby, rubyFont, alignment + (t.PenX + baseStart) / 2 - rubyWidth / 2,
                                  dy);
            }
        }
        // On newer data, ruby.size() + 1 bytes are added to HiddenBytes; on older data a drawing
        // pass moves RevealPos up to BytePos minus the base bytes and takes the base bytes off
        // HiddenBytes.
        if (modern) {
            t.HiddenBytes += static_cast<int32_t>(ruby.size()) + 1;
        } else if (walk.draw) {
            t.RevealPos = std::max(t.RevealPos, static_cast<double>(t.BytePos - baseBytes));
            t.HiddenBytes -= baseBytes;
        }
    }
    t.ColourIndex = savedColour;
    t.FontSize = savedSize;
    walk.itemCount += 1;
    if (!walk.draw) PushMessageLine(t, walk.lineMax);
}

void DrawTextIcon(MessageWalk& walk, int32_t number, bool nearest) {
    growEndXs(walk.text);
    const TextIconTableRecord& icons = TextIconTable;
    // Numbers outside 0..kTextIconLimit-1 or past the loaded icons, and icons without a handle,
    // draw nothing and do not move the pen.
    if (number < 0 || number > kTextIconLimit - 1 || static_cast<size_t>(number) >= icons.IconHandles.size())
        return;
    const KitHandle handle = icons.IconHandles[static_cast<size_t>(number)];
    if (handle <= 0) return;
    const size_t at = static_cast<size_t>(number);
    placeItem(walk, handle, scaledSize(icons.IconWidths[at], walk.iconPercent),
              scaledSize(icons.IconHeights[at], walk.iconPercent), nearest);
}

void DrawInlineImage(MessageWalk& walk, bool nearest) {
    MessageText& t = walk.text;
    growEndXs(t);
    const std::string_view work = t.WorkText;
    const size_t start = static_cast<size_t>(t.BytePos);
    const size_t close = work.find(']', start);
    const size_t end = close == std::string_view::npos ? work.size() : close;
    const std::string name(work.substr(start, end - start));
    // BytePos moves past the ']' before the name is checked, so an empty name is still stepped
    // over.
    t.BytePos = static_cast<int32_t>(close == std::string_view::npos ? work.size() : close + 1);
    if (name.empty()) return;
    // The name goes through TokensToText before its tag is parsed.
    const InlineImageOptions options = ParseInlineImageOptions(TokensToText(name));
    // The loader reports a missing file once until the cache is released; so
    // does this, or every frame that draws the text would stop the game.
    const bool reported = GraphicCache.failedFiles.count(options.fileName) != 0;
    if (!LoadGraphic(0, 0, 0, options.fileName) && !reported)
        ReportError(true,
                    LocalizedText("【エラー】\\i,\\iS,\\img,\\imgSで指定されたファイルが見つかりません！"),
                    options.fileName, locationText(t));
    const KitHandle image = GraphicHandle(FindGraphic(options.fileName), 0);
    if (image == -1) return;
    int32_t width = 0, height = 0;
    Img_GetSize(image, &width, &height);
    KitHandle derived = -1;
    if (options.form != InlineImageOptions::Plain) {
        const PieceRect r = chosenRect(options, width, height);
        // Each call makes a new derived handle for the chosen rectangle and deletes it after
        // placing, so no piece handle is kept between frames.
        derived = Img_DeriveImage(r.x, r.y, r.width, r.height, image);
        width = r.width;
        height = r.height;
    }
    placeItem(walk, derived != -1 ? derived : image, scaledSize(width, walk.iconPercent),
              scaledSize(height, walk.iconPercent), nearest);
    if (derived != -1) Sys_DeleteHandle(derived);
}
