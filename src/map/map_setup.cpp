// Entering a map, its music, the refresh pass that re-chooses event pages and
// starts or stops the parallel common events, and the tile changes of the
// tile commands.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "data/common_event.h"
#include "map/game_map.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "variables/database.h"

namespace {

// System database type 0 holds one entry per map.
constexpr int32_t kMapSettingsType = 0;
// These are field numbers within each map's entry of type 0. The BGM and BGS file names are fields
// 5 and 6, defined further down.
constexpr int32_t kFileField = 0;
constexpr int32_t kBgmField = 1;
constexpr int32_t kBgsField = 2;
constexpr int32_t kLoopField = 3;
constexpr int32_t kParallaxField = 4;
constexpr int32_t kParallaxTextField = 7;

// Returns true when type 0 has data and at least n fields, so field n - 1 exists; for example,
// reading field 7 needs n = 8.
bool settingsHaveFields(int32_t n) {
    return SystemDb.DataCount(kMapSettingsType) >= 0 && SystemDb.FieldCount(kMapSettingsType) >= n;
}

// A decimal line of the parallax text as the C library reads it: leading
// blanks skipped, anything unreadable 0, values held inside 32 bits.
int32_t decimalLine(const std::string& line) {
    // Examples: "  42abc" reads 42, "x" reads 0, and values past the int32 range are clamped to
    // INT32_MIN or INT32_MAX.
    errno = 0;
    const long v = std::strtol(line.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// A parallax value of -1 or above is taken as the parallax number. A value of -3 switches to
// file-name mode, where the text field gives four lines: file name, X speed, Y speed and follow.
// Any other value below -1 leaves the settings unchanged. An empty file name falls back to number
// -1 and clears ParallaxByFileName.
void takeParallaxSettings(int32_t mapId) {
    if (!settingsHaveFields(5)) return;
    const int32_t v = SystemDb.GetNumber(kMapSettingsType, mapId, kParallaxField);
    SystemStateRecord& ss = SystemState;
    if (v >= -1) {
        ss.ParallaxNumber = v;
        return;
    }
    if (v != -3 || !settingsHaveFields(8)) return;
    ss.ParallaxNumber = -2;
    std::string text = SystemDb.GetString(kMapSettingsType, mapId, kParallaxTextField);
    // Removing CR makes CRLF text split the same way as LF text.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    std::vector<std::string> lines;
    size_t start = 0;
    // Empty lines are kept, and a trailing newline yields a final empty line. For example, "a\n3"
    // gives {"a", "3"}, which is then padded to four lines, and the missing lines read as 0.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    lines.resize(std::max<size_t>(lines.size(), 4));
    ss.ParallaxFileName = lines[0];
    ss.ParallaxSpeedX = decimalLine(lines[1]);
    ss.ParallaxSpeedY = decimalLine(lines[2]);
    ss.ParallaxFollow = decimalLine(lines[3]);
    Game_RuntimeState.ParallaxByFileName = ss.ParallaxFileName.empty() ? 0 : 1;
    if (ss.ParallaxFileName.empty()) ss.ParallaxNumber = -1;
}

// A map that cannot be read ends the game, after its loader's message box,
// as a failure.
void endAfterUnreadableMap() {
    // A SceneIndex of -1 together with ExitCode 1 ends the game as a failure.
    Game_RuntimeState.SceneIndex = -1;
    Game_RuntimeState.ExitCode = 1;
}

}  // namespace

// Image name 0 becomes the base image and names 1 and up fill AutotileImages[k - 1].
// InitialTileFlags keeps a copy of the set's flags for changeTileFlags to restore.
void Game_Map::UseTileSet(int32_t n) {
    // A map that names a tile set the game does not have gets a blank one.
    tileSet = n >= 0 && static_cast<size_t>(n) < LoadedTileSets.size()
                  ? LoadedTileSets[static_cast<size_t>(n)]
                  : TileSet();
    BaseTileImage = tileSet.imageNames[0];
    for (size_t k = 1; k < tileSet.imageNames.size(); ++k)
        AutotileImages[k - 1] = tileSet.imageNames[k];
    TileFlags = tileSet.tileFlags;
    InitialTileFlags = TileFlags;
    TileTags = tileSet.tileTags;
}

// If the map file named in field 0 fails to load, only MapId has changed and the game is set to
// end. Otherwise Events is rebuilt in the order of the map's events. The parallel common event
// slots are built only while the list is empty, from common events whose condition has 2 or 3 in
// its low 4 bits, and then kept across maps.
void Game_Map::Setup(int32_t mapId) {
    MapId = mapId;
    const std::string name = SystemDb.GetString(kMapSettingsType, mapId, kFileField);
    if (!Map.Load(name)) {
        endAfterUnreadableMap();
        return;
    }
    UseTileSet(Map.header.tileSetNumber);
    ScrollX = ScrollY = 0;
    RefreshRequest = 0;
    Events.clear();
    Events.reserve(Map.events.size());
    for (const MapEvent& source : Map.events)
        Events.emplace_back(MapId, source);
    if (ParallelCommons.empty()) {
        for (size_t i = 0; i < CommonEventList.size(); ++i) {
            const int32_t trigger = CommonEventList[i].condition & 0x0F;
            if (trigger != 2 && trigger != 3) continue;
            ParallelCommonEvent slot;
            slot.commonEvent = static_cast<int32_t>(i);
            slot.Refresh();
            ParallelCommons.push_back(std::move(slot));
        }
    }
    scroll = PendingScroll{};
    takeParallaxSettings(mapId);
    const int32_t loop = SystemDb.GetNumber(kMapSettingsType, mapId, kLoopField);
    // Loop value 1 loops X only, 2 loops Y only, and 3 loops both.
    LoopX = loop == 1 || loop == 3;
    LoopY = loop == 2 || loop == 3;
    EventNameIndex.clear();
    // With duplicate event names, the index keeps the last id.
    for (const MapEvent& source : Map.events)
        EventNameIndex[source.name] = source.id;
}

namespace {

constexpr int32_t kBgmKind = 0;
constexpr int32_t kBgsKind = 1;
constexpr int32_t kBgmFileField = 5;
constexpr int32_t kBgsFileField = 6;

// A number of -3 passes the file name from fileField, when that field exists, to the free
// PlayMapMusic; otherwise no name is passed.
void playMapChannel(int32_t mapId, int32_t kind, int32_t numberField, int32_t fileField) {
    const int32_t n = SystemDb.GetNumber(kMapSettingsType, mapId, numberField);
    if (n == -3 && settingsHaveFields(fileField + 1)) {
        const std::string fileName = SystemDb.GetString(kMapSettingsType, mapId, fileField);
        PlayMapMusic(kind, n, &fileName);
    } else {
        PlayMapMusic(kind, n, nullptr);
    }
}

}  // namespace

// BGM is started first, then BGS, each from its own number and file fields.
void Game_Map::PlayMapMusic() {
    playMapChannel(MapId, kBgmKind, kBgmField, kBgmFileField);
    playMapChannel(MapId, kBgsKind, kBgsField, kBgsFileField);
}

// With a negative MapId no pages are chosen, but the request is still cleared.
void Game_Map::RefreshEvents() {
    if (MapId >= 0) {
        for (Game_Event& event : Events)
            event.ChoosePage(0);
        for (ParallelCommonEvent& slot : ParallelCommons)
            slot.Refresh();
    }
    RefreshRequest = 0;
}

// Only the layers are replaced. Events, tile set and header stay as they are, and a failed read
// ends the game.
void Game_Map::ReloadLayers(int32_t mapId) {
    MapId = mapId;
    MapData reread;
    if (reread.Load(SystemDb.GetString(kMapSettingsType, mapId, kFileField)))
        Map.layers = std::move(reread.layers);
    else
        endAfterUnreadableMap();
}

// Returns 0 when neither side matches, 1 for side1 only and 2 for side2 only. Both sides give 3,
// or 4 when the diagonal matches as well.
int32_t AutotileCornerPattern(bool side1, bool side2, bool diagonal) {
    if (side1 && side2) return diagonal ? 4 : 3;
    if (side1) return 1;
    if (side2) return 2;
    return 0;
}

// same is a 3x3 neighbourhood in row-major order with the centre at 4, laid out 0 1 2 / 3 4 5 / 6
// 7 8. The digits are top-left, top-right, bottom-left and bottom-right: all neighbours matching
// gives 4444, and none gives 0.
int32_t AutotileQuarterDigits(const std::array<bool, 9>& same) {
    const int32_t topLeft = AutotileCornerPattern(same[1], same[3], same[0]);
    const int32_t topRight = AutotileCornerPattern(same[1], same[5], same[2]);
    const int32_t bottomLeft = AutotileCornerPattern(same[7], same[3], same[6]);
    const int32_t bottomRight = AutotileCornerPattern(same[7], same[5], same[8]);
    return topLeft * 1000 + topRight * 100 + bottomLeft * 10 + bottomRight;
}

// Nothing is written if the layer, the tile index (which must be below TileFlags.size()) or the
// top-left cell is out of range. The rectangle is clipped to the map. Tiles below 32 become
// autotile values, and tiles 32 and up are stored as t - 32. Then the autotiles on the rectangle's
// edge and in the ring one cell outside it get their corner digits recomputed.
void Game_Map::SetTiles(int32_t layer, int32_t left, int32_t top, int32_t w, int32_t h, int32_t t) {
    const int32_t width = Width();
    const int32_t height = Height();
    if (layer < 0 || layer > 2 || static_cast<size_t>(layer) >= Map.layers.size()) return;
    if (t < 0 || static_cast<size_t>(t) >= TileFlags.size()) return;
    if (left < 0 || left >= width || top < 0 || top >= height) return;
    auto& cells = Map.layers[static_cast<size_t>(layer)];
    auto cell = [&](int64_t column, int64_t row) -> int32_t* {
        if (static_cast<size_t>(column) >= cells.size()) return nullptr;
        auto& rows = cells[static_cast<size_t>(column)];
        return static_cast<size_t>(row) < rows.size() ? &rows[static_cast<size_t>(row)] : nullptr;
    };
    const int64_t right = left + std::min<int64_t>(w, width - left);
    const int64_t bottom = top + std::min<int64_t>(h, height - top);
    const int32_t value = t < 32 ? t * kEmptyTile + 104444 : t - 32;
    for (int64_t column = left; column < right; ++column)
        for (int64_t row = top; row < bottom; ++row)
            if (int32_t* v = cell(column, row)) *v = value;
    for (int64_t column = std::max<int64_t>(left - 1, 0); column < std::min<int64_t>(right + 1, width);
         ++column) {
        for (int64_t row = std::max<int64_t>(top - 1, 0); row < std::min<int64_t>(bottom + 1, height);
             ++row) {
            // Cells strictly inside the rectangle's edge keep the value just written. For example,
            // with columns 2 to 5 (right = 6), only columns 3 and 4 are skipped, while 1, 2, 5 and
            // 6 are recomputed.
            if (left < column && column < right - 1 && top < row && row < bottom - 1) continue;
            int32_t* v = cell(column, row);
            if (!v) continue;
            const int32_t c = *v / kEmptyTile;
            // Cells whose value divided by kEmptyTile is below 2 are not autotiles and are left
            // alone.
            if (c < 2) continue;
            std::array<bool, 9> same{};
            for (int32_t k = 0; k < 9; ++k) {
                const int64_t nc = column + k % 3 - 1;
                const int64_t nr = row + k / 3 - 1;
                if (nc < 0 || nc >= width || nr < 0 || nr >= height) {
                    // Neighbours outside the map count as matching, so autotiles at the map's
                    // border draw as if they continued past it.
                    same[static_cast<size_t>(k)] = true;
                    continue;
                }
                const int32_t* n = cell(nc, nr);
                same[static_cast<size_t>(k)] =
                    n && *n >= int64_t{c} * kEmptyTile && *n <= int64_t{c} * kEmptyTile + 99999;
            }
            *v = c * kEmptyTile + AutotileQuarterDigits(same);
        }
    }
}
