/*
 * Builds the files of a small test game in memory and writes them to disk, either loose under a
 * data folder or packed into archives. SmallGameOptions drives each builder. Most builders,
 * gameData, tileSets, databases and mapFile, fill in generated content and then hand it to the
 * matching edit callback, when one is set, just before serializing, so a test can change anything
 * generated. MakeSmallGameFiles gathers the files in a fixed order, with names relative to the
 * data folder. WriteSmallGame and WriteSmallGameArchived are the two ways to put that list on
 * disk. The map settings in the system database and the map files both take their names from
 * mapFileName, so the two agree unless an edit callback changes one.
 */
#include "support/small_game_writer.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "data/game_basic_data.h"
#include "data/game_data_search.h"
#include "data/map_data.h"
#include "data/tile_set.h"
#include "support/archive_writer.h"
#include "support/common_event_writer.h"
#include "support/database_writer.h"
#include "support/event_command_writer.h"
#include "support/game_data_writer.h"
#include "support/image_writer.h"
#include "support/map_writer.h"
#include "support/tile_set_writer.h"

namespace {

// Builds a list of exactly count commands, or of one command when count is below 2. Commands of
// code 121 and 101 alternate, starting with 121, and a closing command of code 0 ends the list.
// For count 4 the loop runs for i = 0, 1 and 2, giving 121, 101, 121 and then the closing 0. The
// second number of the 121 commands cycles through ten values by i % 10.
std::vector<EventCommand> script(int32_t count) {
    std::vector<EventCommand> commands;
    for (int32_t i = 0; i + 1 < count; ++i) {
        if (i % 2 == 0)
            commands.push_back(MakeEventCommand({121, 1000000 + i % 10, 2000000, 5, 0x100}, {}, 1));
        else
            commands.push_back(MakeEventCommand({101}, {"こんにちは、\\cself[0]さん。"}));
    }
    commands.push_back(MakeEventCommand({0}));
    return commands;
}

// Copies the options into Game.dat's settings. editBasicData runs last, so a test can override any
// of them, including the fixed player graphic and saved version.
std::vector<uint8_t> gameData(const SmallGameOptions& game) {
    GameBasicData data;
    data.TileSizeSetting = game.tileSize;
    data.UseMidiSetting = game.useMidi;
    data.LanguageSetting = game.language;
    data.FrameRateSetting = game.frameRate;
    data.CustomScreenSizeSetting = game.customScreenSize;
    for (int k = 0; k < 6; ++k)
        data.HotkeyPermission[k] = game.hotkeys[k];
    data.DataVersion = game.dataVersion;
    data.ScreenWidthSetting = game.screenWidth;
    data.ScreenHeightSetting = game.screenHeight;
    data.SavedVersion = 336;
    data.GameTitle = game.title;
    data.GameTitlePlus = game.titlePlus;
    data.PlayerGraphicSetting = std::string("CharaChip/hero.png");
    if (game.editBasicData) game.editBasicData(data);
    GameDataFileOptions options;
    options.file.utf8 = game.utf8;
    return MakeGameDataFile(data, options);
}

// Index 0 is always a blank common event, and the caller's events follow from index 1. When
// commandsPerList is above 1, their commands are replaced by a generated script. Every id is reset
// to the event's index, so ids the caller set never survive.
std::vector<uint8_t> commonEvents(const SmallGameOptions& game) {
    std::vector<CommonEvent> events(1);
    for (const CommonEvent& event : game.commonEvents)
        events.push_back(event);
    if (game.commandsPerList > 1)
        for (size_t i = 1; i < events.size(); ++i)
            events[i].commands = script(game.commandsPerList);
    for (size_t i = 0; i < events.size(); ++i)
        events[i].id = static_cast<int32_t>(i);
    return MakeCommonEventFile(events);
}

// Makes a single tile set with 96 zeroed tag and flag entries. Its image name matches the tile
// sheet that MakeSmallGameFiles writes.
std::vector<uint8_t> tileSets(const SmallGameOptions& game) {
    TileSetList sets(1);
    sets[0].name = "基本";
    sets[0].imageNames[0] = "MapChip/tiles.bmp";
    sets[0].tileTags.assign(32 + 64, 0);
    sets[0].tileFlags.assign(32 + 64, 0);
    if (game.editTileSets) game.editTileSets(sets);
    return MakeTileSetFile(sets);
}

// Builds map m. Each layer cell gets (x + y + m) % 8, so neighbouring cells and maps differ; cell
// 2,3 of map 1 holds 6. The generated events are then placed row by row from the top left,
// wrapping back to row 0 once the map is full.
std::vector<uint8_t> mapFile(const SmallGameOptions& game, int32_t m) {
    MapData map;
    map.header.width = game.mapWidth;
    map.header.height = game.mapHeight;
    map.SizeLayers();
    for (auto& layer : map.layers)
        for (size_t x = 0; x < layer.size(); ++x)
            for (size_t y = 0; y < layer[x].size(); ++y)
                layer[x][y] = static_cast<int32_t>((x + y + m) % 8);
    for (int32_t i = 0; i < game.eventsPerMap; ++i) {
        MapEvent event;
        event.id = i;
        event.name = "人" + std::to_string(i);
        event.x = i % game.mapWidth;
        event.y = (i / game.mapWidth) % game.mapHeight;
        event.pages[0].graphicName = "CharaChip/villager.png";
        event.pages[0].commands = script(game.commandsPerList);
        map.events.push_back(event);
    }
    // For map 0 only, firstMapEvents replace the generated events wholesale. editMap runs after
    // this, so it sees the final event list.
    if (m == 0 && !game.firstMapEvents.empty()) map.events = game.firstMapEvents;
    if (game.editMap) game.editMap(map, m);
    return MakeMapFile(map);
}

// A per-map name in mapFiles wins; otherwise the default numbered name is used.
std::string mapFileName(const SmallGameOptions& game, int32_t map) {
    const auto own = game.mapFiles.find(map);
    return own != game.mapFiles.end() ? own->second : MapFileName(map);
}

// Starts from MakeSmallGameDatabases and rewrites the system database types the game depends on.
// editDatabases runs last, so tests can undo any of these changes.
SmallGameDatabases databases(const SmallGameOptions& game) {
    SmallGameDatabases dbs = MakeSmallGameDatabases();
    // Map settings as the editor writes them: no music, no parallax (-2 keeps
    // what plays), no loop.
    DbTypeSpec& maps = dbs.system.types[0];
    maps.fields = {{"File", 2, 0},      {"BGM", 1, -2},     {"BGS", 1, -2},     {"Loop", 1, 0},
                   {"Parallax", 1, -2}, {"BGM file", 2, 0}, {"BGS file", 2, 0}, {"Parallax text", 2, 0}};
    maps.entries.clear();
    // Adds one entry per map. Its numbers are -2 for BGM, BGS and parallax and 0 for loop, in the
    // order of the first four fields, and its first text is the map's file name.
    for (int32_t m = 0; m < game.mapCount; ++m)
        maps.entries.push_back({{-2, -2, 0, -2}, {mapFileName(game, m), "", "", ""}});
    maps.dataNames.clear();
    for (int32_t m = 0; m < game.mapCount; ++m)
        maps.dataNames.push_back("マップ" + std::to_string(m));
    // System types 1 to 3 take sounds[0] to sounds[2] in turn. Without authored sounds, the type
    // is resized to soundEntries: new rows copy its first entry, so front() needs at least one,
    // and extra rows are dropped when soundEntries is smaller.
    for (int32_t type = 1; type <= 3; ++type) {
        DbTypeSpec& sounds = dbs.system.types[static_cast<size_t>(type)];
        const auto& authored = game.sounds[static_cast<size_t>(type - 1)];
        if (authored.empty()) {
            sounds.entries.resize(static_cast<size_t>(game.soundEntries), sounds.entries.front());
        } else {
            sounds.entries.clear();
            for (const SmallGameOptions::SoundEntry& e : authored)
                sounds.entries.push_back({{e.volume, e.tempo, e.field3}, {e.file}});
        }
        sounds.dataNames.clear();
    }
    // Only a positive count resizes type 14, and new rows copy its first entry.
    if (game.normalVariables > 0) {
        DbTypeSpec& normal = dbs.system.types[14];
        normal.entries.resize(static_cast<size_t>(game.normalVariables), normal.entries.front());
    }
    // No shadow images: a character's shadow number names none.
    for (DbEntrySpec& shadow : dbs.system.types[9].entries)
        shadow.texts[0].clear();
    // The first entry of type 7 holds the start position: the map number, then x and y.
    DbTypeSpec& places = dbs.system.types[7];
    places.entries[0].numbers = {game.startMap, game.startX, game.startY};
    if (game.editDatabases) game.editDatabases(dbs);
    return dbs;
}

// A tile sheet of eight tiles a row, each tile one flat colour.
std::vector<uint8_t> tileSheet(int32_t tileSize) {
    // 24-bit BMP, bottom-up rows.
    const int32_t width = tileSize * 8;
    // The sheet is 8 tiles wide and 2 high, 16 tiles in all. Because the width is a multiple of 8,
    // width * 3 is already a multiple of 4, so the row padding adds nothing; for tileSize 32 a row
    // is 768 bytes.
    const int32_t height = tileSize * 2;
    const int32_t rowBytes = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bmp(54 + static_cast<size_t>(rowBytes) * height, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bmp[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // These are the standard BMP header fields: the file size at 2 and the pixel offset 54 at 10.
    // Next come the info header size 40 at 14, the width, and a positive height, which means
    // bottom-up rows. Then come one plane, 24 bits per pixel, and the pixel data size at 34.
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, static_cast<uint32_t>(rowBytes * height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Rows are stored bottom-up, so y is flipped before the tile is picked. Tile 0 is the
            // top-left square, and tiles 8 to 15 form the lower row.
            const int32_t tile = (height - 1 - y) / tileSize * 8 + x / tileSize;
            uint8_t* p = &bmp[54 + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * 3];
            // Bytes are stored as blue, green, red; tile 3, for example, gets 76, 142 and 87. With
            // tile at most 15, every channel stays between 40 and 220.
            p[0] = static_cast<uint8_t>(40 + tile * 12);
            p[1] = static_cast<uint8_t>(160 - tile * 6);
            p[2] = static_cast<uint8_t>(60 + tile * 9);
        }
    }
    return bmp;
}

}  // namespace

// Pads the map number with zeros to three digits: map 7 gives MapData/Map007.mps, while 1234 keeps
// all four digits.
std::string MapFileName(int32_t map) {
    char name[32];
    std::snprintf(name, sizeof name, "MapData/Map%03d.mps", map);
    return name;
}

// Map 1 is widened to 33 tiles only after its events are generated, so they keep the positions
// they got on a 20-wide map.
SmallGameOptions GameStartingOnMapFile(const std::string& mapFile, uint8_t codePageSetting) {
    SmallGameOptions game;
    game.mapCount = 2;
    game.startMap = 1;
    game.mapFiles = {{1, mapFile}};
    game.editMap = [](MapData& map, int32_t number) {
        if (number != 1) return;
        map.header.width = 33;
        map.SizeLayers();
    };
    game.editBasicData = [codePageSetting](GameBasicData& data) { data.CodePageSetting = codePageSetting; };
    return game;
}

// Extra files come last. A name they share with a generated file therefore appears twice, and
// WriteSmallGame writes the later bytes over the earlier ones.
std::vector<GameFile> MakeSmallGameFiles(const SmallGameOptions& game) {
    std::vector<GameFile> files;
    files.push_back({"BasicData/Game.dat", gameData(game)});
    files.push_back({"BasicData/CommonEvent.dat", commonEvents(game)});
    files.push_back({"BasicData/TileSetData.dat", tileSets(game)});
    const SmallGameDatabases dbs = databases(game);
    const std::pair<const char*, const DbFileContents*> stems[] = {
        {"SysDataBase", &dbs.system}, {"DataBase", &dbs.user}, {"CDataBase", &dbs.variable}};
    for (const auto& [stem, db] : stems) {
        files.push_back({std::string("BasicData/") + stem + ".dat", MakeDatabaseDat(*db)});
        files.push_back({std::string("BasicData/") + stem + ".project", MakeDatabaseProject(*db)});
    }
    for (int32_t m = 0; m < game.mapCount; ++m)
        files.push_back({mapFileName(game, m), mapFile(game, m)});
    files.push_back({"MapChip/tiles.bmp", tileSheet(game.tileSize)});
    // The character sheets the player and the generated events show.
    const std::vector<uint8_t> sheet = MakeBmp(96, 128, SolidPixels(96, 128, 0xFF3060A0));
    files.push_back({"CharaChip/hero.png", sheet});
    files.push_back({"CharaChip/villager.png", sheet});
    for (const GameFile& file : game.extraFiles)
        files.push_back(file);
    return files;
}

// Replaces the numbers of every map-settings entry, which also resets BGM and BGS to -2. Texts,
// such as the map file name, stay as they are.
void UseMapSettingFields(SmallGameDatabases& dbs, int32_t loop, int32_t parallax) {
    for (DbEntrySpec& entry : dbs.system.types[0].entries)
        entry.numbers = {-2, -2, loop, parallax};
}

// Creates the parent folders first and truncates any existing file. Throws if opening or writing
// the stream failed.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Paths are plain concatenations, so folder and dataFolder each need their trailing slash.
void WriteSmallGame(const std::string& folder, const SmallGameOptions& game, const std::string& dataFolder) {
    for (const GameFile& file : MakeSmallGameFiles(game))
        WriteFileBytes(folder + dataFolder + file.name, file.bytes);
}

// Both layouts use the key from BuiltInArchiveKey(10). The whole-folder archive keeps full names
// such as BasicData/Game.dat. The per-folder layout always writes under folder + Data/.
void WriteSmallGameArchived(const std::string& folder, const SmallGameOptions& game, ArchiveLayout layout,
                            const std::string& wholeArchiveName) {
    ArchiveWriterOptions options;
    options.keyString = BuiltInArchiveKey(10);
    const std::vector<GameFile> files = MakeSmallGameFiles(game);
    if (layout == ArchiveLayout::WholeDataFolder) {
        std::vector<ArchiveWriterEntry> entries;
        for (const GameFile& file : files)
            entries.push_back({file.name, file.bytes});
        WriteFileBytes(folder + wholeArchiveName, WriteArchive(entries, options));
        return;
    }
    std::vector<ArchiveWriterEntry> basic, maps;
    for (const GameFile& file : files) {
        // Splits at the first slash, so BasicData/Game.dat goes into BasicData.zerk as Game.dat. A
        // name with no slash gives npos, so top and the entry name are both the whole name, and
        // the file is written loose below.
        const size_t slash = file.name.find('/');
        const std::string top = file.name.substr(0, slash);
        ArchiveWriterEntry entry{file.name.substr(slash + 1), file.bytes};
        if (top == "BasicData") basic.push_back(entry);
        if (top == "MapData") maps.push_back(entry);
    }
    WriteFileBytes(folder + "Data/BasicData.zerk", WriteArchive(basic, options));
    WriteFileBytes(folder + "Data/MapData.zerk", WriteArchive(maps, options));
    // Files outside BasicData and MapData stay loose in the data folder. These include the tile
    // sheet, the character sheets, extra files and map files named into other folders.
    for (const GameFile& file : files)
        if (file.name.rfind("BasicData/", 0) != 0 && file.name.rfind("MapData/", 0) != 0)
            WriteFileBytes(folder + "Data/" + file.name, file.bytes);
}
