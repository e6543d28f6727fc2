// What the drawing of glyphs has done since the process started, and holds
// now (tests):
// font_glyphs.cpp draws a glyph that no font keeps, and
// font_composite_bitmaps.cpp reads what a composite bitmap glyph expands to
// before FreeType loads it.
#pragma once

#include <cstdint>

namespace platform::gfx::fonts {

struct GlyphCounts {
    // Glyphs loaded from their faces and rendered (a bitmap's unpacked).
    uint64_t drawn = 0;
    // Texts composed on the processor into one rendering of their glyphs
    // (what a kept rendering or the compositor's own drawing of a lone
    // glyph spares).
    uint64_t rendered = 0;
    // Glyphs of a strike whose bitmap records were read for their pieces.
    uint64_t compositeReads = 0;
    // Entries of those strikes' indexes read: ranges and lists of glyphs,
    // scanned, searched, checked for their order or mapped.
    uint64_t indexEntriesRead = 0;
    // Bytes of those strikes' tables copied out of their faces to be read:
    // windows of them, or an index whole where it is held.
    uint64_t tableBytesCopied = 0;
    // Composite bitmap glyphs whose expansion is kept now, of all faces.
    uint64_t compositesKept = 0;
    // Bytes the fonts keep now within the glyph cache's ceiling: glyphs,
    // advances, the composites' answers and the strikes' indexes held, with
    // what is known of their order and their maps.
    int64_t keptBytes = 0;
};
GlyphCounts GlyphCountsNow();

// Whether a game's font file opened from now on is read by FreeType through
// a stream with a function that reads it (false by default): the engine
// opens every face from memory or mapped, so only the tests reach the
// counter's reading of such a face by windows this way.
void ReadGameFacesThroughAStream(bool through);

}  // namespace platform::gfx::fonts
