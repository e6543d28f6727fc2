/*
 * Builds small headless games for the map tests from a MapSketch. OpenMap gives a plain sketch,
 * and MapGameTest::Start turns a sketch into SmallGameOptions whose callbacks draw the layers, set
 * tile flags and tags, and fill the map rows of the system database, then writes the game into the
 * test folder and starts the harness on it. The callbacks capture the sketch and the caller's
 * functions by reference, so they may only run before Start returns. EventById and MakeMapEvent
 * find and build events for the tests.
 */
#include "support/map_game.h"

#include <stdexcept>

#include "data/game_basic_data.h"
#include "data/tile_set.h"
#include "map/game_map.h"
#include "support/database_writer.h"

// Every cell starts as '.', which the symbols map to stored value 0; '#' maps to 1, and the flag
// entry for tile 33 (1 + 32) gives the wall its flag word. OpenMap(3, 2) yields two rows of "...".
MapSketch OpenMap(int width, int height, int loop) {
    MapSketch m;
    m.rows.assign(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    m.symbols = {{'.', 0}, {'#', 1}};
    m.flags = {{33, 0xF}};
    m.loop = loop;
    return m;
}

// FindEvent gives a negative index when no event has this ID, and the throw names the ID instead
// of indexing out of range. The reference stays valid only while CurrentMap.Events is not resized.
Game_Event& EventById(int32_t id) {
    const int32_t index = CurrentMap.FindEvent(id);
    if (index < 0) throw std::logic_error("no map event " + std::to_string(id));
    return CurrentMap.Events[static_cast<size_t>(index)];
}

// Relies on a default MapEvent already holding a first page; the options byte goes into byte 4 of
// that page's route bytes, and the first condition flag is cleared.
MapEvent MakeMapEvent(int32_t id, int32_t x, int32_t y, const std::string& graphic, uint8_t trigger,
                      uint8_t options) {
    MapEvent event;
    event.id = id;
    event.name = "ev" + std::to_string(id);
    event.x = x;
    event.y = y;
    EventPage& page = event.pages[0];
    page.graphicName = graphic;
    page.trigger = trigger;
    page.route.bytes[4] = options;
    page.conditionFlags[0] = 0;
    return event;
}

// Player and event speed tables get the same seven values, each double the one before.
void PlainMovement(GameBasicData& data) {
    data.MoveDirections = 8;
    data.ChipDirections = 8;
    data.PatternCount = 3;
    data.FullTileMove = 0;
    data.TallFootprint = 0;
    const int16_t speeds[7] = {1, 2, 4, 8, 16, 32, 64};
    for (int k = 0; k < 7; ++k) {
        data.PlayerSpeedTable[k] = speeds[k];
        data.EventSpeedTable[k] = speeds[k];
    }
}

namespace {

// Rows are read as [y][x] but stored as layers[layer][x][y]; a space writes kEmptyTile and a
// symbol missing from the map writes stored value 0. The layer must already span every row's
// length and the number of rows.
void drawLayer(MapData& map, int32_t layer, const std::vector<std::string>& rows,
               const std::map<char, int32_t>& symbols) {
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            const auto found = symbols.find(c);
            map.layers[static_cast<size_t>(layer)][x][y] =
                c == ' ' ? kEmptyTile : (found == symbols.end() ? 0 : found->second);
        }
}

}  // namespace

void MapGameTest::Start(const MapSketch& sketch, int32_t startX, int32_t startY,
                        const std::function<void(GameBasicData&)>& basicData,
                        const std::function<void(SmallGameOptions&)>& more) {
    SmallGameOptions game;
    // Width comes from the first row, so an empty sketch gives a 0 x 0 map.
    game.mapWidth = static_cast<int32_t>(sketch.rows.empty() ? 0 : sketch.rows[0].size());
    game.mapHeight = static_cast<int32_t>(sketch.rows.size());
    game.eventsPerMap = 0;
    game.startX = startX;
    game.startY = startY;
    // Captures by reference, including sketch and basicData; PlainMovement runs first, so the
    // caller's function can override any of its values.
    game.editBasicData = [&](GameBasicData& data) {
        PlainMovement(data);
        if (basicData) basicData(data);
    };
    game.editMap = [&](MapData& map, int32_t) {
        drawLayer(map, 0, sketch.rows, sketch.symbols);
        for (int32_t k = 0; k < 2; ++k)
            if (!sketch.upper[k].empty()) drawLayer(map, k + 1, sketch.upper[k], sketch.symbols);
        // Layers without rows in the sketch are filled with kEmptyTile, so they hold no tiles
        // whatever the writer put there.
        if (sketch.upper[0].empty())
            for (auto& column : map.layers[1])
                std::fill(column.begin(), column.end(), kEmptyTile);
        if (sketch.upper[1].empty())
            for (auto& column : map.layers[2])
                std::fill(column.begin(), column.end(), kEmptyTile);
        map.events = sketch.events;
    };
    // Tile numbers index tile set 0 directly: the {33, 0xF} entry from OpenMap sets tileFlags[33].
    game.editTileSets = [&](TileSetList& sets) {
        for (const auto& [tile, flag] : sketch.flags)
            sets[0].tileFlags[static_cast<size_t>(tile)] = flag;
        for (const auto& [tile, tag] : sketch.tags)
            sets[0].tileTags[static_cast<size_t>(tile)] = tag;
    };
    // The four type-1 fields take the numbers in order BGM, BGS, Loop, Parallax, so the sketch's
    // loop lands in the third slot; the four type-2 fields take the four texts.
    game.editDatabases = [&](SmallGameDatabases& dbs) {
        DbTypeSpec& maps = dbs.system.types[0];
        maps.fields = {{"File", 2, 0},      {"BGM", 1, -2},     {"BGS", 1, -2},     {"Loop", 1, 0},
                       {"Parallax", 1, -2}, {"BGM file", 2, 0}, {"BGS file", 2, 0}, {"Parallax text", 2, 0}};
        for (DbEntrySpec& entry : maps.entries) {
            entry.numbers = {-2, -2, sketch.loop, -2};
            entry.texts.resize(4);
        }
    };
    // Runs last, so it can replace any value or callback set above.
    if (more) more(game);
    WriteSmallGame(folder.Path(), game);
    harness = std::make_unique<GameHarness>(folder.Path());
    // An ASSERT failure returns from Start only; the calling test must check HasFatalFailure
    // before going on.
    ASSERT_TRUE(harness->Start());
    ASSERT_EQ(harness->RunFrames(1), 1);
}

// Releases the harness while the folder it runs from still exists.
void MapGameTest::TearDown() {
    harness.reset();
}
