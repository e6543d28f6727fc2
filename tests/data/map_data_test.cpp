/*
 * Checks MapData::Load against map files built by MakeMapFile and written under the data folder of
 * the DataFileTest fixture. It covers round trips over file versions, storage forms, protection
 * and text encoding. It also covers empty layers, stable sorting of events by id, page defaults
 * and the end command, and the default records. Missing, damaged or other-version files are
 * checked for the boxes they show, the state they leave the record in, and, for a wrong checksum,
 * the process exit. Boxes() is read to check what was shown.
 */
#include "data/map_data.h"

#include <gtest/gtest.h>

#include "data_test_fixture.h"
#include "support/event_command_writer.h"
#include "support/map_writer.h"

namespace {

// Fills every page field with values that change with variant, so a page read in the wrong place
// or order fails the comparison. The last command, {0}, is the end command; the loader reads its
// first int back as -1, which expectSameMap allows for. extraBytes has four bytes, one more than
// the default three.
EventPage samplePage(int variant) {
    EventPage p;
    p.graphicTile = variant;
    p.graphicName = "キャラ" + std::to_string(variant) + ".png";
    p.direction = 8;
    p.pattern = 0;
    p.opacity = 128;
    p.blend = 2;
    p.trigger = 3;
    for (int k = 0; k < 4; ++k) {
        p.conditionFlags[k] = static_cast<uint8_t>(0x11 + k);
        p.conditionLeft[k] = 1000000 + k;
        p.conditionRight[k] = -k;
    }
    p.route.bytes[0] = 2;
    p.route.bytes[4] = 0x15;
    p.route.commands = {MakeMoveCommand(4, {1, 2})};
    p.commands = {MakeEventCommand({101}, {"はい"}), MakeEventCommand({121, 1, 2, 3}, {}, 1),
                  MakeEventCommand({0})};
    p.extraBytes = {255, 1, 2, 3};
    return p;
}

// A 4-by-3 map whose cell holds layer*1000 + x*10 + y; for example, layer 2, x 3, y 2 gives 2032,
// which EmptyLayersAndAFirstTileOfZero reads back. SizeLayers must run after width and height are
// set and before the cells are filled.
MapData sampleMap() {
    MapData m;
    m.header.name = "テストマップ";
    m.header.tileSetNumber = 2;
    m.header.width = 4;
    m.header.height = 3;
    m.SizeLayers();
    for (int layer = 0; layer < 3; ++layer)
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y)
                m.layers[layer][x][y] = layer * 1000 + x * 10 + y;
    MapEvent a;
    a.id = 1;
    a.name = "扉";
    a.x = 3;
    a.y = 2;
    a.extraBytes = {9, 8};
    a.pages = {samplePage(1), samplePage(2)};
    MapEvent b;
    b.id = 4;
    b.name = "";
    b.pages = {samplePage(3)};
    m.events = {a, b};
    return m;
}

// Commands are compared by ints, indent and texts, and routes only by their count.
void expectSameCommands(const std::vector<EventCommand>& a, const std::vector<EventCommand>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].ints, b[i].ints);
        EXPECT_EQ(a[i].indent, b[i].indent);
        EXPECT_EQ(a[i].texts, b[i].texts);
        EXPECT_EQ(a[i].routes.size(), b[i].routes.size());
    }
}

// The loader fills eventCount, pageCount and commandCount, so these are checked against the sizes
// of the expected vectors.
void expectSameMap(const MapData& loaded, const MapData& expected) {
    EXPECT_EQ(loaded.header.name, expected.header.name);
    EXPECT_EQ(loaded.header.tileSetNumber, expected.header.tileSetNumber);
    EXPECT_EQ(loaded.header.width, expected.header.width);
    EXPECT_EQ(loaded.header.height, expected.header.height);
    EXPECT_EQ(loaded.header.eventCount, static_cast<int32_t>(expected.events.size()));
    EXPECT_EQ(loaded.layers, expected.layers);
    ASSERT_EQ(loaded.events.size(), expected.events.size());
    for (size_t i = 0; i < loaded.events.size(); ++i) {
        const MapEvent& l = loaded.events[i];
        const MapEvent& e = expected.events[i];
        EXPECT_EQ(l.id, e.id);
        EXPECT_EQ(l.name, e.name);
        EXPECT_EQ(l.x, e.x);
        EXPECT_EQ(l.y, e.y);
        EXPECT_EQ(l.pageCount, static_cast<int32_t>(e.pages.size()));
        EXPECT_EQ(l.extraBytes, e.extraBytes);
        ASSERT_EQ(l.pages.size(), e.pages.size());
        for (size_t p = 0; p < l.pages.size(); ++p) {
            const EventPage& lp = l.pages[p];
            const EventPage& ep = e.pages[p];
            EXPECT_EQ(lp.graphicTile, ep.graphicTile);
            EXPECT_EQ(lp.graphicName, ep.graphicName);
            EXPECT_EQ(lp.direction, ep.direction);
            EXPECT_EQ(lp.pattern, ep.pattern);
            EXPECT_EQ(lp.opacity, ep.opacity);
            EXPECT_EQ(lp.blend, ep.blend);
            EXPECT_EQ(lp.trigger, ep.trigger);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(lp.conditionFlags[k], ep.conditionFlags[k]);
                EXPECT_EQ(lp.conditionLeft[k], ep.conditionLeft[k]);
                EXPECT_EQ(lp.conditionRight[k], ep.conditionRight[k]);
            }
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(lp.route.bytes[k], ep.route.bytes[k]);
            EXPECT_EQ(lp.route.commands.size(), ep.route.commands.size());
            EXPECT_EQ(lp.commandCount, static_cast<int32_t>(ep.commands.size()));
            std::vector<EventCommand> expectedCommands = ep.commands;
            // Every expected page must have at least one command, since the last one is rewritten
            // to the -1 the loader stores for the end command.
            expectedCommands.back().ints[0] = -1;
            expectSameCommands(lp.commands, expectedCommands);
            EXPECT_EQ(lp.extraBytes, ep.extraBytes);
        }
    }
}

class MapDataTest : public DataFileTest {};

// Covers 3 versions × 3 forms × 3 protections × 2 encodings, 54 files written to the same name and
// each loaded in turn.
TEST_F(MapDataTest, RoundTripsEveryVersionFormAndEncoding) {
    const MapData expected = sampleMap();
    for (uint8_t version : {0x65, 0x66, 0x67}) {
        for (int form = 0; form < 3; ++form) {                        // format 0, format 100, LZ4
            for (int protection = 0; protection < 3; ++protection) {  // none, checked, scrambled
                for (bool utf8 : {true, false}) {
                    MapFileOptions o;
                    o.version = version;
                    o.lz4 = form == 2;
                    o.plainFormat = form == 1 ? 100 : 0;
                    o.file.utf8 = utf8;
                    // Both protected forms use the same three keys. Only form 2 also scrambles the
                    // file.
                    if (protection > 0) {
                        o.file.keys[0] = 0x31;
                        o.file.keys[1] = 0;
                        o.file.keys[2] = 0xC7;
                    }
                    o.file.scramble = protection == 2;
                    WriteData("MapData/m.mps", MakeMapFile(expected, o));
                    SCOPED_TRACE(testing::Message() << "version " << int(version) << " form " << form
                                                    << " protection " << protection << " utf8 " << utf8);
                    MapData loaded;
                    ASSERT_TRUE(loaded.Load("MapData/m.mps"));
                    expectSameMap(loaded, expected);
                }
            }
        }
    }
    // None of the 54 loads may show a box.
    EXPECT_TRUE(Boxes().empty());
}

// With emptyLayers the writer stores -1 in place of the layers, and every cell loads as
// kEmptyTile, with the events still read after it. A first tile of 0 is then stored as a real
// value, not a marker, and the later cells keep theirs.
TEST_F(MapDataTest, EmptyLayersAndAFirstTileOfZero) {
    MapData m = sampleMap();
    MapFileOptions o;
    o.emptyLayers = true;
    WriteData("a.mps", MakeMapFile(m, o));
    MapData loaded;
    ASSERT_TRUE(loaded.Load("a.mps"));
    ASSERT_EQ(loaded.layers.size(), 3u);
    for (const auto& layer : loaded.layers) {
        ASSERT_EQ(layer.size(), 4u);
        for (const auto& column : layer)
            EXPECT_EQ(column, std::vector<int32_t>(3, kEmptyTile));
    }
    EXPECT_EQ(loaded.events.size(), 2u) << "the events follow the -1";

    m.layers[0][0][0] = 0;
    WriteData("b.mps", MakeMapFile(m));
    ASSERT_TRUE(loaded.Load("b.mps"));
    EXPECT_EQ(loaded.layers[0][0][0], 0);
    EXPECT_EQ(loaded.layers[0][0][1], 1);
    EXPECT_EQ(loaded.layers[2][3][2], 2032);
}

// Events stored with ids 5, 2, 9, 2 load sorted by id, and the two with id 2 keep their stored
// order. FindEventIndex gives the position in that sorted list, or -1 for an id no event has.
TEST_F(MapDataTest, EventsAreSortedStablyByID) {
    MapData m = sampleMap();
    m.events.clear();
    const std::pair<int, const char*> stored[] = {
        {5, "five"}, {2, "first two"}, {9, "nine"}, {2, "second two"}};
    for (auto [id, name] : stored) {
        MapEvent e;
        e.id = id;
        e.name = name;
        m.events.push_back(e);
    }
    WriteData("m.mps", MakeMapFile(m));
    MapData loaded;
    ASSERT_TRUE(loaded.Load("m.mps"));
    std::vector<std::string> names;
    for (const MapEvent& e : loaded.events)
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"first two", "second two", "five", "nine"}));
    EXPECT_EQ(loaded.FindEventIndex(2), 0);
    EXPECT_EQ(loaded.FindEventIndex(9), 3);
    EXPECT_EQ(loaded.FindEventIndex(3), -1);
}

// An event stored with no pages still loads one default page, with direction 2 and one command,
// while pageCount stays 0. A page with one extra byte is padded with zeros to three, and its end
// command reads as -1.
TEST_F(MapDataTest, PageDefaultsAndEndCode) {
    MapData m = sampleMap();
    m.events.resize(1);
    m.events[0].pages.clear();  // stored with a page count of 0
    MapEvent second;
    second.id = 7;
    second.pages[0].extraBytes = {42};
    second.pages[0].commands = {MakeEventCommand({0})};
    m.events.push_back(second);
    WriteData("m.mps", MakeMapFile(m));
    MapData loaded;
    ASSERT_TRUE(loaded.Load("m.mps"));
    const MapEvent& noPages = loaded.events[0];
    EXPECT_EQ(noPages.pageCount, 0);
    ASSERT_EQ(noPages.pages.size(), 1u);
    EXPECT_EQ(noPages.pages[0].direction, 2);
    EXPECT_EQ(noPages.pages[0].commands.size(), 1u);
    const EventPage& page = loaded.events[1].pages[0];
    EXPECT_EQ(page.extraBytes, (std::vector<uint8_t>{42, 0, 0}));
    ASSERT_EQ(page.commands.size(), 1u);
    EXPECT_EQ(page.commands[0].ints[0], -1);
}

// A fresh MapData already has 3 layers of 20 by 15 empty tiles. A fresh MapEvent has id -1 and one
// default page.
TEST_F(MapDataTest, DefaultRecords) {
    MapData m;
    EXPECT_EQ(m.header.name, "なし");
    EXPECT_EQ(m.header.width, 20);
    EXPECT_EQ(m.header.height, 15);
    ASSERT_EQ(m.layers.size(), 3u);
    EXPECT_EQ(m.layers[1].size(), 20u);
    EXPECT_EQ(m.layers[1][19], std::vector<int32_t>(15, kEmptyTile));
    MapEvent e;
    EXPECT_EQ(e.id, -1);
    EXPECT_EQ(e.pages.size(), 1u);
    const EventPage& p = e.pages[0];
    EXPECT_EQ(p.graphicTile, -1);
    EXPECT_EQ(p.opacity, 255);
    EXPECT_EQ(p.conditionFlags[3], 0x20);
    const uint8_t route[6] = {0, 3, 3, 3, 3, 2};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(p.route.bytes[k], route[k]);
    EXPECT_EQ(p.extraBytes, std::vector<uint8_t>(3, 0));
}

// Each missing name shows one "読み込みエラー" box whose text begins with the case's text, and the record
// keeps its earlier width of 33. Passing false as the second argument loads without showing a box.
TEST_F(MapDataTest, MissingFilesShowTheirMessages) {
    struct Case {
        std::string name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"", "マップファイル名が設定されていないマップに移動しようとしました。"},
        {"<<ERROR>>", "マップファイル名が設定されていないマップに移動しようとしました。\r\n* TIPS:"},
        {"MapData/none.mps", "マップファイル " + DataPath + "MapData/none.mps がありません"},
    };
    for (const Case& c : cases) {
        platform::Headless_ClearMessageBoxes();
        MapData m;
        m.header.width = 33;
        EXPECT_FALSE(m.Load(c.name));
        ASSERT_EQ(Boxes().size(), 1u) << c.name;
        EXPECT_EQ(Boxes()[0].caption, "読み込みエラー");
        EXPECT_EQ(Boxes()[0].text.rfind(c.text, 0), 0u) << Boxes()[0].text;
        EXPECT_EQ(m.header.width, 33) << "the record is untouched";
    }
    platform::Headless_ClearMessageBoxes();
    MapData m;
    EXPECT_FALSE(m.Load("none.mps", false));
    EXPECT_TRUE(Boxes().empty());
}

// A version of 0x68, a file cut 30 bytes short, a broken LZ4 size and a page with no commands each
// fail with one "マップ移動エラー" box. Each leaves the record with no events, no layers and the default
// name; unlike a fresh record, it has no layers at all.
TEST_F(MapDataTest, AnotherVersionOrDamageEmptiesTheRecord) {
    MapFileOptions o;
    o.version = 0x68;
    WriteData("v.mps", MakeMapFile(sampleMap(), o));
    std::vector<uint8_t> truncated = MakeMapFile(sampleMap());
    truncated.resize(truncated.size() - 30);
    WriteData("t.mps", truncated);
    MapFileOptions packed;
    packed.lz4 = true;
    std::vector<uint8_t> badLz4 = MakeMapFile(sampleMap(), packed);
    // Per the comment on this line, bytes 25 and 26 hold the raw size of the LZ4 block.
    badLz4[25] = 10;  // a raw size too small for the block: the decompression fails
    badLz4[26] = 0;
    WriteData("z.mps", badLz4);
    MapData noCommands = sampleMap();
    noCommands.events[1].pages[0].commands.clear();
    WriteData("p.mps", MakeMapFile(noCommands));
    for (const char* name : {"v.mps", "t.mps", "z.mps", "p.mps"}) {
        platform::Headless_ClearMessageBoxes();
        MapData m = sampleMap();
        EXPECT_FALSE(m.Load(name)) << name;
        ASSERT_EQ(Boxes().size(), 1u) << name;
        EXPECT_EQ(Boxes()[0].caption, "マップ移動エラー");
        EXPECT_NE(Boxes()[0].text.find(std::string("マップデータ ") + name + " が読み込めませんでした"),
                  std::string::npos);
        EXPECT_TRUE(m.events.empty());
        EXPECT_TRUE(m.layers.empty());
        EXPECT_EQ(m.header.name, "なし");
    }
}

// A negative width, a 60000-by-60000 empty map and 1000-by-1000 stored layers in a small file must
// each be refused by Load.
TEST_F(MapDataTest, SizesThatNoFileCanHoldAreDamage) {
    struct Case {
        const char* what;
        int32_t width, height;
        bool emptyLayers;
    };
    const Case cases[] = {
        {"negative width", -1, 3, true},
        {"huge empty map", 60000, 60000, true},
        {"stored layers larger than the file", 1000, 1000, false},
    };
    for (const Case& c : cases) {
        MapData m = sampleMap();
        m.header.width = c.width;
        m.header.height = c.height;
        m.layers.clear();
        MapFileOptions o;
        o.emptyLayers = true;  // the writer stores -1; a stored-layer case then lacks its cells
        WriteData("s.mps", MakeMapFile(m, o));
        if (!c.emptyLayers) {
            std::vector<uint8_t> file = MakeMapFile(m, o);
            // Replace the -1 with a tile value, so layers are expected.
            size_t at = 25 + 4 + m.header.name.size() + 1 + 16;
            file[at] = 0;
            WriteData("s.mps", file);
        }
        MapData loaded;
        EXPECT_FALSE(loaded.Load("s.mps")) << c.what;
    }
}

// Changing a copy's command text or tile must leave the original as it was, and Assign copies
// every page.
TEST_F(MapDataTest, CopiesAreDeep) {
    MapData a = sampleMap();
    MapData b = a;
    b.events[0].pages[0].commands[0].texts[0] = "changed";
    b.layers[0][0][0] = -5;
    EXPECT_EQ(a.events[0].pages[0].commands[0].texts[0], "はい");
    EXPECT_EQ(a.layers[0][0][0], 0);
    MapEvent e;
    e.Assign(a.events[0]);
    EXPECT_EQ(e.pages.size(), 2u);
}

using MapDataDeathTest = MapDataTest;

// A wrong checksum in a scrambled LZ4 map makes Load exit with code 1 after renaming the file with
// a ".broken" suffix. EXPECT_EXIT runs the load in a child process, so the rename is checked on
// disk from this process afterwards.
TEST_F(MapDataDeathTest, AWrongSumRenamesTheMapAndExits) {
    MapFileOptions o;
    o.lz4 = true;
    o.file.keys[0] = 9;
    o.file.scramble = true;
    o.file.wrongCheck = true;
    WriteData("bad.mps", MakeMapFile(sampleMap(), o));
    EXPECT_EXIT(
        {
            MapData m;
            m.Load("bad.mps");
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_FALSE(folder_.Exists("Data/bad.mps"));
    EXPECT_TRUE(folder_.Exists("Data/bad.mps.broken"));
}

}  // namespace
