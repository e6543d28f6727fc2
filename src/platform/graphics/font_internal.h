// Shared by the font sources of the platform only: the faces, found among the
// installed fonts and the game's own font files (font_faces.cpp), the reader
// of a face's tables and of its name table (font_name_table.cpp), of its
// character map (font_character_map.cpp) and of its composite bitmap glyphs
// (font_composite_bitmaps.cpp), and the fonts made of those faces, their
// glyphs and the texts drawn with them (font_glyphs.cpp).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform::gfx::fonts {

// A game's font file, read whole and held while a face made from it lives
// (font_faces.cpp).
struct FontFile;

struct FaceSource {
    std::string path;                        // an installed file
    std::shared_ptr<const FontFile> memory;  // or a registered game file
    int index = 0;
    bool operator==(const FaceSource& o) const {
        return path == o.path && memory == o.memory && index == o.index;
    }
};

// What the composite bitmap glyphs of a face's strikes expand to, as far as
// they were read, and where each strike's index lies
// (font_composite_bitmaps.cpp).
struct CompositeBitmaps;

// A face opened once for every font drawn with it: what FreeType works out
// for a face (the hinter's look at its whole character map, at the first
// glyph) is worked out once, however many fonts use it.
struct OpenedFace {
    FT_Face face = nullptr;
    std::shared_ptr<const FontFile> memory;  // kept alive while the face lives
    // The stream FreeType reads a game's file through, where the tests have
    // it read so (font_counts.h); it outlives the face.
    std::unique_ptr<FT_StreamRec> stream;
    std::shared_ptr<CompositeBitmaps> composites;
    // A Windows bitmap font (".fnt") maps the bytes of its character set, not
    // Unicode: the code page its characters are looked up in, 0 for ASCII
    // alone; -1 for a face whose map is Unicode's.
    int byteCodePage = -1;
    ~OpenedFace() {
        if (face) FT_Done_Face(face);
    }
};

// A face at the size of one font: its own size object of the shared face,
// made the face's active one before each glyph is loaded.
struct Face {
    std::shared_ptr<OpenedFace> opened;
    FT_Size size = nullptr;
    // The strike of bitmaps FreeType draws the face's glyphs from at this
    // size (an index of its sizes), -1 for none; and the scale, 16.16, that
    // takes that strike's glyphs to the size asked.
    int strike = -1;
    FT_Fixed strikeScale = 0x10000;
    FT_Face face() const { return opened->face; }
    ~Face() {
        if (size) FT_Done_Size(size);
    }
};

// A length of a face at the size of the font, in 26.6 pixels: the length of
// its strike scaled to the size asked.
inline FT_Pos ScaledToSize(const Face& face, FT_Pos length) {
    return face.strikeScale == 0x10000 ? length : FT_MulFix(length, face.strikeScale);
}

// --- Faces (font_faces.cpp) ---

// The face a font of that name is drawn with, where one is: one of the
// game's registered faces (upright, of the regular weight or, for bold text,
// the bold one, where the game registered several of that name), an
// installed face of that family, or an installed face that takes the place
// of a face of the original platform; and how the faces that draw it are
// sized.
struct ChosenFace {
    std::optional<FaceSource> source;
    // A face of the original platform whose substitutes draw at an em of the
    // size (the faces of a cell of one em, as IPA's faces have), or one no
    // desktop has (which the default Japanese face draws). Otherwise the
    // chosen face is sized by its own cell, and the faces that draw what it
    // lacks at its em.
    bool atEm = false;
    bool serif = false;  // characters the faces lack are asked for with serifs
};
ChosenFace ChooseFace(std::string_view name, bool bold = false);
// From this thickness on, text is bold: its glyphs are thickened, and a
// game's bold face of the name is chosen where it has one.
constexpr int kBoldThickness = 7;
// The faces that draw what a face lacks, and anything unknown: a Japanese
// face, where one is installed, and DejaVu Sans.
struct FallbackFaces {
    std::optional<FaceSource> japanese, sans;
};
FallbackFaces FindFallbackFaces();
// Where none of those is installed: the face fontconfig takes for sans-serif.
std::optional<FaceSource> AnyFace();
// The installed face that draws a character the faces of a font lack: the
// first, in fontconfig's order for Japanese text (sans-serif or serif),
// whose character set, which fontconfig reads from its character map, holds
// it; none where no installed face does. The answer is kept.
std::optional<FaceSource> FaceForCharacter(char32_t c, bool serif);
// How a face is opened for a font: sized so that its cell, as Windows takes
// it (the Windows ascent and descent of its OS/2 table, else those of its
// horizontal header), is the pixels given; or so that its em is.
struct FaceSize {
    bool cell = false;
    FT_F26Dot6 pixels = 0;  // 26.6
};
// Opens the face at that size, sharing the face with the other fonts that
// use it; false when it cannot be opened or sized.
bool OpenFace(const FaceSource& source, FaceSize size, Face* out);
// The face's glyph of the character, 0 for none.
FT_UInt GlyphIndexOf(const Face& face, char32_t character);
// The ascent of the cell of a face opened by its cell, in 26.6 pixels: its
// Windows ascent, rounded up as FreeType rounds its own.
FT_Pos CellAscent(const Face& face);

// --- Composite bitmap glyphs (font_composite_bitmaps.cpp) ---

// Whether the glyph of the face's strike stays within the ceilings of the
// pieces a composite bitmap glyph expands to, of the pixels of those pieces
// and of the lookups FreeType makes to find them, read from the face's own
// tables before FreeType loads it; true for a face drawn from no strike, or
// one without composites. The answer for a composite is kept for the face,
// its other sizes and fonts, within a share of the glyph cache's ceiling.
bool CompositeBitmapFits(const Face& face, FT_UInt index);
// The bytes the answers kept hold, with the strikes' indexes held, what is
// known of their order and their maps, counted in the glyph cache's total.
int64_t CompositeBitmapBytes();
// Glyphs whose bitmap records were read so far, and the composites whose
// answers are kept now (font_counts.h).
uint64_t CompositeGlyphReads();
uint64_t CompositeIndexEntriesRead();
uint64_t CompositeTableBytesCopied();
uint64_t CompositeGlyphsKept();
// Makes room for `more` bytes the counter of composite bitmap glyphs would
// keep within the glyph cache's ceiling (font_glyphs.cpp): the glyphs and
// advances used least recently go, none the frame being drawn has used;
// false where that leaves no room, and the counter keeps nothing more.
bool MakeRoomInGlyphCache(int64_t more);

// --- A face's tables (font_name_table.cpp) ---

// A number as a font's tables store it: big-endian, in a record read by
// value.
template <size_t N, bool Signed = false>
struct BigEndian {
    uint8_t bytes[N];
    int64_t operator()() const {
        uint64_t value = 0;
        for (size_t i = 0; i < N; ++i)
            value = value << 8 | bytes[i];
        if (Signed && (value >> (8 * N - 1))) return static_cast<int64_t>(value) - (int64_t{1} << (8 * N));
        return static_cast<int64_t>(value);
    }
};
using UInt8 = BigEndian<1>;
using Int8 = BigEndian<1, true>;
using UInt16 = BigEndian<2>;
using UInt32 = BigEndian<4>;
using Offset16 = UInt16;
using Offset32 = UInt32;

// A table of a face, read through FreeType a window at a time, held whole
// (Hold()), or read in place where FreeType reads the face from memory
// (ReadInPlace()): FreeType hands out no table of its own, and a copy of one
// whole may be large. Its records are read by value, each a record type of
// the table's fields, and its runs of records as bytes for a scan.
class FontTableReader {
  public:
    FontTableReader(FT_Face face, FT_ULong tag);
    // A copy of a reader held or read in place would read another's bytes.
    FontTableReader(const FontTableReader&) = delete;
    FontTableReader& operator=(const FontTableReader&) = delete;
    // 0 for a face without the table.
    uint64_t length() const { return length_; }
    // The record at `at`; false, and a record of zeros, where it passes the
    // table's end or cannot be read.
    template <typename Record>
    bool read(uint64_t at, Record* record) {
        static_assert(std::is_trivially_copyable_v<Record> && alignof(Record) == 1);
        const std::span<const uint8_t> b = bytes(at, sizeof(Record));
        if (b.size() < sizeof(Record)) {
            std::memset(static_cast<void*>(record), 0, sizeof(Record));
            return false;
        }
        std::memcpy(static_cast<void*>(record), b.data(), sizeof(Record));
        return true;
    }
    // The bytes from `at` on, at most `most` of them: as many as the window
    // holds, which is at least as many as asked where they are fewer than
    // kWindow and within the table (all of them where the table is whole at
    // hand). Empty where `at` passes the end or the table cannot be read.
    std::span<const uint8_t> bytes(uint64_t at, uint64_t most) {
        if (!whole_) return windowed(at, most);
        if (at >= length_) return {};
        return {whole_ + at, std::min(most, length_ - at)};
    }
    // Reads the whole table once and answers every read from it; false where
    // it cannot be read (the reader then reads by windows as before).
    bool Hold();
    // Answers every read from the face's own bytes where FreeType reads the
    // table, without copying it, where FreeType reads the face from memory
    // (a font file read whole, or one it maps); false otherwise (the reader
    // then reads by windows as before).
    bool ReadInPlace();
    // Whether every read is answered from the whole table: held, or in place.
    bool whole() const { return whole_ != nullptr; }
    bool held() const { return held_; }
    // Copies `count` bytes from `at`, not through the window; false where
    // they pass the end or cannot be read.
    bool copy(uint64_t at, uint64_t count, uint8_t* out);
    // Bytes copied out of the face so far: windows, copies and the table
    // held.
    uint64_t copied() const { return copied_; }
    // Frees a window larger than a small read's, for a reader that is kept.
    void TrimWindow() {
        if (!whole_ && window_.capacity() > kSmallWindow) {
            window_ = {};
            windowAt_ = 0;
        }
    }
    static constexpr uint64_t kWindow = uint64_t{1} << 20;
    static constexpr uint64_t kSmallWindow = uint64_t{4} << 10;

  private:
    FT_Face face_;
    FT_ULong tag_;
    std::span<const uint8_t> windowed(uint64_t at, uint64_t most);

    uint64_t length_ = 0;
    std::vector<uint8_t> window_;
    uint64_t windowAt_ = 0;
    uint64_t copied_ = 0;
    bool held_ = false;
    // The whole table, held or in the face's bytes; null while read by
    // windows.
    const uint8_t* whole_ = nullptr;
};

// --- The name table (font_name_table.cpp) ---

// The family and full names of a face, lower-case, each once, within the
// ceilings of names and their bytes.
std::vector<std::string> NamesOf(FT_Face face);

// --- The character map (font_character_map.cpp) ---

// Whether FreeType may open each of the first `faces` faces of a font file's
// bytes, read before it does, within the ceilings of character maps
// (size_limits.h). Records that name one subtable are made one first, in place,
// so that FreeType checks it once. False as well once a termination signal
// came.
std::vector<bool> FitCharacterMaps(std::span<uint8_t> bytes, int faces);

// --- Fonts (font_glyphs.cpp) ---

// Whether the drawing runs, which most calls of fnt.h need.
bool Running();
// The default font is made again when next needed, from the faces known then.
void ResetDefaultFont();

}  // namespace platform::gfx::fonts
