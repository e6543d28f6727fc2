// Faces: the installed ones, found through fontconfig, the game's own font
// files registered for the process, the faces of the original platform and
// the installed families that stand in for them, and the faces opened from
// them with FreeType.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
#include FT_WINFONTS_H

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/size_limits.h"
#include "platform/backend/backend.h"
#include "platform/files/fil.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/font_counts.h"
#include "platform/graphics/font_internal.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/text/ascii_case.h"
#include "platform/text/code_page_text.h"
#include "platform/text/unicode.h"

using namespace platform::gfx;
using namespace platform::gfx::fonts;

namespace {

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

// The weights of plain and bold text as the system's font mapper asks for
// them, and of a face without an OS/2 table whose style bits make it bold.
constexpr int kRegularWeight = 400;
constexpr int kBoldWeight = 700;

}  // namespace

namespace platform::gfx::fonts {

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

}  // namespace platform::gfx::fonts

namespace {

struct PrivateFace {
    std::string file;
    std::vector<std::string> names;  // lower-case
    FaceSource source;
    int64_t counted = 0;  // what the entry holds, in the totals as its file's bytes are
    // As the face states them: the weight class of its OS/2 table, and
    // whether its style bits make it italic.
    int weight = kRegularWeight;
    bool italic = false;
};

// Counts what the game's fonts hold beside their files' bytes (the entries
// of their faces) in the total of font files and the budget of images held.
void countFontEntry(int64_t bytes) {
    g_heldFontBytes.fetch_add(bytes, std::memory_order_relaxed);
    CountImageBytes(bytes);
}

// Whether FreeType reads the font's faces from a table directory (TrueType
// and OpenType fonts, collections of them, and the formats that wrap one),
// whose character map the engine reads first.
bool readsTableDirectory(FT_Face face) {
    const std::string format = FT_Get_Font_Format(face) ? FT_Get_Font_Format(face) : "";
    return format == "TrueType" || format == "CFF" || format == "Type 42";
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

FaceSource sourceOf(FcPattern* face) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch) return {};
    FcPatternGetInteger(face, FC_INDEX, 0, &index);
    return FaceSource{reinterpret_cast<const char*>(file), nullptr, index};
}

// Whether the face's PANOSE classes it as text with serifs: fontconfig knows
// serif faces only by the families its configuration names.
bool statesSerif(FcPattern* face) {
    const FaceSource source = sourceOf(face);
    FT_Face opened = nullptr;
    if (source.path.empty() || !library() ||
        FT_New_Face(library(), source.path.c_str(), source.index, &opened) != 0)
        return false;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(opened, FT_SFNT_OS2));
    // Latin text (the kind CJK faces give too), of a serif style from cove to triangle.
    const bool serif = os2 && os2->panose[0] == 2 && os2->panose[1] >= 2 && os2->panose[1] <= 10;
    FT_Done_Face(opened);
    return serif;
}

// The face fontconfig prefers for text of a language (":lang=ja"), among the
// installed faces that cover it; none when no face does. fontconfig's match
// takes another face where the configuration binds families more strongly
// than the language: then the first of its order that covers it. For serif
// text, the first of fontconfig's order for it that covers the language and
// has serifs, else the first that covers it.
std::optional<FaceSource> languageFace(const char* language, bool serif) {
    static std::map<std::pair<std::string, bool>, std::optional<FaceSource>> cache;
    const std::pair<std::string, bool> key(language, serif);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    std::optional<FaceSource> result;
    if (fontconfigReady()) {
        const auto covers = [language](FcPattern* face) {
            FcLangSet* languages = nullptr;
            return FcPatternGetLangSet(face, FC_LANG, 0, &languages) == FcResultMatch &&
                   FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
        };
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
        if (serif) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("serif"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult res;
        FcPattern* match = FcFontMatch(nullptr, pattern, &res);
        if (match && covers(match) && (!serif || statesSerif(match))) {
            result = sourceOf(match);
        } else {
            // Sorting every installed face costs more than a match: only
            // where some face covers the language.
            FcPattern* wanted = FcPatternCreate();
            FcPatternAddString(wanted, FC_LANG, reinterpret_cast<const FcChar8*>(language));
            FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
            FcFontSet* listed = FcFontList(nullptr, wanted, objects);
            if (listed && listed->nfont > 0) {
                FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &res);
                FcPattern* covering = nullptr;
                for (int i = 0; sorted && i < sorted->nfont && !result; ++i) {
                    if (!covers(sorted->fonts[i])) continue;
                    if (!covering) covering = sorted->fonts[i];
                    if (!serif || statesSerif(sorted->fonts[i])) result = sourceOf(sorted->fonts[i]);
                }
                if (!result && covering) result = sourceOf(covering);
                if (sorted) FcFontSetDestroy(sorted);
            }
            if (listed) FcFontSetDestroy(listed);
            FcObjectSetDestroy(objects);
            FcPatternDestroy(wanted);
        }
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    if (result && result->path.empty()) result.reset();
    cache[key] = result;
    return result;
}

// The characters of one installed face as runs of code points, first and
// last, in order.
using CharacterRuns = std::vector<std::pair<char32_t, char32_t>>;

// The runs of a character set of fontconfig's: a set keeps its pages by
// offsets that a leak check cannot follow, and lives in caches that go at
// exit, where globals still draw message boxes.
CharacterRuns runsOf(const FcCharSet* set) {
    CharacterRuns runs;
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 page = FcCharSetFirstPage(set, map, &next); page != FC_CHARSET_DONE;
         page = FcCharSetNextPage(set, map, &next))
        for (FcChar32 word = 0; word < FC_CHARSET_MAP_SIZE; ++word)
            for (FcChar32 bits = map[word]; bits != 0; bits &= bits - 1) {
                const char32_t c = page + word * 32 + static_cast<FcChar32>(std::countr_zero(bits));
                if (!runs.empty() && runs.back().second + 1 == c)
                    runs.back().second = c;
                else
                    runs.emplace_back(c, c);
            }
    return runs;
}

bool holds(const CharacterRuns& runs, char32_t c) {
    auto after = std::upper_bound(runs.begin(), runs.end(), c,
                                  [](char32_t value, const auto& run) { return value < run.first; });
    return after != runs.begin() && std::prev(after)->second >= c;
}

// The installed faces in fontconfig's order for Japanese text of a style
// (sans-serif or serif), each with its characters, left out where a face
// adds no character to those before it.
struct CharacterOrder {
    bool made = false;
    std::vector<std::pair<FaceSource, CharacterRuns>> faces;
    std::unordered_map<char32_t, int32_t> answers;  // the index in faces, -1 none
};

// Characters whose answer is kept, per style: a text of every character of
// Unicode would otherwise keep a million of them.
constexpr size_t kKeptCharacterAnswers = 16384;

CharacterOrder& characterOrder(bool serif) {
    // Never destroyed: globals that die at exit still draw message boxes.
    static CharacterOrder* orders = new CharacterOrder[2];
    CharacterOrder& order = orders[serif ? 1 : 0];
    if (order.made || !fontconfigReady()) return order;
    order.made = true;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(serif ? "serif" : "sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &res);
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        FcCharSet* characters = nullptr;
        const FaceSource source = sourceOf(sorted->fonts[i]);
        if (source.path.empty() ||
            FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch)
            continue;
        order.faces.emplace_back(source, runsOf(characters));
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    return order;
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
//
// The size of a font is its cell, ascent plus descent. Most faces of the
// original platform that games name for Chinese characters have a cell of
// one em (their Windows ascent and descent make one em): MS Gothic, MS
// PGothic, MS UI Gothic, MS Mincho and MS PMincho; SimSun (with NSimSun and
// SimSun-ExtB), SimHei and KaiTi; MingLiU and PMingLiU; Gulim, Dotum and
// Batang. The families that stand in for them have cells of their own (from
// one em, IPA's, to 1.448 em, Noto CJK's): they draw at an em of the size, so
// that a line keeps the height and width it has with the face named. So do they for Meiryo and the Yu faces,
// whose own cells are taller (Meiryo's 1.5 em), as the reference desktop, IPA's, has drawn them. The faces of
// taller cells that games name for Korean and Chinese (Malgun Gothic, Microsoft YaHei, Microsoft JhengHei,
// about 1.3 em) and the Latin faces (1.1 to 1.2 em) are drawn by the cell of the face that stands in: Noto
// CJK's and DejaVu's (1.164 em) are near theirs.
enum class Drawn { ByCell, AtEm };

struct Substitute {
    const char* name;
    std::span<const char* const> families;
    Drawn drawn = Drawn::ByCell;
    const char* language = nullptr;
    bool serif = false;  // Mincho and the like: asked for a face with serifs
};

constexpr Drawn kAtEm = Drawn::AtEm;

const Substitute kSubstitutes[] = {
    {"MS Gothic", kJapaneseFixed, kAtEm, "ja"},
    {"ＭＳ ゴシック", kJapaneseFixed, kAtEm, "ja"},
    {"MS PGothic", kJapaneseProportional, kAtEm, "ja"},
    {"ＭＳ Ｐゴシック", kJapaneseProportional, kAtEm, "ja"},
    {"MS UI Gothic", kJapaneseProportional, kAtEm, "ja"},
    {"Meiryo", kJapaneseProportional, kAtEm, "ja"},
    {"メイリオ", kJapaneseProportional, kAtEm, "ja"},
    {"Meiryo UI", kJapaneseProportional, kAtEm, "ja"},
    {"Yu Gothic", kJapaneseProportional, kAtEm, "ja"},
    {"Yu Gothic UI", kJapaneseProportional, kAtEm, "ja"},
    {"游ゴシック", kJapaneseProportional, kAtEm, "ja"},
    {"MS Mincho", kJapaneseMincho, kAtEm, "ja", true},
    {"ＭＳ 明朝", kJapaneseMincho, kAtEm, "ja", true},
    {"MS PMincho", kJapaneseProportionalMincho, kAtEm, "ja", true},
    {"ＭＳ Ｐ明朝", kJapaneseProportionalMincho, kAtEm, "ja", true},
    {"Yu Mincho", kJapaneseProportionalMincho, kAtEm, "ja", true},
    {"游明朝", kJapaneseProportionalMincho, kAtEm, "ja", true},
    {"Malgun Gothic", kKorean},
    {"맑은 고딕", kKorean},
    {"Gulim", kKorean, kAtEm},
    {"굴림", kKorean, kAtEm},
    {"Dotum", kKorean, kAtEm},
    {"Batang", kKoreanSerif, kAtEm},
    {"바탕", kKoreanSerif, kAtEm},
    {"Microsoft JhengHei", kTraditionalChinese},
    {"微軟正黑體", kTraditionalChinese},
    {"PMingLiu", kTraditionalChineseSerif, kAtEm},
    {"MingLiU", kTraditionalChineseSerif, kAtEm},
    {"新細明體", kTraditionalChineseSerif, kAtEm},
    {"Microsoft YaHei", kSimplifiedChinese},
    {"微软雅黑", kSimplifiedChinese},
    {"SimHei", kSimplifiedChinese, kAtEm},
    {"黑体", kSimplifiedChinese, kAtEm},
    {"KaiTi", kSimplifiedChineseSerif, kAtEm},
    {"楷体", kSimplifiedChineseSerif, kAtEm},
    {"SimSun", kSimplifiedChineseSerif, kAtEm},
    {"宋体", kSimplifiedChineseSerif, kAtEm},
    {"NSimSun", kSimplifiedChineseSerif, kAtEm},
    {"SimSun-ExtB", kSimplifiedChineseSerif, kAtEm},
    {"中易宋体", kSimplifiedChineseSerif, kAtEm},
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

// The cell of a face as Windows takes it, ascent and descent in font units:
// the Windows ascent and descent of its OS/2 table, else (no such table, or
// both naught) the ascent and descent FreeType takes from the face.
std::pair<FT_Long, FT_Long> windowsCell(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
        return {os2->usWinAscent, os2->usWinDescent};
    return {face->ascender, -face->descender};
}

// The strike FreeType draws a scalable face's glyphs from once the face is
// asked for an em of the pixels given: the first whose size rounds to the
// same whole pixels, as FreeType matches a strike; -1 for none.
int strikeOfPixels(FT_Face face, FT_F26Dot6 pixels) {
    const FT_Pos asked = (pixels + 32) & -64;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& strike = face->available_sizes[i];
        if (((strike.y_ppem + 32) & -64) == asked && ((strike.x_ppem + 32) & -64) == asked) return i;
    }
    return -1;
}

// How a desktop sizes the text of a face of strikes alone (bitmap fonts,
// colour emoji): fontconfig takes the strike whose size is nearest the size
// asked (the first of equals) and its configuration scales the strike's
// glyphs by the size asked over the strike's, except that a strike of grey
// or two levels within a fifth of the size is drawn as it is. Faces sized
// by their cell are asked for the size whose cell is the pixels given.
constexpr double kLeastScaledStrike = 0.8, kMostUnscaledStrike = 1.2;

bool sizeStrikes(FT_Face face, FaceSize size, Face* out) {
    const auto [ascent, descent] = windowsCell(face);
    const bool cellInUnits = FT_IS_SFNT(face) && face->units_per_EM > 0 && ascent + descent > 0;
    // A Windows bitmap font's cell is its pixel height; the height of its
    // line as FreeType gives it adds the leading outside the cell.
    FT_WinFNT_HeaderRec fnt;
    const int fntCell = FT_Get_WinFNT_Header(face, &fnt) == 0 ? fnt.pixel_height : 0;
    int best = -1;
    double bestDistance = 0, scale = 1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& strike = face->available_sizes[i];
        const double ppem = static_cast<double>(strike.y_ppem) / 64;
        if (ppem <= 0) continue;
        double cell = ppem;
        if (cellInUnits)
            cell = ppem * static_cast<double>(ascent + descent) / face->units_per_EM;
        else if (fntCell > 0)
            cell = fntCell;
        else if (strike.height > 0)
            cell = strike.height;
        const double asked = static_cast<double>(size.pixels) / 64 * (size.cell ? ppem / cell : 1);
        const double distance = std::abs(ppem - asked);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            scale = asked / ppem;
        }
    }
    // A face whose strikes state no size is drawn from its first as it is.
    if (best < 0) best = 0;
    if (FT_Select_Size(face, best) != 0) return false;
    if (!FT_HAS_COLOR(face) && scale > kLeastScaledStrike && scale < kMostUnscaledStrike) scale = 1;
    out->strike = best;
    out->strikeScale = std::max<FT_Fixed>(1, std::lround(std::min(scale, 65536.0) * 0x10000));
    return true;
}

// The faces opened for fonts, each kept open for the process once opened
// (a game's face until its file is removed): fonts of every size are made
// of a face again and again, as the font table is emptied after 100 of them.
// Keyed by the address of a game's file, not by a pointer that owns it, so
// that the key does not hold the file.
using OpenedFaceKey = std::tuple<std::string, const FontFile*, int>;

std::map<OpenedFaceKey, std::shared_ptr<OpenedFace>>& openedFaces() {
    // Never destroyed: globals that die at exit still draw message boxes.
    static auto& opened = *new std::map<OpenedFaceKey, std::shared_ptr<OpenedFace>>();
    return opened;
}

// The Windows code page of a bitmap font's character set; 0 for a set of
// none, the symbol set and the system's default (whose characters are looked
// up as ASCII alone).
int codePageOfCharset(FT_Byte charset) {
    switch (charset) {
        case FT_WinFNT_ID_CP1252:
            return 1252;
        case FT_WinFNT_ID_MAC:
            return 10000;
        case FT_WinFNT_ID_CP932:
            return 932;
        case FT_WinFNT_ID_CP949:
            return 949;
        case FT_WinFNT_ID_CP1361:
            return 1361;
        case FT_WinFNT_ID_CP936:
            return 936;
        case FT_WinFNT_ID_CP950:
            return 950;
        case FT_WinFNT_ID_CP1253:
            return 1253;
        case FT_WinFNT_ID_CP1254:
            return 1254;
        case FT_WinFNT_ID_CP1258:
            return 1258;
        case FT_WinFNT_ID_CP1255:
            return 1255;
        case FT_WinFNT_ID_CP1256:
            return 1256;
        case FT_WinFNT_ID_CP1257:
            return 1257;
        case FT_WinFNT_ID_CP1251:
            return 1251;
        case FT_WinFNT_ID_CP874:
            return 874;
        case FT_WinFNT_ID_CP1250:
            return 1250;
        case FT_WinFNT_ID_OEM:
            return 437;
        default:
            return 0;
    }
}

// Whether a game's file is opened through a stream that reads it (tests).
std::atomic<bool> g_facesThroughAStream{false};

// Reads a game's file held in memory for FreeType, as a stream of a file
// would be read; a count of 0 only seeks.
unsigned long readFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                           unsigned long count) {
    if (offset > stream->size) return count == 0 ? 1 : 0;
    if (count == 0) return 0;
    const unsigned long n = std::min(count, stream->size - offset);
    std::memcpy(buffer, static_cast<const uint8_t*>(stream->descriptor.pointer) + offset, n);
    return n;
}

std::shared_ptr<OpenedFace> openedFace(const FaceSource& source) {
    const OpenedFaceKey key(source.path, source.memory.get(), source.index);
    const auto found = openedFaces().find(key);
    if (found != openedFaces().end()) return found->second;
    FT_Library lib = library();
    if (!lib) return nullptr;
    auto face = std::make_shared<OpenedFace>();
    FT_Error err = 0;
    if (source.memory && g_facesThroughAStream.load(std::memory_order_relaxed)) {
        face->stream = std::make_unique<FT_StreamRec>();
        *face->stream = {};
        face->stream->descriptor.pointer = const_cast<uint8_t*>(source.memory->bytes.data());
        face->stream->size = static_cast<unsigned long>(source.memory->bytes.size());
        face->stream->read = readFontFile;
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = face->stream.get();
        err = FT_Open_Face(lib, &args, source.index, &face->face);
    } else {
        err = source.memory ? FT_New_Memory_Face(lib, source.memory->bytes.data(),
                                                 static_cast<FT_Long>(source.memory->bytes.size()),
                                                 source.index, &face->face)
                            : FT_New_Face(lib, source.path.c_str(), source.index, &face->face);
    }
    if (err) {
        face->face = nullptr;
        return nullptr;
    }
    face->memory = source.memory;
    FT_WinFNT_HeaderRec fnt;
    if (FT_Select_Charmap(face->face, FT_ENCODING_UNICODE) != 0 && face->face->num_charmaps > 0 &&
        FT_Get_WinFNT_Header(face->face, &fnt) == 0) {
        // Windows looks a character up in the code page of the font's
        // character set.
        FT_Set_Charmap(face->face, face->face->charmaps[0]);
        face->byteCodePage = codePageOfCharset(fnt.charset);
    }
    openedFaces()[key] = face;
    return face;
}

// The faces of a game's file that is removed close once no font uses them.
void forgetOpenedFaces(const FontFile* file) {
    std::erase_if(openedFaces(), [file](const auto& entry) { return std::get<1>(entry.first) == file; });
}

}  // namespace

namespace platform::gfx::fonts {

void ReadGameFacesThroughAStream(bool through) {
    g_facesThroughAStream.store(through, std::memory_order_relaxed);
}

ChosenFace ChooseFace(std::string_view name, bool bold) {
    ChosenFace chosen;
    std::string key = LowerAsciiText(name);
    // Of the game's faces of the name, the one the system's font mapper takes
    // for the weight asked for: upright before italic, then the weight
    // nearest the regular or the bold one, the first registered of equals.
    const int asked = bold ? kBoldWeight : kRegularWeight;
    const auto distance = [asked](const PrivateFace& f) {
        return std::pair(f.italic, std::abs(f.weight - asked));
    };
    const PrivateFace* nearest = nullptr;
    for (const PrivateFace& f : privateFaces())
        if (!key.empty() && std::find(f.names.begin(), f.names.end(), key) != f.names.end() &&
            (!nearest || distance(f) < distance(*nearest)))
            nearest = &f;
    if (nearest) {
        chosen.source = nearest->source;
        return chosen;
    }
    if (!name.empty() && (chosen.source = installedFace(std::string(name)))) return chosen;
    for (const Substitute& s : kSubstitutes) {
        if (LowerAsciiText(s.name) != key) continue;
        chosen.atEm = s.drawn == Drawn::AtEm;
        chosen.serif = s.serif;
        for (const char* family : s.families)
            if ((chosen.source = installedFace(family))) return chosen;
        if (s.language) chosen.source = languageFace(s.language, s.serif);
        return chosen;
    }
    // The default Japanese face stands in for a face no desktop has.
    chosen.atEm = true;
    return chosen;
}

// A Japanese face (one draws what any other would), the first of the known
// families installed or else the one fontconfig finds for Japanese, and
// DejaVu Sans.
FallbackFaces FindFallbackFaces() {
    FallbackFaces faces;
    for (const char* family : kJapaneseProportional)
        if ((faces.japanese = installedFace(family))) break;
    if (!faces.japanese) faces.japanese = languageFace("ja", false);
    faces.sans = installedFace("DejaVu Sans");
    return faces;
}

std::optional<FaceSource> FaceForCharacter(char32_t c, bool serif) {
    CharacterOrder& order = characterOrder(serif);
    auto found = order.answers.find(c);
    if (found == order.answers.end()) {
        if (order.answers.size() >= kKeptCharacterAnswers) order.answers.clear();
        int32_t answer = -1;
        for (size_t i = 0; i < order.faces.size() && answer < 0; ++i)
            if (holds(order.faces[i].second, c)) answer = static_cast<int32_t>(i);
        found = order.answers.emplace(c, answer).first;
    }
    if (found->second < 0) return std::nullopt;
    return order.faces[static_cast<size_t>(found->second)].first;
}

// Where neither is installed: the face fontconfig takes for sans-serif.
std::optional<FaceSource> AnyFace() {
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

bool OpenFace(const FaceSource& source, FaceSize size, Face* out) {
    out->opened = openedFace(source);
    if (!out->opened) return false;
    FT_Face face = out->face();
    if (FT_New_Size(face, &out->size) != 0) {
        out->size = nullptr;
        return false;
    }
    FT_Activate_Size(out->size);
    if (!FT_IS_SCALABLE(face)) return sizeStrikes(face, size, out);
    FT_Size_RequestRec request = {FT_SIZE_REQUEST_TYPE_NOMINAL, 0, size.pixels, 0, 0};
    const auto [ascent, descent] = windowsCell(face);
    if (size.cell && ascent + descent > 0) {
        const FT_Fixed scale = FT_DivFix(size.pixels, ascent + descent);
        request = {FT_SIZE_REQUEST_TYPE_SCALES, scale, scale, 0, 0};
    }
    if (FT_Request_Size(face, &request) == 0) {
        if (request.type == FT_SIZE_REQUEST_TYPE_NOMINAL) out->strike = strikeOfPixels(face, size.pixels);
        return true;
    }
    const FT_UInt pixels = static_cast<FT_UInt>(std::max<FT_F26Dot6>((size.pixels + 32) >> 6, 1));
    if (FT_Set_Pixel_Sizes(face, 0, pixels) == 0) {
        out->strike = strikeOfPixels(face, FT_F26Dot6{pixels} * 64);
        return true;
    }
    if (face->num_fixed_sizes > 0 && FT_Select_Size(face, 0) == 0) {
        out->strike = 0;
        return true;
    }
    return false;
}

FT_UInt GlyphIndexOf(const Face& face, char32_t character) {
    const int codePage = face.opened->byteCodePage;
    if (codePage < 0 || character < 0x80) return FT_Get_Char_Index(face.face(), character);
    std::string utf8, bytes;
    AppendUtf8(utf8, character);
    if (codePage == 0 || !Utf8ToCodePageStrictly(utf8, codePage, &bytes) || bytes.size() != 1) return 0;
    return FT_Get_Char_Index(face.face(), static_cast<unsigned char>(bytes[0]));
}

FT_Pos CellAscent(const Face& face) {
    if (!FT_IS_SCALABLE(face.face())) return ScaledToSize(face, face.size->metrics.ascender);
    return (FT_MulFix(windowsCell(face.face()).first, face.size->metrics.y_scale) + 63) & -64;
}

}  // namespace platform::gfx::fonts

bool Fnt_FaceExists(const char* face, int) {
    return face && *face && ChooseFace(face).source.has_value();
}

int Fnt_AddPrivateFontFile(const char* path) {
    if (!Running() || !path) return -1;
    // A file past the ceiling, or past the room that the totals leave, is
    // refused by its size, unread.
    const int64_t room =
        std::min({kMaxFontFileBytes, kMaxHeldFontBytes - g_heldFontBytes.load(std::memory_order_relaxed),
                  CeilingInForce(LowerableCeiling::HeldImageBytes) - HeldImageBytes()});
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
    const int faces = static_cast<int>(std::min<FT_Long>(probe->num_faces, kMaxFontFileFaces));
    const bool readsTables = readsTableDirectory(probe);
    FT_Done_Face(probe);
    const std::vector<bool> fits = readsTables ? FitCharacterMaps(file->bytes, faces)
                                               : std::vector<bool>(static_cast<size_t>(faces), true);
    int added = 0;
    for (int i = 0; i < faces; ++i) {
        // The start ends on SIGTERM, SIGINT or SIGHUP between faces.
        if (platform::Backend_TerminationRequested() ||
            privateFaces().size() >= static_cast<size_t>(kMaxFontFaces))
            break;
        if (!fits[static_cast<size_t>(i)]) continue;
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(lib, bytes, size, i, &face) != 0) continue;
        PrivateFace entry{path, NamesOf(face), FaceSource{"", file, i}};
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && os2->usWeightClass > 0)
            entry.weight = os2->usWeightClass;
        else if (face->style_flags & FT_STYLE_FLAG_BOLD)
            entry.weight = kBoldWeight;
        entry.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        FT_Done_Face(face);
        if (entry.names.empty()) continue;
        // The faces of a file of many faces are registered while the totals
        // have room for their entries.
        entry.counted = bytesHeldBy(entry);
        if (g_heldFontBytes.load(std::memory_order_relaxed) + entry.counted > kMaxHeldFontBytes ||
            HeldImageBytes() + entry.counted > CeilingInForce(LowerableCeiling::HeldImageBytes))
            break;
        countFontEntry(entry.counted);
        privateFaces().push_back(std::move(entry));
        ++added;
    }
    ResetDefaultFont();
    return added > 0 ? added : -1;
}

int Fnt_RemovePrivateFontFile(const char* path) {
    if (!path) return -1;
    auto& faces = privateFaces();
    size_t before = faces.size();
    std::erase_if(faces, [&](const PrivateFace& f) {
        if (f.file != path) return false;
        countFontEntry(-f.counted);
        forgetOpenedFaces(f.source.memory.get());
        return true;
    });
    if (faces.size() == before) return -1;
    ResetDefaultFont();
    return 0;
}
