// Every loader meets truncated and altered copies of valid files: the valid
// file loads, a copy cut short is refused, an altered copy loads or is
// refused, and nothing crashes or reads outside its buffers (the sanitizer
// build runs this too).
#include <gtest/gtest.h>

#include <functional>

#include "data/common_event.h"
#include "data/game_basic_data.h"
#include "data/map_data.h"
#include "data/tile_set.h"
#include "data_test_fixture.h"
#include "support/common_event_writer.h"
#include "support/event_command_writer.h"
#include "support/fuzz_driver.h"
#include "support/game_data_writer.h"
#include "support/map_writer.h"
#include "support/tile_set_writer.h"

namespace {

struct Fixture {
    std::string name;
    std::vector<uint8_t> bytes;
    // Bytes before this offset are left alone by the flips: a changed key byte
    // would make the guard end the test program.
    size_t firstFlipped;
    bool flip;
    // A copy cut short is refused; an extra ".common" file keeps the records
    // it reads whatever they hold.
    bool truncatedFails;
    // True when the loader took the file.
    std::function<bool(const std::string& path)> load;
};

CommonEvent sampleEvent() {
    CommonEvent e;
    e.name = "イベント";
    EventCommand moving = MakeEventCommand({201, 1}, {"a"});
    MoveRoute route;
    route.commands = {MakeMoveCommand(4, {1, 2}, "t"), MakeMoveCommand(2)};
    moving.routes = {route};
    e.commands = {MakeEventCommand({101}, {"こんにちは", "x"}), moving, MakeEventCommand({0})};
    e.extraBytes = {1};
    e.extraText = "e";
    e.argumentTexts = {"p", "q"};
    e.argumentItemTexts = {{"i"}, {}};
    e.argumentItemValues = {{1, 2}};
    e.selfVariableNames[3] = "s";
    e.textA = "A";
    e.returnText = "R";
    return e;
}

MapData sampleMap() {
    MapData m;
    m.header.name = "マップ";
    m.header.width = 3;
    m.header.height = 2;
    m.SizeLayers();
    MapEvent e;
    e.id = 3;
    e.name = "ev";
    e.extraBytes = {1, 2};
    e.pages[0].graphicName = "g.png";
    e.pages[0].route.commands = {MakeMoveCommand(1, {5}, "r")};
    e.pages[0].commands = {MakeEventCommand({101}, {"文"}), MakeEventCommand({0})};
    EventPage second = e.pages[0];
    second.extraBytes = {7};
    e.pages.push_back(second);
    MapEvent f = e;
    f.id = 1;
    m.events = {e, f};
    return m;
}

TileSet sampleTileSet() {
    TileSet s;
    s.name = "タイル";
    s.imageNames[0] = "base.png";
    s.imageNames[20] = "auto.png";
    s.tileTags.resize(40, 3);
    s.tileFlags.resize(40, 0x10);
    return s;
}

std::vector<Fixture> fixtures() {
    std::vector<Fixture> list;
    auto loadEvents = [](const std::string&) {
        std::vector<CommonEvent> events;
        return LoadCommonEvents(events, "f.dat") == 1;
    };
    auto loadExtra = [](const std::string& path) {
        std::vector<CommonEvent> events(2);
        return LoadExtraCommonEvents(events, path, 2) == 2;
    };
    auto loadTileSets = [](const std::string&) {
        TileSetList sets(1);
        return LoadTileSets(sets, "f.dat") == 1;
    };
    auto loadGame = [](const std::string& path) {
        GameBasicData data;
        return data.Load(path, true) == 1;
    };
    auto loadMap = [](const std::string&) {
        MapData map;
        return map.Load("f.dat");
    };
    const std::vector<CommonEvent> events = {sampleEvent(), sampleEvent()};
    CommonEventFileOptions shortRecords;
    shortRecords.recordDepth = 2;
    shortRecords.file.utf8 = false;
    list.push_back({"common events", MakeCommonEventFile(events), 10, true, true, loadEvents});
    list.push_back(
        {"common events, code page", MakeCommonEventFile(events, shortRecords), 10, true, true, loadEvents});
    CommonEventFileOptions scrambled;
    scrambled.file.scramble = true;
    scrambled.file.keys[0] = 77;
    list.push_back(
        {"common events, scrambled", MakeCommonEventFile(events, scrambled), 10, false, true, loadEvents});
    list.push_back({"extra common events", MakeExtraCommonEventFile(events), 0, true, false, loadExtra});
    for (uint8_t version : {0xCF, 0xD1, 0xD3}) {
        TileSetFileOptions o;
        o.version = version;
        list.push_back({"tile sets " + std::to_string(version), MakeTileSetFile({sampleTileSet()}, o), 10,
                        true, true, loadTileSets});
    }
    GameBasicData game;
    game.GameTitle = std::string("題名");
    GameDataFileOptions gameCodePage;
    gameCodePage.file.utf8 = false;
    list.push_back({"Game.dat", MakeGameDataFile(game), 10, true, true, loadGame});
    list.push_back({"Game.dat, code page", MakeGameDataFile(game, gameCodePage), 10, true, true, loadGame});
    MapFileOptions packed;
    packed.lz4 = true;
    MapFileOptions empty;
    empty.emptyLayers = true;
    list.push_back({"map", MakeMapFile(sampleMap()), 20, true, true, loadMap});
    list.push_back({"map, LZ4", MakeMapFile(sampleMap(), packed), 20, true, true, loadMap});
    list.push_back({"map, empty layers", MakeMapFile(sampleMap(), empty), 20, true, true, loadMap});
    return list;
}

class DamagedFilesTest : public DataFileTest {};

TEST_F(DamagedFilesTest, TruncatedAndAlteredFilesNeverCrash) {
    // Map and tile-set loaders read from DataPath, common events from
    // DataFolderName; both point at the test's data folder.
    const std::string path = folder_ / "Data/f.dat";
    testing::internal::CaptureStderr();
    size_t loads = 0;
    for (const Fixture& f : fixtures()) {
        auto attempt = [&](const std::vector<uint8_t>& bytes) {
            folder_.Write("Data/f.dat", bytes);
            const bool loaded = f.load(path);
            platform::Headless_ClearMessageBoxes();
            ++loads;
            return loaded;
        };
        EXPECT_TRUE(attempt(f.bytes)) << f.name;
        for (size_t length = 0; length < f.bytes.size(); ++length) {
            const bool loaded = attempt(
                std::vector<uint8_t>(f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(length)));
            if (f.truncatedFails) {
                EXPECT_FALSE(loaded) << f.name << " cut at " << length;
            }
        }
        if (!f.flip) continue;
        for (size_t at = f.firstFlipped; at < f.bytes.size(); ++at) {
            for (uint8_t change : {0xFF, 0x80}) {
                std::vector<uint8_t> altered = f.bytes;
                altered[at] ^= change;
                attempt(altered);
            }
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(loads, 1000u);
}

// The same files mutated by the fuzz driver: cut, grown, spliced and
// overwritten with edge values, for as many rounds as the run allows.
TEST_F(DamagedFilesTest, FuzzMutatedFilesNeverCrash) {
    const std::string path = folder_ / "Data/f.dat";
    testing::internal::CaptureStderr();
    for (const Fixture& f : fixtures()) {
        if (!f.flip) continue;
        RunFuzzTarget(f.name, {{f.bytes, f.firstFlipped}}, 60, [&](const std::vector<uint8_t>& bytes) {
            folder_.Write("Data/f.dat", bytes);
            f.load(path);
            platform::Headless_ClearMessageBoxes();
        });
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace
