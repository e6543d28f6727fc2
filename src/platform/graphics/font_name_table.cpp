// The reader of a face's tables, and the face's family and full names read
// with it from its name table within the ceilings of names and their bytes.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "platform/graphics/font_internal.h"
#include "platform/text/ascii_case.h"
#include "platform/text/unicode.h"

namespace {

using namespace platform::gfx::fonts;

// The name table ("name"), as OpenType states it: a header, its name
// records, and in format 1 the language tags after them; the texts lie in
// its storage, at offsets from the storage's start. Read here a record at a
// time: FreeType's own name calls copy out and keep the text of every record
// they are asked about, and a table may hold 10,922 records that each name
// one stretch of 64 KiB.
struct NameTableHeader {
    UInt16 version;
    UInt16 count;
    Offset16 storageOffset;  // from the table's start
};
static_assert(sizeof(NameTableHeader) == 6);

struct NameRecord {
    UInt16 platformID;
    UInt16 encodingID;
    UInt16 languageID;  // from 0x8000, a language tag's (format 1)
    UInt16 nameID;
    UInt16 length;
    Offset16 stringOffset;  // from the storage's start
};
static_assert(sizeof(NameRecord) == 12);

struct LangTagRecord {
    UInt16 length;
    Offset16 langTagOffset;  // from the storage's start
};
static_assert(sizeof(LangTagRecord) == 4);

}  // namespace

namespace platform::gfx::fonts {

FontTableReader::FontTableReader(FT_Face face, FT_ULong tag) : face_(face), tag_(tag) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0) length_ = length;
}

std::span<const uint8_t> FontTableReader::windowed(uint64_t at, uint64_t most) {
    if (at >= length_ || most == 0) return {};
    most = std::min(most, length_ - at);
    const uint64_t wanted = std::min(most, kWindow);
    if (at < windowAt_ || at + wanted > windowAt_ + window_.size()) {
        // Small reads share a window of a few kilobytes; a scan's, as much
        // as it asks for.
        FT_ULong count = static_cast<FT_ULong>(std::min(std::max(wanted, kSmallWindow), length_ - at));
        window_.resize(count);
        if (FT_Load_Sfnt_Table(face_, tag_, static_cast<FT_Long>(at), window_.data(), &count) != 0) {
            window_.clear();
            return {};
        }
        copied_ += count;
        windowAt_ = at;
    }
    const uint64_t from = at - windowAt_;
    return {window_.data() + from, std::min<uint64_t>(most, window_.size() - from)};
}

bool FontTableReader::Hold() {
    if (held_) return true;
    if (length_ == 0 || whole_) return false;
    std::vector<uint8_t> whole(length_);
    FT_ULong count = static_cast<FT_ULong>(length_);
    if (FT_Load_Sfnt_Table(face_, tag_, 0, whole.data(), &count) != 0 || count != length_) return false;
    window_ = std::move(whole);
    windowAt_ = 0;
    copied_ += length_;
    held_ = true;
    whole_ = window_.data();
    return true;
}

bool FontTableReader::ReadInPlace() {
    if (whole_) return !held_;
    const FT_Stream stream = face_->stream;
    // A stream of memory has no function to read it with.
    if (length_ == 0 || !stream || !stream->base || stream->read) return false;
    // Where FreeType reads the table: the stream stands just past the bytes
    // it read last, so its first byte and its last tell where the table lies
    // in the face's bytes, checked against them.
    const auto readByte = [this, stream](uint64_t at, uint8_t* byte) -> std::optional<uint64_t> {
        FT_ULong one = 1;
        if (FT_Load_Sfnt_Table(face_, tag_, static_cast<FT_Long>(at), byte, &one) != 0 || one != 1 ||
            stream->pos < 1 || stream->pos > stream->size)
            return std::nullopt;
        return stream->pos - 1;
    };
    uint8_t first = 0, last = 0;
    const std::optional<uint64_t> start = readByte(0, &first);
    if (!start) return false;
    const std::optional<uint64_t> end = readByte(length_ - 1, &last);
    copied_ += 2;
    if (!end || *end < *start || *end - *start != length_ - 1 || stream->base[*start] != first ||
        stream->base[*end] != last)
        return false;
    window_ = {};
    windowAt_ = 0;
    whole_ = stream->base + *start;
    return true;
}

bool FontTableReader::copy(uint64_t at, uint64_t count, uint8_t* out) {
    if (at > length_ || count > length_ - at) return false;
    FT_ULong wanted = static_cast<FT_ULong>(count);
    copied_ += count;
    return count == 0 || FT_Load_Sfnt_Table(face_, tag_, static_cast<FT_Long>(at), out, &wanted) == 0;
}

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
    FontTableReader table(face, TTAG_name);
    NameTableHeader header;
    if (!FT_IS_SFNT(face) || !table.read(0, &header)) return names;
    const uint32_t format = static_cast<uint32_t>(header.version());
    const uint32_t count = static_cast<uint32_t>(header.count());
    const uint64_t storage = static_cast<uint64_t>(header.storageOffset());
    uint64_t storageStart = sizeof(NameTableHeader) + uint64_t{sizeof(NameRecord)} * count;
    if (storageStart > table.length()) return names;
    // Format 1 has language tags after the records; a record that names its
    // language by a tag holds only when that tag names a text.
    uint32_t tags = 0;
    const uint64_t tagRecords = storageStart + 2;
    if (format == 1) {
        UInt16 tagCount;
        if (!table.read(storageStart, &tagCount)) return names;
        tags = static_cast<uint32_t>(tagCount());
        storageStart += 2 + uint64_t{sizeof(LangTagRecord)} * tags;
    }
    const auto holds = [&](uint64_t at, uint64_t bytes) {
        return bytes > 0 && storage + at >= storageStart && storage + at + bytes <= table.length();
    };
    int32_t read = 0;
    std::vector<uint8_t> text;
    for (uint32_t r = 0; r < count && read < kMaxFontFaceNames; ++r) {
        NameRecord record;
        if (!table.read(sizeof(NameTableHeader) + uint64_t{sizeof(NameRecord)} * r, &record)) break;
        const uint32_t platform = static_cast<uint32_t>(record.platformID());
        const uint32_t encoding = static_cast<uint32_t>(record.encodingID());
        const uint32_t language = static_cast<uint32_t>(record.languageID());
        const uint32_t id = static_cast<uint32_t>(record.nameID());
        const uint32_t bytes = static_cast<uint32_t>(record.length());
        const uint32_t at = static_cast<uint32_t>(record.stringOffset());
        if (!holds(at, bytes)) continue;
        if (format == 1 && language >= 0x8000) {
            LangTagRecord tag;
            const bool tagOk =
                language - 0x8000 < tags &&
                table.read(tagRecords + uint64_t{sizeof(LangTagRecord)} * (language - 0x8000), &tag);
            if (!tagOk || !holds(static_cast<uint64_t>(tag.langTagOffset()), static_cast<uint64_t>(tag.length())))
                continue;
        }
        if (id != TT_NAME_ID_FONT_FAMILY && id != TT_NAME_ID_TYPOGRAPHIC_FAMILY && id != TT_NAME_ID_FULL_NAME)
            continue;
        const bool wide = platform == TT_PLATFORM_MICROSOFT || platform == TT_PLATFORM_APPLE_UNICODE;
        const bool roman = platform == TT_PLATFORM_MACINTOSH && encoding == TT_MAC_ID_ROMAN;
        if (!wide && !roman) continue;
        // Names are read while they fit, in the order the table gives them.
        if (bytes > room) return names;
        room -= bytes;
        ++read;
        text.resize(bytes);
        if (!table.copy(storage + at, bytes, text.data())) continue;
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
    return names;
}

}  // namespace platform::gfx::fonts
