// Fonts with FreeType: face lookup through fontconfig and the game's own
// font files, glyph rendering with outlines, and text drawn as an image
// through the compositor.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "base/size_limits.h"
#include "platform/backend/backend.h"
#include "platform/files/fil.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/font_internal.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/text/ascii_case.h"
#include "platform/text/unicode.h"

using namespace platform::gfx;
using namespace platform::gfx::fonts;

namespace {

constexpr int kMaxFontHandles = 256;
constexpr size_t kMaxCachedGlyphs = 4096;

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

// fontconfig once per process; its caches go at exit.
bool fontconfigReady() {
    static const bool ready = [] {
        if (!FcInit()) return false;
        std::atexit(FcFini);
        return true;
    }();
    return ready;
}

// --- Face sources ---

// Bytes of the game's font files held now.
std::atomic<int64_t> g_heldFontBytes{0};

// A game's font file, read whole once: FreeType reads the tables of every
// face made from it in place, where a face read from a stream would copy
// them, once per size and outline. The bytes count in the budget of images
// held and in the total of font files held while anything uses them.
struct FontFile {
    CountedBytes bytes;
    int64_t counted = 0;
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile() { g_heldFontBytes.fetch_sub(counted, std::memory_order_relaxed); }
};

struct FaceSource {
    std::string path;                        // an installed file
    std::shared_ptr<const FontFile> memory;  // or a registered game file
    int index = 0;
    bool operator==(const FaceSource& o) const {
        return path == o.path && memory == o.memory && index == o.index;
    }
};

struct PrivateFace {
    std::string file;
    std::vector<std::string> names;  // lower-case
    FaceSource source;
    int64_t counted = 0;  // what the entry holds, in the totals as its file's bytes are
};

// Counts what the game's fonts hold beside their files' bytes (the entries
// of their faces) in the total of font files and the budget of images held.
void countFontEntry(int64_t bytes) {
    g_heldFontBytes.fetch_add(bytes, std::memory_order_relaxed);
    CountImageBytes(bytes);
}

int64_t bytesHeldBy(const PrivateFace& face) {
    int64_t bytes = static_cast<int64_t>(sizeof(PrivateFace) + face.file.capacity());
    for (const std::string& name : face.names)
        bytes += static_cast<int64_t>(sizeof(std::string) + name.capacity());
    return bytes;
}

std::vector<PrivateFace>& privateFaces() {
    // Never destroyed: globals that die at exit still call in here.
    static std::vector<PrivateFace>& faces = *new std::vector<PrivateFace>();
    return faces;
}

// An installed face whose family is exactly the name, through fontconfig.
std::optional<FaceSource> installedFace(const std::string& name) {
    static std::map<std::string, std::optional<FaceSource>> cache;
    std::string key = LowerAsciiText(name);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    std::optional<FaceSource> result;
    if (fontconfigReady()) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult res;
        FcPattern* match = FcFontMatch(nullptr, pattern, &res);
        if (match) {
            bool same = false;
            FcChar8* family = nullptr;
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
                if (LowerAsciiText(reinterpret_cast<const char*>(family)) == key) same = true;
            FcChar8* file = nullptr;
            int index = 0;
            if (same && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                result = FaceSource{reinterpret_cast<const char*>(file), nullptr, index};
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    cache[key] = result;
    return result;
}

// The face fontconfig prefers for text of a language (":lang=ja"), among the
// installed faces that cover it; none when no face does. fontconfig's match
// takes another face where the configuration binds families more strongly
// than the language: then the first of its order that covers it.
std::optional<FaceSource> languageFace(const char* language) {
    static std::map<std::string, std::optional<FaceSource>> cache;
    auto found = cache.find(language);
    if (found != cache.end()) return found->second;
    std::optional<FaceSource> result;
    if (fontconfigReady()) {
        const auto covers = [language](FcPattern* face) {
            FcLangSet* languages = nullptr;
            return FcPatternGetLangSet(face, FC_LANG, 0, &languages) == FcResultMatch &&
                   FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
        };
        const auto take = [&result](FcPattern* face) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch) return;
            FcPatternGetInteger(face, FC_INDEX, 0, &index);
            result = FaceSource{reinterpret_cast<const char*>(file), nullptr, index};
        };
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult res;
        FcPattern* match = FcFontMatch(nullptr, pattern, &res);
        if (match && covers(match)) {
            take(match);
        } else {
            // Sorting every installed face costs more than a match: only
            // where some face covers the language.
            FcPattern* wanted = FcPatternCreate();
            FcPatternAddString(wanted, FC_LANG, reinterpret_cast<const FcChar8*>(language));
            FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
            FcFontSet* listed = FcFontList(nullptr, wanted, objects);
            if (listed && listed->nfont > 0) {
                FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &res);
                for (int i = 0; sorted && i < sorted->nfont && !result; ++i)
                    if (covers(sorted->fonts[i])) take(sorted->fonts[i]);
                if (sorted) FcFontSetDestroy(sorted);
            }
            if (listed) FcFontSetDestroy(listed);
            FcObjectSetDestroy(objects);
            FcPatternDestroy(wanted);
        }
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    cache[language] = result;
    return result;
}

// The Japanese families of Linux desktops that stand in for the faces of the
// original platform: IPA (Debian's), Noto CJK JP (most desktops' now),
// Takao, VL Gothic and IPAex. For a face of fixed width the fixed ones come
// first, for the others the proportional ones.
constexpr const char* kJapaneseFixed[] = {"IPAGothic",  "Noto Sans Mono CJK JP", "TakaoGothic",  "VL Gothic",
                                          "IPAPGothic", "Noto Sans CJK JP",      "TakaoPGothic", "VL PGothic",
                                          "IPAexGothic"};
constexpr const char* kJapaneseProportional[] = {"IPAPGothic",  "Noto Sans CJK JP", "TakaoPGothic",
                                                 "VL PGothic",  "IPAexGothic",      "IPAGothic",
                                                 "TakaoGothic", "VL Gothic",        "Noto Sans Mono CJK JP"};
constexpr const char* kJapaneseMincho[] = {"IPAMincho",  "Noto Serif CJK JP", "TakaoMincho",
                                           "IPAPMincho", "TakaoPMincho",      "IPAexMincho"};
constexpr const char* kJapaneseProportionalMincho[] = {"IPAPMincho",  "Noto Serif CJK JP", "TakaoPMincho",
                                                       "IPAexMincho", "IPAMincho",         "TakaoMincho"};
constexpr const char* kKorean[] = {"Noto Sans CJK KR"};
constexpr const char* kKoreanSerif[] = {"Noto Serif CJK KR", "Noto Sans CJK KR"};
constexpr const char* kTraditionalChinese[] = {"Noto Sans CJK TC"};
constexpr const char* kTraditionalChineseSerif[] = {"Noto Serif CJK TC", "Noto Sans CJK TC"};
constexpr const char* kSimplifiedChinese[] = {"Noto Sans CJK SC"};
constexpr const char* kSimplifiedChineseSerif[] = {"Noto Serif CJK SC", "Noto Sans CJK SC"};
constexpr const char* kSans[] = {"DejaVu Sans"};
constexpr const char* kSerif[] = {"DejaVu Serif"};
constexpr const char* kMono[] = {"DejaVu Sans Mono"};

// Faces of the original platform and the installed families that stand in
// for them; failing those, for a Japanese face, the face fontconfig finds for
// Japanese.
struct Substitute {
    const char* name;
    std::span<const char* const> families;
    const char* language = nullptr;
};

const Substitute kSubstitutes[] = {
    {"MS Gothic", kJapaneseFixed, "ja"},
    {"ＭＳ ゴシック", kJapaneseFixed, "ja"},
    {"MS PGothic", kJapaneseProportional, "ja"},
    {"ＭＳ Ｐゴシック", kJapaneseProportional, "ja"},
    {"MS UI Gothic", kJapaneseProportional, "ja"},
    {"Meiryo", kJapaneseProportional, "ja"},
    {"メイリオ", kJapaneseProportional, "ja"},
    {"Meiryo UI", kJapaneseProportional, "ja"},
    {"Yu Gothic", kJapaneseProportional, "ja"},
    {"Yu Gothic UI", kJapaneseProportional, "ja"},
    {"游ゴシック", kJapaneseProportional, "ja"},
    {"MS Mincho", kJapaneseMincho, "ja"},
    {"ＭＳ 明朝", kJapaneseMincho, "ja"},
    {"MS PMincho", kJapaneseProportionalMincho, "ja"},
    {"ＭＳ Ｐ明朝", kJapaneseProportionalMincho, "ja"},
    {"Yu Mincho", kJapaneseProportionalMincho, "ja"},
    {"游明朝", kJapaneseProportionalMincho, "ja"},
    {"Malgun Gothic", kKorean},
    {"맑은 고딕", kKorean},
    {"Gulim", kKorean},
    {"굴림", kKorean},
    {"Dotum", kKorean},
    {"Batang", kKoreanSerif},
    {"바탕", kKoreanSerif},
    {"Microsoft JhengHei", kTraditionalChinese},
    {"微軟正黑體", kTraditionalChinese},
    {"PMingLiu", kTraditionalChineseSerif},
    {"MingLiU", kTraditionalChineseSerif},
    {"新細明體", kTraditionalChineseSerif},
    {"Microsoft YaHei", kSimplifiedChinese},
    {"微软雅黑", kSimplifiedChinese},
    {"SimHei", kSimplifiedChinese},
    {"黑体", kSimplifiedChinese},
    {"KaiTi", kSimplifiedChineseSerif},
    {"楷体", kSimplifiedChineseSerif},
    {"SimSun", kSimplifiedChineseSerif},
    {"宋体", kSimplifiedChineseSerif},
    {"NSimSun", kSimplifiedChineseSerif},
    {"SimSun-ExtB", kSimplifiedChineseSerif},
    {"中易宋体", kSimplifiedChineseSerif},
    {"Arial", kSans},
    {"Tahoma", kSans},
    {"Segoe UI", kSans},
    {"Verdana", kSans},
    {"Calibri", kSans},
    {"System", kSans},
    {"MS Sans Serif", kSans},
    {"Microsoft Sans Serif", kSans},
    {"Times New Roman", kSerif},
    {"MS Serif", kSerif},
    {"Georgia", kSerif},
    {"Courier New", kMono},
    {"Consolas", kMono},
    {"Lucida Console", kMono},
};

std::optional<FaceSource> resolveFace(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::string key = LowerAsciiText(name);
    for (const PrivateFace& f : privateFaces())
        for (const std::string& n : f.names)
            if (n == key) return f.source;
    if (auto installed = installedFace(std::string(name))) return installed;
    for (const Substitute& s : kSubstitutes) {
        if (LowerAsciiText(s.name) != key) continue;
        for (const char* family : s.families)
            if (auto installed = installedFace(family)) return installed;
        if (s.language) return languageFace(s.language);
    }
    return std::nullopt;
}

// The faces that draw what a face lacks, and anything unknown: a Japanese
// face (one draws what any other would), the first of the known families
// installed or else the one fontconfig finds for Japanese, and DejaVu Sans.
std::vector<FaceSource> fallbackFaces() {
    std::vector<FaceSource> faces;
    std::optional<FaceSource> japanese;
    for (const char* family : kJapaneseProportional)
        if ((japanese = installedFace(family))) break;
    if (!japanese) japanese = languageFace("ja");
    for (const std::optional<FaceSource>& face : {japanese, installedFace("DejaVu Sans")})
        if (face) faces.push_back(*face);
    return faces;
}

// Where neither is installed: the face fontconfig takes for sans-serif.
std::optional<FaceSource> anyFace() {
    if (fontconfigReady()) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult res;
        FcPattern* match = FcFontMatch(nullptr, pattern, &res);
        std::optional<FaceSource> result;
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            result = FaceSource{reinterpret_cast<const char*>(file), nullptr, 0};
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        return result;
    }
    return std::nullopt;
}

// --- Fonts ---

struct Glyph {
    int advance = 0;
    int left = 0, top = 0, width = 0, height = 0;  // ink box from the pen on the baseline
    std::vector<uint8_t> ink;
    int edgeLeft = 0, edgeTop = 0, edgeWidth = 0, edgeHeight = 0;
    std::vector<uint8_t> edge;
};

struct Face {
    FT_Face face = nullptr;
    std::shared_ptr<const FontFile> memory;  // kept alive while the face lives
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

uint64_t nextFontSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

struct Font {
    int size = 16;
    int thickness = 6;
    int type = 0;
    int edgeWidth = 0;
    bool antialiased = false;
    int ascent = 0;
    std::vector<std::unique_ptr<Face>> faces;  // the chosen face first, then fallbacks
    std::unordered_map<char32_t, Glyph> glyphs;
    // Tells this font's renderings apart from those of a font made later at
    // the same address.
    uint64_t serial = nextFontSerial();
};

bool openFace(const FaceSource& source, int size, Face* out) {
    FT_Library lib = library();
    if (!lib) return false;
    FT_Error err;
    if (source.memory)
        err = FT_New_Memory_Face(lib, source.memory->bytes.data(),
                                 static_cast<FT_Long>(source.memory->bytes.size()), source.index, &out->face);
    else
        err = FT_New_Face(lib, source.path.c_str(), source.index, &out->face);
    if (err) {
        out->face = nullptr;
        return false;
    }
    out->memory = source.memory;
    FT_Select_Charmap(out->face, FT_ENCODING_UNICODE);
    // The size is the height of the text cell, ascent plus descent.
    if (FT_IS_SCALABLE(out->face)) {
        FT_Size_RequestRec req = {FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, size * 64, 0, 0};
        if (FT_Request_Size(out->face, &req) == 0) return true;
    }
    return FT_Set_Pixel_Sizes(out->face, 0, size) == 0 ||
           (out->face->num_fixed_sizes > 0 && FT_Select_Size(out->face, 0) == 0);
}

std::shared_ptr<Font> makeFont(std::string_view face, int size, int thickness, int type, int edgeWidth) {
    auto font = std::make_shared<Font>();
    font->size = size;
    font->thickness = std::clamp(thickness, 0, 9);
    bool known = type == 0 || type == 1 || type == 2 || type == 3 || (type >= 18 && type <= 21) ||
                 type == 34 || type == 35;
    font->type = known ? type : 0;
    font->antialiased = font->type >= 2;
    font->edgeWidth = (font->type & 1) ? std::clamp(edgeWidth < 0 ? 1 : edgeWidth, 1, 16) : 0;
    std::vector<FaceSource> sources;
    if (auto s = resolveFace(face)) sources.push_back(*s);
    for (const FaceSource& s : fallbackFaces())
        if (std::find(sources.begin(), sources.end(), s) == sources.end()) sources.push_back(s);
    if (sources.empty())
        if (auto s = anyFace()) sources.push_back(*s);
    for (const FaceSource& s : sources) {
        auto f = std::make_unique<Face>();
        if (openFace(s, size, f.get())) font->faces.push_back(std::move(f));
    }
    if (font->faces.empty()) return nullptr;
    FT_Face primary = font->faces.front()->face;
    font->ascent = static_cast<int>((primary->size->metrics.ascender + 32) >> 6);
    return font;
}

// Grows the ink by the outline width in every direction (a disc).
void makeEdge(Glyph& g, int w) {
    g.edgeLeft = g.left - w;
    g.edgeTop = g.top + w;
    g.edgeWidth = g.width + 2 * w;
    g.edgeHeight = g.height + 2 * w;
    g.edge.assign(static_cast<size_t>(g.edgeWidth) * g.edgeHeight, 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            uint8_t v = g.ink[static_cast<size_t>(y) * g.width + x];
            if (!v) continue;
            for (int dy = -w; dy <= w; ++dy)
                for (int dx = -w; dx <= w; ++dx) {
                    if (dx * dx + dy * dy > w * w + w) continue;
                    uint8_t& e = g.edge[static_cast<size_t>(y + w + dy) * g.edgeWidth + (x + w + dx)];
                    e = std::max(e, v);
                }
        }
}

const Glyph& glyphOf(Font& font, char32_t cp) {
    auto found = font.glyphs.find(cp);
    if (found != font.glyphs.end()) return found->second;
    Glyph& g = font.glyphs[cp];
    if (cp < 0x20) return g;  // control characters draw nothing
    FT_Face face = font.faces.front()->face;
    FT_UInt index = 0;
    for (auto& f : font.faces) {
        index = FT_Get_Char_Index(f->face, cp);
        if (index) {
            face = f->face;
            break;
        }
    }
    FT_Int32 flags = font.antialiased ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    if (FT_Load_Glyph(face, index, flags) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    int bold = 0;
    if (font.thickness >= 7 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        bold = font.size * (font.thickness - 6) * 64 / 48;
        FT_Outline_Embolden(&slot->outline, bold);
    }
    if (FT_Render_Glyph(slot, font.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return g;
    g.advance = static_cast<int>((slot->advance.x + bold + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.ink.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            uint8_t v;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                v = static_cast<uint8_t>(row[x] * 255 / std::max(1, bm.num_grays - 1));
            else
                v = 0;
            g.ink[static_cast<size_t>(y) * g.width + x] = v;
        }
    }
    if (font.edgeWidth) makeEdge(g, font.edgeWidth);
    return g;
}

// The cache is bounded by emptying it before a text is laid out, never while
// a text holds references to glyphs it has already placed.
void makeRoomForGlyphs(Font& font, size_t count) {
    if (font.glyphs.size() + count > kMaxCachedGlyphs) font.glyphs.clear();
}

int widthOf(Font& font, std::string_view text) {
    int w = 0;
    const std::u32string chars = Utf8ToCodePoints(text);
    makeRoomForGlyphs(font, chars.size());
    for (char32_t c : chars)
        w += glyphOf(font, c).advance;
    return w;
}

// The text as premultiplied pixels; (originX, originY) is where the cell's
// top-left lies in them.
struct Rendered {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    int originX = 0, originY = 0;
};

void paint(Rendered& r, int gx, int gy, int w, int h, const std::vector<uint8_t>& cover, uint32_t colour) {
    // The colour is premultiplied here, as Premultiply does, once per
    // coverage level met; a pixel still empty or fully covered takes it whole.
    const uint32_t red = (colour >> 16) & 255, green = (colour >> 8) & 255, blue = colour & 255;
    auto times = [](uint32_t c, uint32_t a) {
        uint32_t t = c * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    uint32_t lastCover = 256, src = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = cover[static_cast<size_t>(y) * w + x];
            if (!a) continue;
            if (a != lastCover) {
                lastCover = a;
                src = a == 255 ? (0xFF000000u | (colour & 0xFFFFFF))
                               : (a << 24) | (times(red, a) << 16) | (times(green, a) << 8) | times(blue, a);
            }
            uint32_t& p = r.pixels[static_cast<size_t>(gy + y) * r.width + gx + x];
            uint32_t k = 255 - a;
            if (!k || !p) {
                p = src;
                continue;
            }
            uint32_t res = 0;
            for (int s = 0; s < 32; s += 8) {
                uint32_t t = ((p >> s) & 255) * k + 128;
                res |= ((((t + (t >> 8)) >> 8) + ((src >> s) & 255)) & 255) << s;
            }
            p = res;
        }
}

bool render(Font& font, std::string_view text, uint32_t colour, uint32_t edgeColour, Rendered* r) {
    std::u32string chars = Utf8ToCodePoints(text);
    makeRoomForGlyphs(font, chars.size());
    struct Placed {
        const Glyph* g;
        int pen;
    };
    // Texts are drawn a glyph at a time every frame: the buffers stay.
    thread_local std::vector<Placed> placed;
    placed.clear();
    int pen = 0, minX = 0, minY = 0, maxX = 0, maxY = font.size;
    for (char32_t c : chars) {
        const Glyph& g = glyphOf(font, c);
        placed.push_back({&g, pen});
        if (g.width > 0) {
            int lx = font.edgeWidth ? g.edgeLeft : g.left, ty = font.edgeWidth ? g.edgeTop : g.top;
            int w = font.edgeWidth ? g.edgeWidth : g.width, h = font.edgeWidth ? g.edgeHeight : g.height;
            minX = std::min(minX, pen + lx);
            maxX = std::max(maxX, pen + lx + w);
            minY = std::min(minY, font.ascent - ty);
            maxY = std::max(maxY, font.ascent - ty + h);
        }
        pen += g.advance;
    }
    maxX = std::max(maxX, pen);
    if (maxX <= minX || maxY <= minY || !SizeIsAcceptable(maxX - minX, maxY - minY)) return false;
    r->width = maxX - minX;
    r->height = maxY - minY;
    r->originX = -minX;
    r->originY = -minY;
    r->pixels.assign(static_cast<size_t>(r->width) * r->height, 0);
    if (font.edgeWidth)
        for (const Placed& p : placed)
            if (p.g->width > 0)
                paint(*r, r->originX + p.pen + p.g->edgeLeft, r->originY + font.ascent - p.g->edgeTop,
                      p.g->edgeWidth, p.g->edgeHeight, p.g->edge, edgeColour);
    for (const Placed& p : placed)
        if (p.g->width > 0)
            paint(*r, r->originX + p.pen + p.g->left, r->originY + font.ascent - p.g->top, p.g->width,
                  p.g->height, p.g->ink, colour);
    return true;
}

// Blends the text over opaque pixels that the caller owns, clipped to them.
int drawIntoPixels(Font& font, uint32_t* argb, int width, int height, int x, int y, std::string_view text,
                   uint32_t colour) {
    if (!argb || width <= 0 || height <= 0) return -1;
    Rendered r;
    if (!render(font, text, colour, 0, &r)) return 0;
    int left = x - r.originX, top = y - r.originY;
    int x0 = std::max(0, left), x1 = std::min(width, left + r.width);
    int y0 = std::max(0, top), y1 = std::min(height, top + r.height);
    for (int py = y0; py < y1; ++py) {
        const uint32_t* src = &r.pixels[static_cast<size_t>(py - top) * r.width + (x0 - left)];
        uint32_t* dst = argb + static_cast<size_t>(py) * width + x0;
        for (int px = x0; px < x1; ++px, ++src, ++dst) {
            uint32_t k = 255 - (*src >> 24);
            if (k == 255) continue;
            uint32_t out = 0xFF000000u;
            for (int s = 0; s < 24; s += 8) {
                uint32_t t = ((*dst >> s) & 255) * k + 128;
                out |= ((((t + (t >> 8)) >> 8) + ((*src >> s) & 255)) & 255) << s;
            }
            *dst = out;
        }
    }
    return 0;
}

// The face of the engine's own windows, one font per size. Made without the
// handle table, since a message box may come before the platform starts or
// after it ends; kept for the process, as the boxes come again.
Font* windowFont(int size) {
    if (size < 1 || size > kMaxFontPixelSize) return nullptr;
    static std::map<int, std::shared_ptr<Font>>& fonts = *new std::map<int, std::shared_ptr<Font>>();
    auto found = fonts.find(size);
    if (found != fonts.end()) return found->second.get();
    std::shared_ptr<Font> font = makeFont("MS UI Gothic", size, 6, 2, 0);
    // A process without any face tries again at the next box rather than keeping the failure.
    if (font) fonts[size] = font;
    return font.get();
}

// --- Defaults and handles ---

struct Defaults {
    std::string face = "MS Gothic";
    int size = 16;
    int thickness = 6;
    int type = 0;
    std::shared_ptr<Font> font;  // made from the values above when first needed
};

Defaults& defaults() {
    // Never destroyed: globals that die at exit still call in here.
    static Defaults& d = *new Defaults();
    return d;
}

bool running() {
    return ScreenView().pixels != nullptr;
}

Font* defaultFont() {
    Defaults& d = defaults();
    if (!d.font) d.font = makeFont(d.face, d.size, d.thickness, d.type, 1);
    return d.font.get();
}

Font* fontOf(KitHandle handle) {
    return platform::Handles_Get<Font>(handle, HandleKind::Font);
}

// The one rendering buffer of this thread, reused so that drawing a text
// allocates nothing once the buffer has grown to its size.
Rendered& scratch() {
    thread_local Rendered r;
    // One huge text does not keep its memory for good.
    if (r.pixels.capacity() > (size_t{1} << 20)) r.pixels = {};
    return r;
}

// Texts are drawn a glyph at a time every frame, mostly the same glyphs in
// the same colours: the small renderings are kept and drawn again. A font's
// glyphs never change, so a rendering stays right while its font lives.
struct CachedRendering {
    uint64_t font = 0;
    uint32_t colour = 0, edgeColour = 0;
    std::string text;
    Rendered rendered;
};
constexpr size_t kCachedRenderings = 256;
constexpr size_t kCachedRenderingPixels = 4096;

const Rendered* renderCached(Font& font, std::string_view text, uint32_t colour, uint32_t edgeColour) {
    thread_local std::vector<CachedRendering> cache(kCachedRenderings);
    size_t h = std::hash<std::string_view>{}(text);
    h ^=
        (font.serial * 0x9E3779B97F4A7C15ull) ^ (uint64_t{colour} << 32 | edgeColour) * 0xC2B2AE3D27D4EB4Full;
    CachedRendering& slot = cache[(h ^ (h >> 29)) % kCachedRenderings];
    if (slot.font == font.serial && slot.colour == colour && slot.edgeColour == edgeColour &&
        slot.text == text)
        return &slot.rendered;
    Rendered& r = scratch();
    if (!render(font, text, colour, edgeColour, &r)) return nullptr;
    if (r.pixels.size() > kCachedRenderingPixels) return &r;
    slot.font = font.serial;
    slot.colour = colour;
    slot.edgeColour = edgeColour;
    slot.text.assign(text);
    slot.rendered.pixels.assign(r.pixels.begin(), r.pixels.end());
    slot.rendered.width = r.width;
    slot.rendered.height = r.height;
    slot.rendered.originX = r.originX;
    slot.rendered.originY = r.originY;
    return &slot.rendered;
}

int drawPlain(Font* font, int x, int y, std::string_view text, uint32_t colour, uint32_t edgeColour) {
    if (!running() || !font) return -1;
    const Rendered* cached = renderCached(*font, text, colour, edgeColour);
    if (!cached) return 0;
    const Rendered& r = *cached;
    DrawPixels({const_cast<uint32_t*>(r.pixels.data()), r.width, r.height, r.width, true}, true,
               x - r.originX, y - r.originY, {}, true);
    return 0;
}

int drawTransformed(Font* font, double x, double y, double sx, double sy, double cx, double cy, double angle,
                    std::string_view text, uint32_t colour, uint32_t edgeColour) {
    if (!running() || !font) return -1;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(sx) || !std::isfinite(sy) ||
        !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(angle))
        return -1;
    const Rendered* cached = renderCached(*font, text, colour, edgeColour);
    if (!cached) return 0;
    const Rendered& r = *cached;
    // Text point (u, v) relative to the cell: X = px + R (S (u - cx, v - cy)).
    double px = x + cx * sx, py = y + cy * sy;
    double cs = std::cos(angle), sn = std::sin(angle);
    double a = cs * sx, b = -sn * sy, d = sn * sx, e = cs * sy;
    double det = a * e - b * d;
    if (std::fabs(det) < 1e-12) return 0;
    // Pixel (i, j) of the rendering is text point (i - originX, j - originY).
    double c0 = -r.originX - cx, c1 = -r.originY - cy;
    double tx = px + a * c0 + b * c1, ty = py + d * c0 + e * c1;
    double m[9] = {e / det, -b / det, (b * ty - e * tx) / det, -d / det, a / det, (d * tx - a * ty) / det, 0,
                   0,       1};
    double w = r.width, h = r.height;
    double corners[8] = {
        tx, ty, a * w + tx, d * w + ty, a * w + b * h + tx, d * w + e * h + ty, b * h + tx, e * h + ty};
    DrawPixelsTransformed({const_cast<uint32_t*>(r.pixels.data()), r.width, r.height, r.width, true}, true, m,
                          corners, 4, false, false, {}, true);
    return 0;
}

}  // namespace

namespace platform::gfx {

void Fonts_Start() {
    defaults().font.reset();
}

void Fonts_Stop() {
    platform::Handles_DeleteAll(HandleKind::Font);
    defaults().font.reset();
}

}  // namespace platform::gfx

int Fnt_SetDefaultFace(const char* face, int) {
    if (!running()) return -1;
    defaults().face = face ? face : "";
    defaults().font.reset();
    return 0;
}

int Fnt_SetDefaultSize(int size) {
    if (!running() || size < 1 || size > kMaxFontPixelSize) return -1;
    defaults().size = size;
    defaults().font.reset();
    return 0;
}

int Fnt_GetDefaultSize() {
    return running() ? defaults().size : -1;
}

int Fnt_SetDefaultThickness(int thickness) {
    if (!running()) return -1;
    defaults().thickness = std::clamp(thickness, 0, 9);
    defaults().font.reset();
    return 0;
}

int Fnt_SetDefaultType(int type) {
    if (!running()) return -1;
    defaults().type = type;
    defaults().font.reset();
    return 0;
}

KitHandle Fnt_CreateHandle(const char* face, int size, int thickness, int type, int, int outlineWidth) {
    if (!running()) return -1;
    const Defaults& d = defaults();
    if (size == -1) size = d.size;
    if (thickness == -1) thickness = d.thickness;
    if (type == -1) type = d.type;
    if (size < 1 || size > kMaxFontPixelSize) return -1;
    if (platform::Handles_Count(HandleKind::Font) >= kMaxFontHandles) return -1;
    auto font = makeFont(face && *face ? std::string_view(face) : std::string_view(d.face), size, thickness,
                         type, outlineWidth);
    if (!font) return -1;
    return platform::Handles_Add(HandleKind::Font, font);
}

int Fnt_DeleteHandle(KitHandle font) {
    if (platform::Handles_KindOf(font) != HandleKind::Font) return -1;
    return platform::Handles_Delete(font) ? 0 : -1;
}

int Fnt_InitAll() {
    if (!running()) return -1;
    platform::Handles_DeleteAll(HandleKind::Font);
    return 0;
}

bool Fnt_FaceExists(const char* face, int) {
    return face && *face && resolveFace(face).has_value();
}

int Fnt_GetStringWidth(std::string_view text) {
    Font* font = running() ? defaultFont() : nullptr;
    return font ? widthOf(*font, text) : -1;
}

int Fnt_GetStringWidthHandle(std::string_view text, KitHandle handle) {
    Font* font = running() ? fontOf(handle) : nullptr;
    return font ? widthOf(*font, text) : -1;
}

int Fnt_DrawString(int x, int y, std::string_view text, uint32_t colour, uint32_t edgeColour) {
    return drawPlain(running() ? defaultFont() : nullptr, x, y, text, colour, edgeColour);
}

int Fnt_DrawStringHandle(int x, int y, std::string_view text, uint32_t colour, KitHandle font,
                         uint32_t edgeColour) {
    return drawPlain(fontOf(font), x, y, text, colour, edgeColour);
}

int Fnt_DrawStringToPixels(uint32_t* argb, int width, int height, int x, int y, std::string_view text,
                           uint32_t colour, KitHandle handle) {
    Font* font = fontOf(handle);
    if (!running() || !font) return -1;
    return drawIntoPixels(*font, argb, width, height, x, y, text, colour);
}

int Fnt_GetWindowTextWidth(std::string_view text, int size) {
    Font* font = windowFont(size);
    return font ? widthOf(*font, text) : -1;
}

int Fnt_WindowFacesLack(std::string_view text, int size) {
    Font* font = windowFont(size);
    if (!font) return -1;
    int lacking = 0;
    for (char32_t c : Utf8ToCodePoints(text)) {
        if (c < 0x20) continue;
        const auto has = [c](const std::unique_ptr<Face>& f) { return FT_Get_Char_Index(f->face, c) != 0; };
        if (std::none_of(font->faces.begin(), font->faces.end(), has)) ++lacking;
    }
    return lacking;
}

int Fnt_DrawWindowText(uint32_t* argb, int width, int height, int x, int y, std::string_view text,
                       uint32_t colour, int size) {
    Font* font = windowFont(size);
    return font ? drawIntoPixels(*font, argb, width, height, x, y, text, colour) : -1;
}

int Fnt_DrawStringScaledHandle(double x, double y, double scaleX, double scaleY, std::string_view text,
                               uint32_t colour, KitHandle font, uint32_t edgeColour) {
    return drawTransformed(fontOf(font), x, y, scaleX, scaleY, 0, 0, 0, text, colour, edgeColour);
}

int Fnt_DrawStringRotatedHandle(int x, int y, double scaleX, double scaleY, double centreX, double centreY,
                                double angle, std::string_view text, uint32_t colour, KitHandle font,
                                uint32_t edgeColour) {
    return drawTransformed(fontOf(font), x, y, scaleX, scaleY, centreX, centreY, angle, text, colour,
                           edgeColour);
}

int Fnt_DrawFormatString(int x, int y, uint32_t colour, const char* format, ...) {
    if (!running() || !format) return -1;
    va_list args, copy;
    va_start(args, format);
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(static_cast<size_t>(std::max(n, 0)), '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return Fnt_DrawString(x, y, text, colour, 0);
}

void Fnt_SetCacheOption() {}

int Fnt_GetHandleFlag(KitHandle font) {
    return fontOf(font) ? 1 : 0;
}

int Fnt_IsHandleValid(KitHandle font) {
    return fontOf(font) ? 1 : 0;
}

int Fnt_AddPrivateFontFile(const char* path) {
    if (!running() || !path) return -1;
    // A file past the ceiling, or past the room that the totals leave, is
    // refused by its size, unread.
    const int64_t room =
        std::min({kMaxFontFileBytes, kMaxHeldFontBytes - g_heldFontBytes.load(std::memory_order_relaxed),
                  kMaxHeldImageBytes - HeldImageBytes()});
    auto file = std::make_shared<FontFile>();
    if (Fil_ReadWholeFileInto(path, std::max<int64_t>(room, 0), &file->bytes) != WholeFileRead::Read ||
        file->bytes.empty())
        return -1;
    file->counted = static_cast<int64_t>(file->bytes.size());
    g_heldFontBytes.fetch_add(file->counted, std::memory_order_relaxed);
    const uint8_t* bytes = file->bytes.data();
    const auto size = static_cast<FT_Long>(file->bytes.size());
    FT_Library lib = library();
    if (!lib) return -1;
    FT_Face probe = nullptr;
    if (FT_New_Memory_Face(lib, bytes, size, -1, &probe) != 0) return -1;
    FT_Long count = probe->num_faces;
    FT_Done_Face(probe);
    int added = 0;
    for (FT_Long i = 0; i < count && i < kMaxFontFileFaces; ++i) {
        // The start ends on SIGTERM or SIGINT between faces.
        if (platform::Backend_TerminationRequested() ||
            privateFaces().size() >= static_cast<size_t>(kMaxFontFaces))
            break;
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(lib, bytes, size, i, &face) != 0) continue;
        PrivateFace entry{path, NamesOf(face), FaceSource{"", file, static_cast<int>(i)}};
        FT_Done_Face(face);
        if (entry.names.empty()) continue;
        // The faces of a file of many faces are registered while the totals
        // have room for their entries.
        entry.counted = bytesHeldBy(entry);
        if (g_heldFontBytes.load(std::memory_order_relaxed) + entry.counted > kMaxHeldFontBytes ||
            HeldImageBytes() + entry.counted > kMaxHeldImageBytes)
            break;
        countFontEntry(entry.counted);
        privateFaces().push_back(std::move(entry));
        ++added;
    }
    defaults().font.reset();
    return added > 0 ? added : -1;
}

int Fnt_RemovePrivateFontFile(const char* path) {
    if (!path) return -1;
    auto& faces = privateFaces();
    size_t before = faces.size();
    std::erase_if(faces, [&](const PrivateFace& f) {
        if (f.file != path) return false;
        countFontEntry(-f.counted);
        return true;
    });
    if (faces.size() == before) return -1;
    defaults().font.reset();
    return 0;
}
