// A face's family and full names, read by the engine from the face's name
// table within the ceilings of names and their bytes.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "platform/graphics/font_internal.h"
#include "platform/text/ascii_case.h"
#include "platform/text/unicode.h"

namespace {

// A face's name table, read a few bytes at a time: FreeType's own name calls
// copy out and keep the text of every record they are asked about, and a
// table may hold 10,922 records that each name one stretch of 64 KiB.
class NameTable {
  public:
    explicit NameTable(FT_Face face) : face_(face) {
        if (FT_IS_SFNT(face) && FT_Load_Sfnt_Table(face, TTAG_name, 0, nullptr, &length_) != 0) length_ = 0;
    }
    uint64_t length() const { return length_; }
    bool read(uint64_t at, uint64_t bytes, uint8_t* out) const {
        if (at > length_ || bytes > length_ - at) return false;
        FT_ULong wanted = static_cast<FT_ULong>(bytes);
        return bytes == 0 ||
               FT_Load_Sfnt_Table(face_, TTAG_name, static_cast<FT_Long>(at), out, &wanted) == 0;
    }
    uint32_t u16(uint64_t at, bool* ok) const {
        uint8_t b[2] = {0, 0};
        if (!read(at, 2, b)) *ok = false;
        return uint32_t{b[0]} << 8 | b[1];
    }

  private:
    FT_Face face_;
    FT_ULong length_ = 0;
};

}  // namespace

namespace platform::gfx::fonts {

// The family and full names of a face, lower-case, each once: FreeType's
// family name, then those of the name table in its order, of the records
// that FreeType takes as valid. Only the first kMaxFontFaceNames of them,
// and of kMaxFontFaceNameBytes in all, are read; no other record's text is.
std::vector<std::string> NamesOf(FT_Face face) {
    std::vector<std::string> names;
    int64_t room = kMaxFontFaceNameBytes;
    const auto add = [&names](const std::string& text) {
        std::string name = LowerAsciiText(text);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    };
    if (face->family_name) {
        const std::string family = face->family_name;
        if (static_cast<int64_t>(family.size()) <= room) {
            room -= static_cast<int64_t>(family.size());
            add(family);
        }
    }
    const NameTable table(face);
    bool ok = true;
    const uint32_t format = table.u16(0, &ok);
    const uint32_t count = table.u16(2, &ok);
    const uint64_t storage = table.u16(4, &ok);
    uint64_t storageStart = 6 + uint64_t{12} * count;
    if (!ok || storageStart > table.length()) return names;
    // Format 1 has language tags after the records; a record that names its
    // language by a tag holds only when that tag names a text.
    uint32_t tags = 0;
    const uint64_t tagRecords = storageStart + 2;
    if (format == 1) {
        tags = table.u16(storageStart, &ok);
        storageStart += 2 + uint64_t{4} * tags;
        if (!ok) return names;
    }
    const auto holds = [&](uint64_t at, uint64_t bytes) {
        return bytes > 0 && storage + at >= storageStart && storage + at + bytes <= table.length();
    };
    int32_t read = 0;
    constexpr uint32_t kChunk = 256;
    uint8_t records[12 * kChunk];
    std::vector<uint8_t> text;
    for (uint32_t first = 0; first < count && read < kMaxFontFaceNames; first += kChunk) {
        const uint32_t inChunk = std::min(kChunk, count - first);
        if (!table.read(6 + uint64_t{12} * first, uint64_t{12} * inChunk, records)) break;
        for (uint32_t r = 0; r < inChunk && read < kMaxFontFaceNames; ++r) {
            const uint8_t* p = records + 12 * r;
            const auto field = [p](int k) { return uint32_t{p[2 * k]} << 8 | p[2 * k + 1]; };
            const uint32_t platform = field(0), encoding = field(1), language = field(2), id = field(3);
            const uint32_t bytes = field(4), at = field(5);
            if (!holds(at, bytes)) continue;
            if (format == 1 && language >= 0x8000) {
                const uint64_t tag = tagRecords + uint64_t{4} * (language - 0x8000);
                bool tagOk = language - 0x8000 < tags;
                const uint32_t tagBytes = tagOk ? table.u16(tag, &tagOk) : 0;
                const uint32_t tagAt = tagOk ? table.u16(tag + 2, &tagOk) : 0;
                if (!tagOk || !holds(tagAt, tagBytes)) continue;
            }
            if (id != TT_NAME_ID_FONT_FAMILY && id != TT_NAME_ID_TYPOGRAPHIC_FAMILY &&
                id != TT_NAME_ID_FULL_NAME)
                continue;
            const bool wide = platform == TT_PLATFORM_MICROSOFT || platform == TT_PLATFORM_APPLE_UNICODE;
            const bool roman = platform == TT_PLATFORM_MACINTOSH && encoding == TT_MAC_ID_ROMAN;
            if (!wide && !roman) continue;
            // Names are read while they fit, in the order the table gives them.
            if (bytes > room) return names;
            room -= bytes;
            ++read;
            text.resize(bytes);
            if (!table.read(storage + at, bytes, text.data())) continue;
            std::string name;
            if (wide) {
                std::u16string units;
                for (uint32_t k = 0; k + 1 < bytes; k += 2)
                    units.push_back(static_cast<char16_t>(text[k] << 8 | text[k + 1]));
                name = Utf16ToUtf8(units);
            } else {
                for (uint8_t c : text)
                    if (c < 0x80) name.push_back(static_cast<char>(c));
            }
            add(name);
        }
    }
    return names;
}

}  // namespace platform::gfx::fonts
