// Fonts that a game ships of its own: the installed DejaVu Sans
// (scripts/setup installs it) under another family name, so that only the
// game's file gives that face, and its glyphs are known; and small TrueType
// faces of chosen characters, metrics and character maps, for a game's
// folder or a desktop's font folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of DejaVu Sans whose name table names the family given, which
// has as many characters as "DejaVu Sans" (11, ASCII); empty when the font
// is not installed or the name does not fit.
std::vector<uint8_t> DejaVuSansNamed(const std::string& family);
// The bytes of the installed font file given whose name table reads "to"
// wherever it read "from" (ASCII, of the same length), in single bytes and in
// UTF-16; empty when the file is not there or the texts differ in length.
std::vector<uint8_t> InstalledFontRenamed(const std::string& path, const std::string& from,
                                          const std::string& to);

// The font with its name table replaced by one of count names (in UTF-16):
// the family given (ASCII), then names of length characters that begin with
// it, of the name ID given (1, a family name, by default), all reading one
// stretch of text as a hostile file may hold them, twelve bytes a name on
// disk. At most 10,922 names: the offsets of their text are 16-bit numbers
// from the start of the text, itself at a 16-bit offset.
std::vector<uint8_t> WithManyLongNames(std::vector<uint8_t> font, const std::string& family, int count,
                                       int length, int nameId = 1);

// A font collection of the given number of faces, each the font given: one
// copy of its tables that every face names.
std::vector<uint8_t> AsCollection(const std::vector<uint8_t>& font, int faces);

// A collection of two faces whose tables are those of the first font given
// but for their character maps. The second face's table directory ends in
// the first face's map, whose records name its subtable twice: its last
// entry reads as a character map only once those records are made one (as
// the engine makes them before FreeType opens a face), and then names the
// map of the second font given. Empty when a font has no character map.
std::vector<uint8_t> CollectionWithAMapThatMoves(const std::vector<uint8_t>& font,
                                                 const std::vector<uint8_t>& second);

// Writes the font to path, followed by zeros (a hole that takes no disk) up
// to size bytes in all, as a font padded to a size; false when it cannot.
bool WritePaddedFont(const std::string& path, const std::vector<uint8_t>& font, int64_t size);

// A small TrueType face. Each character has a glyph of its own: a bar on the
// left over the height of the em box (the typographic ascender down to the
// descender) and bars on the right in a pattern of the character's own;
// characters the face lacks draw its .notdef, a hollow box of that height.
struct TestFaceDesign {
    std::string family;  // ASCII
    std::u32string characters;
    int unitsPerEm = 1000;
    // The ascender and descender of the horizontal header and of Windows;
    // the typographic ones are the em box the glyphs fill (0 and 0: the same).
    int ascender = 880, descender = -120;
    int typoAscender = 0, typoDescender = 0;
    int advance = 1000;  // of every glyph
    bool serif = false;  // what its PANOSE says: cove serifs, else plain sans
    // The character map: one format-12 subtable (a second record, Windows's
    // full Unicode, names it too by default), and as many copies of it as
    // given, the records naming them in turn.
    int mapRecords = 2;
    int mapSubtables = 1;
    // Groups past the characters that map code points above Unicode to
    // .notdef: a larger subtable of the same characters.
    int paddingGroups = 0;
    // A format-14 subtable of that many variation selectors, all naming one
    // table of default variations of that many ranges.
    int variationSelectors = 0;
    int variationRanges = 0;
    // A format-14 subtable of that many variation selectors that name no
    // table, each of selector 0 (which FreeType refuses at the first, as
    // selectors rise from 1): records of zeros.
    int zeroVariationSelectors = 0;
    // Strikes of bitmaps, one of each size given, in which every character's
    // glyph is one square of the side given (0: of the strike's size), of the
    // colour given, strikeDescent pixels of it below the baseline: a colour
    // PNG in an "sbix" table (which makes FreeType take the face for one of
    // bitmaps alone) or in "CBDT" and "CBLC", or grey of strikeBitDepth bits
    // a pixel (each the nearest value to strikeGreyLevel of 255, rows padded
    // to whole bytes) in "EBDT" and "EBLC". The side of the last two is at
    // most 127, as their metrics are bytes.
    enum class Strikes { None, Sbix, ColourPng, Grey };
    Strikes strikes = Strikes::None;
    std::vector<int> strikeSizes = {};
    int strikeSide = 0;
    int strikeBitDepth = 8;  // 1, 2, 4 or 8
    int strikeGreyLevel = 255;
    uint32_t strikeColour = 0xFF000000u;  // ARGB
    int strikeDescent = 0;
    // In "EBLC" or "CBLC": the height of the strikes' line (all of it above
    // the baseline) where it is not the glyphs' side.
    int strikeLine = 0;
    // In "EBDT" or "CBDT": every character's glyph a composite of that many
    // copies of the glyph of the next level, as is each glyph of the levels
    // after it, the last level's a bitmap: copies to the power of the levels
    // bitmaps a character.
    int compositeCopies = 0;
    int compositeLevels = 0;
    // The side the PNG itself states, where it is not strikeSide: a colour
    // glyph larger than the metrics of its strike say.
    int strikePngSide = 0;
    // Bytes of a chunk that draws nothing in each PNG, after its header.
    int strikePngPadding = 0;
    // Every strike's index names the images of the first strike, which then
    // stand once in the data table (the glyphs of every strike of one side,
    // strikeSide): a face of many strikes of many glyphs in a few megabytes.
    bool strikesShareImages = false;
    // Where not 0: each strike's index starts with a range from .notdef,
    // located by a list of glyphs and offsets (index format 4) that names
    // .notdef that many times before the range's glyphs, so that a glyph is
    // found after that many entries of the index and more; the range holds
    // every glyph, or with composites (compositeLevels) its composites, the
    // rest after it. Its images take at most 64 KB in all.
    int64_t strikeIndexPadding = 0;
    // Each strike's index starts with a range of the first glyph alone,
    // located by the last range's subtable (with composites, the bitmap they
    // are made of), before its ranges in order, the first of which holds the
    // glyph again: an index out of order, searched from its first range.
    bool strikeStrayRange = false;
    // Without outlines ("glyf" and "loca"), a face of its strikes alone.
    bool outlines = true;
    // Where not 0: "COLR" and "CPAL" make every character's glyph a colour
    // glyph of one layer, its own outline in this colour (ARGB).
    uint32_t layerColour = 0;
};
std::vector<uint8_t> TestFace(const TestFaceDesign& design);

// A face (of TestFace, of strikes) with its strikes' tables made again:
// `strikes` strikes of 16 pixels and up that share one array of `ranges`
// ranges of `rangeGlyphs` glyphs each (1 on), every range located by one
// subtable that lists `entries` glyphs in order, spread over glyphs 1 to
// `spread`, each a square of 2 pixels a side; with `compositeRange` a last
// range of glyph 65,000 alone, a composite; then `emptyRanges` ranges that
// hold no glyph (their first after their last). With `overlappingLists`,
// each of the first `ranges` ranges names a list of its own instead, each
// starting an entry after the one before and overlapping it: 327,685
// entries, all of glyph 5, whose images lie past the data table.
struct SharedStrikeList {
    uint32_t ranges = 1, rangeGlyphs = 1, entries = 0, spread = 65535, strikes = 1;
    bool compositeRange = false;
    uint32_t emptyRanges = 0;
    bool overlappingLists = false;
};
std::vector<uint8_t> WithSharedStrikeList(const std::vector<uint8_t>& font, const SharedStrikeList& list);

// A bitmap font of X11's PCF format (which FreeType reads whatever the
// file's name), of one pixel size: each character a black box of the width
// and height given (at most 32,767), standing on the baseline. Without its
// bits, the file states its glyphs' size alone, as a hostile file may.
// Characters below U+10000.
struct TestPcfDesign {
    std::string family;  // ASCII
    std::u32string characters;
    int pixelSize = 16;
    int glyphWidth = 8, glyphHeight = 14;
    bool holdsBits = true;
};
std::vector<uint8_t> TestPcfFont(const TestPcfDesign& design);

// A Windows bitmap font (".fnt", version 2) of one size: the characters
// firstChar to lastChar of its character set, each a box of the width given
// and the pixel height, all ink. Its cell is the pixel height; the leading
// given lies outside it.
struct TestFntDesign {
    std::string family;  // ASCII
    uint8_t firstChar = 'A', lastChar = 'B';
    int pixelHeight = 16;
    int glyphWidth = 8;
    int externalLeading = 0;
    uint8_t charset = 0;  // 0: ANSI (code page 1252)
};
std::vector<uint8_t> TestFntFont(const TestFntDesign& design);
