// A face's character map, read from the bytes of a game's font file before
// FreeType opens the face: FreeType checks each subtable once for every
// record that names it, and a map of 65,535 records that name one large
// subtable holds the start for minutes; its hinter walks a subtable's groups
// one by one at a face's first glyph.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "base/size_limits.h"
#include "platform/backend/backend.h"
#include "platform/graphics/font_character_map.h"
#include "platform/graphics/font_internal.h"

namespace {

// How many records or selectors are read between two looks at whether a
// signal ends the game.
constexpr uint32_t kSignalLookInterval = 4096;

uint32_t tag(const char (&text)[5]) {
    return uint32_t{static_cast<uint8_t>(text[0])} << 24 | uint32_t{static_cast<uint8_t>(text[1])} << 16 |
           uint32_t{static_cast<uint8_t>(text[2])} << 8 | static_cast<uint8_t>(text[3]);
}

// Big-endian numbers of the font's bytes; 0 past their end, with ok cleared.
class FontBytes {
  public:
    explicit FontBytes(std::span<uint8_t> bytes) : bytes_(bytes) {}
    uint64_t size() const { return bytes_.size(); }
    uint32_t read(uint64_t at, int count, bool* ok) const {
        if (at > bytes_.size() || static_cast<uint64_t>(count) > bytes_.size() - at) {
            *ok = false;
            return 0;
        }
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | bytes_[at + static_cast<uint64_t>(i)];
        return value;
    }
    void write(uint64_t at, uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i, value >>= 8)
            bytes_[at + static_cast<uint64_t>(i)] = static_cast<uint8_t>(value);
    }

  private:
    std::span<uint8_t> bytes_;
};

// Where the table directory of the face lies: at the start of a plain font,
// where a collection's header says for its faces. None for a file that
// FreeType reads otherwise than by a table directory in place (WOFF, WOFF2).
bool directoryOf(const FontBytes& font, int index, uint64_t* at) {
    bool ok = true;
    const uint32_t first = font.read(0, 4, &ok);
    if (!ok) return false;
    if (first == tag("ttcf")) {
        const uint32_t faces = font.read(8, 4, &ok);
        if (!ok || index < 0 || static_cast<uint32_t>(index) >= faces) return false;
        *at = font.read(12 + uint64_t{4} * static_cast<uint32_t>(index), 4, &ok);
        return ok;
    }
    const uint32_t plain[] = {0x00010000,  0x00020000, tag("OTTO"), tag("true"),
                              tag("typ1"), 0xA56B6264, 0xA56C7374};
    *at = 0;
    return index == 0 && std::find(std::begin(plain), std::end(plain), first) != std::end(plain);
}

// The character map as FreeType takes it: the first directory entry of its
// tag that is not empty and lies within the file. Length 0 when there is none.
bool characterMapOf(const FontBytes& font, uint64_t directory, uint64_t* table, uint64_t* length) {
    bool ok = true;
    const uint32_t entries = font.read(directory + 4, 2, &ok);
    if (!ok || directory + 12 + uint64_t{16} * entries > font.size()) return false;
    *length = 0;
    for (uint32_t e = 0; e < entries; ++e) {
        const uint64_t entry = directory + 12 + uint64_t{16} * e;
        const uint64_t offset = font.read(entry + 8, 4, &ok), bytes = font.read(entry + 12, 4, &ok);
        if (font.read(entry, 4, &ok) != tag("cmap") || bytes == 0 || offset > font.size() ||
            bytes > font.size() - offset)
            continue;
        *table = offset;
        *length = bytes;
        return true;
    }
    return true;
}

// The bytes FreeType goes through as it checks the subtable at `at` of the
// map that ends at `end`, counted until they pass the ceiling; past it as
// well when a signal ends the game.
int64_t checkedBytes(const FontBytes& font, uint64_t at, uint64_t end) {
    bool ok = true;
    const uint32_t format = font.read(at, 2, &ok);
    uint64_t length = 0;
    if (format == 0 || format == 2 || format == 4 || format == 6)
        length = font.read(at + 2, 2, &ok);
    else if (format == 8 || format == 10 || format == 12 || format == 13)
        length = font.read(at + 4, 4, &ok);
    else if (format == 14)
        length = font.read(at + 2, 4, &ok);
    int64_t checked = 0;
    const auto add = [&checked](uint64_t bytes) {
        checked += static_cast<int64_t>(std::min<uint64_t>(bytes, uint64_t{1} << 40));
        return checked <= kMaxFontCharacterMapBytes;
    };
    // A subtable whose header lies past the file fails FreeType's check at once.
    if (!ok) return 0;
    if (!add(std::min(length, end - at)) || format != 14) return checked;
    // Each variation selector has its tables of variations checked anew,
    // though many selectors name one table.
    const uint64_t selectors = std::min<uint64_t>(font.read(at + 6, 4, &ok), (end - at) / 11);
    for (uint64_t s = 0; ok && s < selectors; ++s) {
        if (s % kSignalLookInterval == 0 && platform::Backend_TerminationRequested())
            return kMaxFontCharacterMapBytes + 1;
        const uint64_t record = at + 10 + 11 * s;
        const uint64_t defaults = font.read(record + 3, 4, &ok), others = font.read(record + 7, 4, &ok);
        if (defaults != 0 && !add(uint64_t{4} * font.read(at + defaults, 4, &ok))) break;
        if (others != 0 && !add(uint64_t{5} * font.read(at + others, 4, &ok))) break;
    }
    return checked;
}

// Whether the characters the subtable at `at` of the map [table, end) maps
// stay within kMaxFontMappedCharacters: each character of its groups, for
// the formats of 32-bit characters, and only the groups the subtable holds
// (FreeType refuses a subtable of more). False as well when a signal ends
// the game.
bool mapsWithinCeiling(const FontBytes& font, uint64_t at, uint64_t end) {
    bool ok = true;
    const uint32_t format = font.read(at, 2, &ok);
    if (!ok || (format != 8 && format != 10 && format != 12 && format != 13)) return true;
    const uint64_t length = std::min<uint64_t>(font.read(at + 4, 4, &ok), end - at);
    if (format == 10) return font.read(at + 16, 4, &ok) <= static_cast<uint64_t>(kMaxFontMappedCharacters);
    // Format 8 has a bit array of 8 KiB before its count of groups.
    const uint64_t count = format == 8 ? at + 12 + 8192 : at + 12;
    const uint64_t first = count + 4;
    if (!ok || first > at + length) return true;
    const uint64_t groups = std::min<uint64_t>(font.read(count, 4, &ok), (at + length - first) / 12);
    uint64_t characters = 0;
    for (uint64_t g = 0; ok && g < groups; ++g) {
        if (g % kSignalLookInterval == 0 && platform::Backend_TerminationRequested()) return false;
        const uint32_t start = font.read(first + 12 * g, 4, &ok),
                       last = font.read(first + 12 * g + 4, 4, &ok);
        characters += last >= start ? uint64_t{last} - start + 1 : 1;
        if (characters > static_cast<uint64_t>(kMaxFontMappedCharacters)) return false;
    }
    return true;
}

struct MapRecord {
    uint32_t platform = 0, encoding = 0, offset = 0;
    uint32_t position = 0;  // in the map
};

// How FreeType chooses the map it reads characters through: the last that
// gives full Unicode, else the last that gives Unicode.
int unicodeRank(const MapRecord& r) {
    if ((r.platform == 3 && r.encoding == 10) || (r.platform == 0 && r.encoding == 4)) return 2;
    return r.platform == 0 || r.platform == 2 || (r.platform == 3 && r.encoding == 1) ? 1 : 0;
}

// Where a character map lies in the file: its start and length.
using MapSpan = std::pair<uint64_t, uint64_t>;

// The character map of face `index` as FreeType takes it; length 0 where the
// face has none. None when FreeType cannot open the face from a table
// directory in place.
std::optional<MapSpan> mapOf(const FontBytes& font, int index) {
    uint64_t directory = 0, table = 0, length = 0;
    if (!directoryOf(font, index, &directory) || !characterMapOf(font, directory, &table, &length))
        return std::nullopt;
    return length == 0 ? MapSpan{0, 0} : MapSpan{table, length};
}

std::atomic<uint64_t> g_mapReads{0};

// The records of the map that FreeType looks at; none when the map is not
// of the form FreeType reads. False when a signal ends the game.
bool mapRecordsOf(const FontBytes& font, MapSpan map, std::vector<MapRecord>* records) {
    g_mapReads.fetch_add(1, std::memory_order_relaxed);
    const auto [table, length] = map;
    records->clear();
    bool ok = true;
    if (length < 4 || font.read(table, 2, &ok) != 0) return true;
    const uint32_t count =
        static_cast<uint32_t>(std::min<uint64_t>(font.read(table + 2, 2, &ok), (length - 4) / 8));
    for (uint32_t r = 0; r < count; ++r) {
        if (r % kSignalLookInterval == 0 && platform::Backend_TerminationRequested()) return false;
        const uint64_t at = table + 4 + uint64_t{8} * r;
        MapRecord record{font.read(at, 2, &ok), font.read(at + 2, 2, &ok), font.read(at + 4, 4, &ok), r};
        // FreeType passes over these without a look.
        if (record.offset == 0 || record.offset > length - 2) continue;
        records->push_back(record);
    }
    return true;
}

// Of the records that name one subtable, the one FreeType would read
// characters through (the engine reads a face's characters through its
// Unicode map alone, and that stays the same subtable); whether any
// subtable was named twice.
bool keepOnePerSubtable(std::vector<MapRecord>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const MapRecord& a, const MapRecord& b) { return a.offset < b.offset; });
    std::vector<MapRecord> kept;
    for (size_t first = 0, next = 0; first < records.size(); first = next) {
        MapRecord chosen = records[first];
        for (next = first + 1; next < records.size() && records[next].offset == chosen.offset; ++next)
            if (unicodeRank(records[next]) >= unicodeRank(chosen) && unicodeRank(records[next]) > 0)
                chosen = records[next];
        kept.push_back(chosen);
    }
    const bool named = kept.size() != records.size();
    records = std::move(kept);
    return named;
}

// What FreeType goes through in one subtable: the bytes it checks and
// whether the characters it maps stay within their ceiling.
struct SubtableCheck {
    int64_t bytes = 0;
    bool mapsWithin = true;
};

std::atomic<uint64_t> g_subtableReads{0};

SubtableCheck checkSubtable(const FontBytes& font, uint64_t at, uint64_t end) {
    g_subtableReads.fetch_add(1, std::memory_order_relaxed);
    return {checkedBytes(font, at, end), mapsWithinCeiling(font, at, end)};
}

// Whether FreeType may open a face of this map: its records name at most
// kMaxFontCharacterMaps subtables, none twice, of which FreeType checks at
// most kMaxFontCharacterMapBytes, each mapping at most
// kMaxFontMappedCharacters. What a subtable held is kept in *checked, by
// where it lies and where its map ends, for the other maps that name it.
bool mapFits(const FontBytes& font, MapSpan map, std::map<MapSpan, SubtableCheck>* checked) {
    std::vector<MapRecord> kept;
    if (!mapRecordsOf(font, map, &kept) || keepOnePerSubtable(kept) ||
        kept.size() > static_cast<size_t>(kMaxFontCharacterMaps))
        return false;
    const uint64_t end = map.first + map.second;
    int64_t total = 0;
    for (const MapRecord& r : kept) {
        const uint64_t at = map.first + r.offset;
        auto found = checked->find({at, end});
        if (found == checked->end())
            found = checked->emplace(MapSpan(at, end), checkSubtable(font, at, end)).first;
        total += found->second.bytes;
        if (!found->second.mapsWithin || total > kMaxFontCharacterMapBytes) return false;
    }
    return true;
}

}  // namespace

namespace platform::gfx::fonts {

// Every face's map is made one record per subtable before any face is checked,
// as the faces of a collection may share a map or read one in another's bytes;
// a face's map is found anew each time, as a rewrite may have moved its table
// directory. A shared map is made so and checked once (again only after another
// map's rewrite), and a subtable several maps name is read once.
std::vector<bool> FitCharacterMaps(std::span<uint8_t> bytes, int faces) {
    FontBytes font(bytes);
    const int count = std::max(faces, 0);
    std::set<MapSpan> settled;  // one record per subtable since the last map was made so
    std::vector<MapRecord> kept;
    for (int i = 0; i < count; ++i) {
        const std::optional<MapSpan> map = mapOf(font, i);
        if (!map || settled.count(*map) || !mapRecordsOf(font, *map, &kept)) continue;
        if (keepOnePerSubtable(kept)) {
            std::sort(kept.begin(), kept.end(),
                      [](const MapRecord& a, const MapRecord& b) { return a.position < b.position; });
            const uint64_t table = map->first;
            font.write(table + 2, static_cast<uint32_t>(kept.size()), 2);
            for (size_t k = 0; k < kept.size(); ++k) {
                const uint64_t at = table + 4 + 8 * k;
                font.write(at, kept[k].platform, 2);
                font.write(at + 2, kept[k].encoding, 2);
                font.write(at + 4, kept[k].offset, 4);
            }
            settled.clear();
        }
        settled.insert(*map);
    }
    std::map<MapSpan, bool> fitting;
    std::map<MapSpan, SubtableCheck> checked;
    std::vector<bool> fits(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        const std::optional<MapSpan> map = mapOf(font, i);
        if (!map) continue;
        auto found = fitting.find(*map);
        if (found == fitting.end()) found = fitting.emplace(*map, mapFits(font, *map, &checked)).first;
        fits[static_cast<size_t>(i)] = found->second && !platform::Backend_TerminationRequested();
    }
    return fits;
}

CharacterMapCounts CharacterMapCountsNow() {
    CharacterMapCounts c;
    c.mapReads = g_mapReads.load(std::memory_order_relaxed);
    c.subtableReads = g_subtableReads.load(std::memory_order_relaxed);
    return c;
}

}  // namespace platform::gfx::fonts
