// Writes a small but whole game folder: Game.dat, CommonEvent.dat,
// TileSetData.dat, the three databases and the maps, all in the data folder,
// and optionally the same data packed into archives.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/common_event.h"
#include "data/map_data.h"
#include "data/map_event.h"
#include "data/tile_set.h"

struct GameBasicData;
struct SmallGameDatabases;

// A data file name and its bytes, relative to the data folder.
struct GameFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct SmallGameOptions {
    std::string title = "Small Game";
    std::string titlePlus;
    int16_t screenWidth = 640;
    int16_t screenHeight = 480;
    uint8_t tileSize = 32;
    uint8_t customScreenSize = 1;  // 0 gives 20 x 15 tiles
    uint8_t frameRate = 60;
    int16_t dataVersion = 340;
    uint8_t useMidi = 0;
    uint8_t language = 1;  // messages: 0 Japanese, 1 English
    // Game.dat's texts in UTF-8, or else in the code page its settings choose.
    bool utf8 = true;
    // Bytes 22 to 27 of Game.dat: F4, F5, F8, F11, F12 and the screenshot key.
    uint8_t hotkeys[6] = {1, 1, 1, 1, 1, 1};
    // Common events from index 1 on; index 0 is a blank one.
    std::vector<CommonEvent> commonEvents;
    int32_t mapCount = 1;
    int32_t mapWidth = 20;
    int32_t mapHeight = 15;
    int32_t eventsPerMap = 2;
    // The events of map 0 in place of the generated ones, when not empty.
    std::vector<MapEvent> firstMapEvents;
    int32_t startMap = 0;
    // The file of a map, relative to the data folder, where it has one of its
    // own (MapFileName otherwise): the map settings name it, and it is
    // written under it.
    std::map<int32_t, std::string> mapFiles;
    int32_t startX = 5;  // tiles
    int32_t startY = 4;
    // Commands per common event and per event page, for large games.
    int32_t commandsPerList = 1;
    // Entries of each system database type 1 to 3 (BGM, BGS, SE).
    int32_t soundEntries = 3;
    // Changes to the written data, made just before it is written: the
    // databases, each map (with its number) and the tile sets.
    std::function<void(SmallGameDatabases&)> editDatabases;
    std::function<void(MapData&, int32_t)> editMap;
    std::function<void(TileSetList&)> editTileSets;
    // Changes to Game.dat's settings, made before it is written.
    std::function<void(GameBasicData&)> editBasicData;
    // Further files of the data folder, such as images.
    std::vector<GameFile> extraFiles;

    // In place of those: the author's sounds of a kind (the database loader
    // adds the ten spare rows that sounds played by file name take).
    struct SoundEntry {
        std::string file;  // relative to the data folder
        int32_t volume = 0;
        int32_t tempo = 0;
        int32_t field3 = 0;  // loop start in ms, or a MIDI key shift
    };
    std::array<std::vector<SoundEntry>, 3> sounds;
    // Normal variables (system database type 14); 0 keeps the writer's default.
    int32_t normalVariables = 0;
};

std::vector<GameFile> MakeSmallGameFiles(const SmallGameOptions& game);
std::string MapFileName(int32_t map);
// A game of two maps that starts on map 1, which is 33 tiles wide (so that
// a test can tell this very map loaded) and stands in the file given;
// Game.dat's code page setting as given.
SmallGameOptions GameStartingOnMapFile(const std::string& mapFile, uint8_t codePageSetting);

// Writes the files under folder + dataFolder (folder ends in "/").
void WriteSmallGame(const std::string& folder, const SmallGameOptions& game,
                    const std::string& dataFolder = "Data/");
// The same data packed: one archive that stands for the whole data folder
// ("Data.zerk" beside the executable, or the name given), or one archive per
// folder inside the data folder ("BasicData.zerk", "MapData.zerk").
enum class ArchiveLayout { WholeDataFolder, PerFolder };
void WriteSmallGameArchived(const std::string& folder, const SmallGameOptions& game, ArchiveLayout layout,
                            const std::string& wholeArchiveName = "Data.zerk");

// Sets the loop kind and the parallax number (-1 none, -2 keep) of every map
// in the map settings (system database type 0); the music keeps playing.
void UseMapSettingFields(SmallGameDatabases& dbs, int32_t loop, int32_t parallax);

// Writes bytes to a file, making its folders.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
