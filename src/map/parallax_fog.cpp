/*
 * Loads, drifts and draws the parallax and fog layers through one shared set of functions.
 * LayerSettings binds references to the layer's fields in SystemState and the runtime state, so
 * loading writes speeds, follow, number and file name straight back into them. Draw reloads first:
 * by number when the stored number differs from the loaded one, and by file text when the
 * by-file-name flag is set. Update moves the offsets, which Draw then uses to cut the image into
 * up to four pieces so that it wraps across the screen. The pieces are stretched when zoom or
 * pixel scale apply.
 */
#include "map/parallax_fog.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/string_utils.h"
#include "base/token_conversion.h"
#include "map/game_map.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "state/game_runtime_state.h"
#include "state/graphic_cache.h"
#include "state/system_state.h"
#include "texts/localized_text.h"
#include "variables/database.h"

namespace {

// The settings of one layer in SystemState and the runtime state, with the
// texts of its reports.
struct LayerSettings {
    // True for the fog layer, which switches to the fog speed rule and to blended, transparent
    // drawing.
    bool fog;
    int32_t& number;
    std::string& fileName;
    int32_t& speedX;
    int32_t& speedY;
    int32_t& follow;
    uint8_t& byFileName;
    const char* missingByNumber;
    const char* tooSmall;
    const char* missingByName;
};

LayerSettings parallaxSettings() {
    SystemStateRecord& s = SystemState;
    return {false,
            s.ParallaxNumber,
            s.ParallaxFileName,
            s.ParallaxSpeedX,
            s.ParallaxSpeedY,
            s.ParallaxFollow,
            Game_RuntimeState.ParallaxByFileName,
            "遠景画像%d番に変更されましたが、画像がありません！",
            "変更された遠景画像が、１画面以上のサイズになっていません！ > 横%d 縦%d (必須 %dx%d以上)",
            "遠景画像が変更されましたが、以下の画像はありません！"};
}

LayerSettings fogSettings() {
    SystemStateRecord& s = SystemState;
    return {true,
            s.FogNumber,
            s.FogFileName,
            s.FogSpeedX,
            s.FogSpeedY,
            s.FogFollow,
            Game_RuntimeState.FogByFileName,
            "フォグ画像%d番に変更されましたが、画像がありません！",
            "変更されたフォグ画像が、１画面以上のサイズになっていません！ > 横%d 縦%d (必須 %dx%d以上)",
            "フォグ画像が変更されましたが、以下の画像はありません！"};
}

// The remainder lies in [0, divisor) for a positive divisor; for example, -3 with 8 gives 5.
int64_t positiveModulo(int64_t value, int64_t divisor) {
    const int64_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

// Keeps the low 32 bits, so the value wraps instead of saturating.
int32_t toI32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// A decimal line of the by-file text; anything else counts as 0.
int32_t parseNumber(const std::string& line) {
    // Skips leading blanks and one plus sign, and ignores any text after the digits. No digits or
    // an out-of-range number gives 0.
    size_t from = 0;
    while (from < line.size() && (line[from] == ' ' || line[from] == '\t'))
        ++from;
    if (from < line.size() && line[from] == '+') ++from;
    int32_t value = 0;
    auto [end, error] = std::from_chars(line.data() + from, line.data() + line.size(), value);
    (void)end;
    return error == std::errc() ? value : 0;
}

// On success, records the cache entry and the image's pixel size.
bool loadWhole(ScrollingImage& image, const std::string& name) {
    if (!LoadGraphic(0, 0, 0, name)) return false;
    image.entry = FindGraphic(name);
    int w = 0, h = 0;
    Img_GetSize(GraphicHandle(image.entry, 0), &w, &h);
    image.width = w;
    image.height = h;
    return true;
}

void update(ScrollingImage& image, const LayerSettings& settings);

void loadByNumber(ScrollingImage& image, const LayerSettings& settings) {
    // Offsets are reset and the image is marked absent before the number is looked at. Number -1
    // clears the file name and loads nothing. Numbers 0 and up take the name and speeds from row
    // number of database table 13, and the follow value only when a fourth field exists and is of
    // kind 1. Number -2 reloads the stored file name, and other negatives load nothing.
    image.offsetX = image.offsetY = image.drawnX = image.drawnY = 0;
    image.entry = -1;
    image.width = image.height = 2;
    const int32_t number = settings.number;
    std::string name;
    if (number == -1) {
        settings.fileName.clear();
    } else if (number >= 0) {
        name = SystemDb.GetString(13, number, 0);
        settings.speedX = SystemDb.GetNumber(13, number, 1);
        settings.speedY = SystemDb.GetNumber(13, number, 2);
        if (SystemDb.FieldCount(13) > 3 && SystemDb.FieldKind(13, 3) == 1)
            settings.follow = SystemDb.GetNumber(13, number, 3);
    } else if (number == -2) {
        name = TokensToText(settings.fileName);
    }
    if (!name.empty()) {
        if (!loadWhole(image, name)) {
            ReportError(true, FormatText(LocalizedText(settings.missingByNumber), number), name, "");
            settings.fileName.clear();
            // loadedNumber is still set after a failed load, so draw does not retry the load every
            // frame.
            image.loadedNumber = number;
            return;
        }
        settings.fileName = name;
    }
    image.loadedNumber = number;
    // One update runs at once, so the first draw already has drawn offsets.
    if (number != -1 && image.entry >= 0) update(image, settings);
}

// Loads the image from the file-name text: a name, or lines of name, X speed,
// Y speed and follow divisor.
void loadByName(ScrollingImage& image, const LayerSettings& settings) {
    // The flag is cleared first, so each request loads at most once, even when the name is empty
    // or the load fails.
    settings.byFileName = 0;
    const std::string text = settings.fileName;
    std::string name;
    if (text.find('\n') == std::string::npos) {
        name = TokensToText(text);
    } else {
        std::string plain;
        for (char c : text)
            if (c != '\r') plain.push_back(c);
        std::vector<std::string> lines;
        size_t from = 0;
        // The text is split at '\n' after '\r' is dropped. For example, "sky\n4\n-2\n3" gives name
        // sky, speeds 4 and -2, and follow 3, clamped to ±999. The name alone is written back, so
        // later -2 reloads read just the name.
        for (size_t at = plain.find('\n'); at != std::string::npos; at = plain.find('\n', from)) {
            lines.push_back(plain.substr(from, at - from));
            from = at + 1;
        }
        lines.push_back(plain.substr(from));
        name = TokensToText(lines[0]);
        settings.fileName = name;
        settings.speedX = lines.size() > 1 ? parseNumber(lines[1]) : 0;
        settings.speedY = lines.size() > 2 ? parseNumber(lines[2]) : 0;
        settings.follow = std::clamp(lines.size() > 3 ? parseNumber(lines[3]) : 0, -999, 999);
    }
    if (name.empty()) {
        settings.number = -1;
        return;
    }
    if (!loadWhole(image, name)) {
        ReportError(true, LocalizedText(settings.missingByName), name, "");
        image.entry = -1;
        return;
    }
    // A too-small image is reported but still used.
    const int32_t minWidth = ScreenWidth / PixelScale;
    const int32_t minHeight = ScreenHeight / PixelScale;
    if (image.width < minWidth || image.height < minHeight)
        ReportError(
            true,
            FormatText(LocalizedText(settings.tooSmall), image.width, image.height, minWidth, minHeight),
            name,
            LocalizedText("このままでは正常に表示されません、画像のサイズを１画面分に増やしてください"));
    image.offsetX = image.offsetY = image.drawnX = image.drawnY = 0;
    // Setting both values to -2 keeps draw's number check satisfied, and sends later reloads by
    // number down the -2 path.
    settings.number = image.loadedNumber = -2;
}

// One axis of the drift: the accumulated offset moves by the speed, the
// camera follow and the shake give where it is drawn, within one image size.
void driftAxis(int32_t& accumulated, int32_t& drawn, int64_t speed, int64_t scroll, int32_t follow,
               int32_t shake, int64_t size8) {
    // Offsets count eighths of a pixel, with size8 being eight times the image size. For example,
    // with size8 800, accumulated 790, speed 20, and no follow or shake, l is 2,410, so the drawn
    // offset is 10.
    int64_t acc = int64_t{accumulated} + speed + size8;
    // Follow divides the camera scroll, and 0 leaves the layer untied to it. For example, scroll
    // 400 with follow 2 adds -400.
    const int64_t followTerm = follow != 0 ? -2 * scroll / follow : 0;
    const int64_t l = acc + followTerm + shake + size8;
    if (l > size8) acc -= l - l % size8;
    // A drift below zero is brought back by whole image sizes as well, so
    // that the offsets stay bounded and the drawn offset within the image.
    if (l < 0) acc += (-l / size8 + 1) * size8;
    accumulated = toI32(acc);
    drawn = toI32(positiveModulo(l, size8));
}

void update(ScrollingImage& image, const LayerSettings& settings) {
    if (settings.number == -1 || image.entry < 0) return;
    // A zero or negative image size leaves the offsets unchanged.
    const int64_t w8 = int64_t{image.width} * 8;
    const int64_t h8 = int64_t{image.height} * 8;
    if (w8 <= 0 || h8 <= 0) return;
    const int32_t q = TicksPerFrame > 0 ? TicksPerFrame : 1;
    // The parallax moves its speed every tick, the fog its speed spread over the ticks of a frame.
    const int64_t stepX = settings.fog ? settings.speedX / q : int64_t{settings.speedX} * q;
    const int64_t stepY = settings.fog ? settings.speedY / q : int64_t{settings.speedY} * q;
    driftAxis(image.offsetX, image.drawnX, stepX, CurrentMap.ScrollX, settings.follow,
              CurrentMap.ShakeOffsetX, w8);
    driftAxis(image.offsetY, image.drawnY, stepY, CurrentMap.ScrollY, settings.follow,
              CurrentMap.ShakeOffsetY, h8);
}

struct Piece {
    int32_t srcX, srcY, w, h, x, y;
};

void draw(ScrollingImage& image, const LayerSettings& settings) {
    // Reloads by number before checking the by-file flag, so a pending file text wins in the same
    // frame.
    if (image.loadedNumber != settings.number) loadByNumber(image, settings);
    if (settings.byFileName) loadByName(image, settings);
    if (settings.number == -1 || image.entry < 0) return;
    const KitHandle whole = GraphicHandle(image.entry, 0);
    int transparent = 0;
    if (settings.fog) {
        const int32_t mode = SystemState.FogBlendMode;
        // Fog mode 0 or below maps to blend 1, mode 1 to 2, mode 2 to 3, and anything else to 4.
        // Opacity is clamped to 0 through 255 − SoftModeFlag. The parallax draws opaque, or
        // through blend 1 at 254 when SoftModeFlag is set.
        const int32_t blend = mode <= 0 ? 1 : (mode == 1 ? 2 : (mode == 2 ? 3 : 4));
        Gfx_SetBlendMode(blend, std::max(0, std::min(255 - SoftModeFlag, SystemState.FogOpacity)));
        transparent = 1;
    } else if (SoftModeFlag == 0) {
        Gfx_SetBlendMode(0, 255);
    } else {
        Gfx_SetBlendMode(1, 254);
    }
    const int32_t width = image.width;
    const int32_t height = image.height;
    const int32_t zoom = CurrentMap.ZoomPercent;
    const int32_t scale = PixelScale;
    const bool plain = zoom == 100 && scale == 1;
    int32_t drawnX = image.drawnX;
    int32_t drawnY = image.drawnY;
    if (!plain) {
        // When scaled, a drawn offset of 4–7 eighths rounds up to one whole pixel, while 0–3
        // truncates to 0.
        if (drawnX >= 4 && drawnX <= 7) drawnX = 8;
        if (drawnY >= 4 && drawnY <= 7) drawnY = 8;
    }
    // The split point is in pixels. The first piece draws the image shifted by dx and dy, and the
    // other three fill the left and top strips from the image's right and bottom edges. For
    // example, with width 320 and dx 100, source 0–219 lands at x 100 and source 220–319 lands at
    // x 0.
    const int32_t dx = std::clamp(drawnX / 8, 0, width);
    const int32_t dy = std::clamp(drawnY / 8, 0, height);
    const Piece pieces[4] = {{0, 0, width - dx, height - dy, dx, dy},
                             {width - dx, height - dy, dx, dy, 0, 0},
                             {width - dx, 0, dx, height - dy, 0, dy},
                             {0, height - dy, width - dx, dy, dx, 0}};
    if (plain) {
        for (const Piece& p : pieces)
            if (p.w > 0 && p.h > 0) Gfx_DrawImageRect(p.x, p.y, p.srcX, p.srcY, p.w, p.h, whole, transparent);
        return;
    }
    const int64_t zx = CurrentMap.ZoomX;
    const int64_t zy = CurrentMap.ZoomY;
    // Scales a map pixel, then pushes it away from the zoom centre by (zoom − 100)%. For example,
    // scale 1, zoom 200, centre 160 and v 200 give 240.
    auto place = [&](int64_t v, int64_t centre) {
        return static_cast<int>(v * scale + (v - centre) * (zoom - 100) * scale / 100);
    };
    for (const Piece& p : pieces) {
        if (p.w <= 0 || p.h <= 0) continue;
        // Each piece is cut into a derived image, drawn stretched between its placed corners, and
        // then its handle is deleted.
        const KitHandle cut = Img_DeriveImage(p.srcX, p.srcY, p.w, p.h, whole);
        Gfx_DrawImageStretched(place(p.x, zx), place(p.y, zy), place(int64_t{p.x} + p.w, zx),
                               place(int64_t{p.y} + p.h, zy), cut, transparent);
        Sys_DeleteHandle(cut);
    }
}

}  // namespace

// Each layer method binds that layer's settings and passes them to the shared function.
void ParallaxLayer::Load() {
    loadByNumber(image, parallaxSettings());
}
void ParallaxLayer::Update() {
    update(image, parallaxSettings());
}
void ParallaxLayer::Draw() {
    draw(image, parallaxSettings());
}

void FogLayer::Load() {
    loadByNumber(image, fogSettings());
}
void FogLayer::Update() {
    update(image, fogSettings());
}
void FogLayer::Draw() {
    draw(image, fogSettings());
}
