#include "data/tile_set.h"

#include <gtest/gtest.h>

#include "data_test_fixture.h"
#include "support/report_catcher.h"
#include "support/tile_set_writer.h"

namespace {

TileSet storedSet(const std::string& name, int tags, int flags) {
    TileSet s;
    s.name = name;
    for (int i = 0; i < 32; ++i)
        s.imageNames[static_cast<size_t>(i)] = "画像" + std::to_string(i);
    s.tileTags.resize(static_cast<size_t>(tags));
    for (int i = 0; i < tags; ++i)
        s.tileTags[static_cast<size_t>(i)] = static_cast<uint8_t>(100 + i);
    s.tileFlags.resize(static_cast<size_t>(flags));
    for (int i = 0; i < flags; ++i)
        s.tileFlags[static_cast<size_t>(i)] = i % 3 == 0 ? 0x10 : i % 3 == 1 ? 0x101 : 0x0F;
    return s;
}

class TileSetTest : public DataFileTest {
  protected:
    int32_t Load(const std::vector<uint8_t>& file, TileSetList& list) {
        WriteData("BasicData/TileSetData.dat", file);
        return LoadTileSets(list, "BasicData/TileSetData.dat");
    }
};

TEST_F(TileSetTest, Defaults) {
    TileSet s;
    ASSERT_EQ(s.tileTags.size(), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(s.tileTags[static_cast<size_t>(i)], i);
    EXPECT_EQ(s.tileFlags, std::vector<int32_t>(32, 0));
    EXPECT_EQ(LoadedTileSets.size(), 1u);
}

TEST_F(TileSetTest, LevelFourRoundTripsInEveryForm) {
    TileSetList sets = {storedSet("基本", 40, 40), storedSet("", 0, 0)};
    sets[0].tileFlags[5] = -123456;
    for (uint8_t version : {0xD2, 0xD3}) {
        for (int protection = 0; protection < 3; ++protection) {
            for (bool utf8 : {true, false}) {
                TileSetFileOptions o;
                o.version = version;
                o.file.utf8 = utf8;
                if (protection > 0) o.file.keys[1] = 0xFE;
                o.file.scramble = protection == 2;
                SCOPED_TRACE(testing::Message() << "version " << int(version) << " protection " << protection
                                                << " utf8 " << utf8);
                TileSetList list;
                ASSERT_EQ(Load(MakeTileSetFile(sets, o), list), 1);
                EXPECT_EQ(TileSetFormat, 4);
                ASSERT_EQ(list.size(), 2u);
                for (size_t i = 0; i < 2; ++i) {
                    EXPECT_EQ(list[i].name, sets[i].name);
                    EXPECT_EQ(list[i].imageNames, sets[i].imageNames);
                    EXPECT_EQ(list[i].tileTags, sets[i].tileTags);
                    EXPECT_EQ(list[i].tileFlags, sets[i].tileFlags);
                }
            }
        }
    }
}

TEST_F(TileSetTest, OlderLevelsAreWidenedToThirtyTwoSlots) {
    struct Case {
        uint8_t version;
        int level;
        int storedSlots;
    };
    for (Case c : {Case{0xCF, 1, 8}, Case{0xD0, 2, 8}, Case{0xD1, 3, 16}}) {
        SCOPED_TRACE(c.level);
        TileSet stored = storedSet("s", c.storedSlots + 8, c.storedSlots + 32);
        TileSetFileOptions o;
        o.version = c.version;
        TileSetList list;
        ASSERT_EQ(Load(MakeTileSetFile({stored}, o), list), 1);
        EXPECT_EQ(TileSetFormat, c.level);
        const TileSet& s = list[0];
        for (int i = 0; i < 32; ++i) {
            bool stored8 = i < 8 || (c.level == 3 && i < 16);
            EXPECT_EQ(s.imageNames[static_cast<size_t>(i)],
                      stored8 ? stored.imageNames[static_cast<size_t>(i)] : "")
                << i;
        }
        ASSERT_EQ(s.tileFlags.size(), static_cast<size_t>(c.storedSlots + 32 + (32 - c.storedSlots)));
        ASSERT_EQ(s.tileTags.size(), 40u);
        for (int i = 0; i < static_cast<int>(s.tileFlags.size()); ++i) {
            int storedIndex = i < c.storedSlots ? i : i >= 32 ? i - 32 + c.storedSlots : -1;
            int32_t expected = 0;
            if (storedIndex >= 0) {
                expected = stored.tileFlags[static_cast<size_t>(storedIndex)];
                if (c.level == 1) expected &= 0xFF;  // level 1 stores bytes
                if (c.level <= 2 && (expected & 0x110)) expected |= 0x200;
            }
            EXPECT_EQ(s.tileFlags[static_cast<size_t>(i)], expected) << i;
        }
        for (int i = 0; i < 40; ++i) {
            int storedIndex = i < c.storedSlots ? i : i >= 32 ? i - 32 + c.storedSlots : -1;
            EXPECT_EQ(s.tileTags[static_cast<size_t>(i)],
                      storedIndex >= 0 ? stored.tileTags[static_cast<size_t>(storedIndex)] : 0)
                << i;
        }
    }
}

TEST_F(TileSetTest, LevelOneFlagBytes) {
    // 8 tags and 40 flag bytes end as 64 flag words.
    TileSet stored = storedSet("s", 8, 40);
    stored.tileFlags[9] = 0x10;
    stored.tileFlags[10] = 0x80;
    TileSetFileOptions o;
    o.version = 0xCF;
    TileSetList list;
    ASSERT_EQ(Load(MakeTileSetFile({stored}, o), list), 1);
    const TileSet& s = list[0];
    ASSERT_EQ(s.tileFlags.size(), 64u);
    for (int i = 8; i < 32; ++i)
        EXPECT_EQ(s.tileFlags[static_cast<size_t>(i)], 0);
    EXPECT_EQ(s.tileFlags[33], 0x210);
    EXPECT_EQ(s.tileFlags[34], 0x80);
}

TEST_F(TileSetTest, ListsShorterThanTheSlotsAreFilledFirst) {
    TileSet stored = storedSet("s", 3, 2);
    TileSetFileOptions o;
    o.version = 0xD0;
    TileSetList list;
    ASSERT_EQ(Load(MakeTileSetFile({stored}, o), list), 1);
    EXPECT_EQ(list[0].tileTags.size(), 32u);
    EXPECT_EQ(list[0].tileFlags.size(), 32u);
    EXPECT_EQ(list[0].tileTags[2], 102);
    EXPECT_EQ(list[0].tileTags[3], 0);
}

TEST_F(TileSetTest, FailuresAndTheirMessages) {
    TileSetList list = {storedSet("before", 32, 32)};
    EXPECT_EQ(LoadTileSets(list, "BasicData/none.dat"), 0);
    TileSetFileOptions o;
    o.version = 0xD4;
    EXPECT_EQ(Load(MakeTileSetFile({storedSet("a", 32, 32)}, o), list), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(list[0].name, "before") << "the list keeps its contents";

    o.version = 0xD3;
    o.endByte = 0xD3;
    EXPECT_EQ(Load(MakeTileSetFile({storedSet("a", 32, 32), storedSet("b", 32, 32)}, o), list), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "ファイル読み込みエラー");
    EXPECT_EQ(Boxes()[0].text, "タイルセットデータの読み込みに失敗しました");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "b") << "the records read stay";

    ForgetBoxes();
    std::vector<uint8_t> truncated = MakeTileSetFile({storedSet("a", 32, 32)});
    truncated.resize(truncated.size() - 10);
    EXPECT_EQ(Load(truncated, list), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "タイルセットデータの読み込みに失敗しました");

    ForgetBoxes();
    o.endByte = 0xCF;
    o.separator = 0x00;
    EXPECT_EQ(Load(MakeTileSetFile({storedSet("a", 32, 32), storedSet("b", 32, 32)}, o), list), 1);
    ASSERT_EQ(Boxes().size(), 1u) << "one message for the damage of both records; the load goes on";
    EXPECT_EQ(Boxes()[0].caption, "");
    EXPECT_EQ(Boxes()[0].text, "タイルセットのロードに失敗しました、ファイル破損の可能性があります");
}

TEST_F(TileSetTest, KeyBytesZeroMeanNoCheck) {
    TileSetFileOptions o;
    o.file.wrongCheck = true;
    TileSetList list;
    EXPECT_EQ(Load(MakeTileSetFile({storedSet("a", 32, 32)}, o), list), 1);
    // A header without the letters but with zero keys is read as it stands.
    o.file.scramble = true;
    EXPECT_EQ(Load(MakeTileSetFile({storedSet("a", 32, 32)}, o), list), 1);
    EXPECT_EQ(list[0].name, "a");
}

using TileSetDeathTest = TileSetTest;

TEST_F(TileSetDeathTest, APlainFileWithAKeyByteIsChecked) {
    TileSetFileOptions o;
    o.file.keys[0] = 1;
    o.file.wrongCheck = true;
    WriteData("BasicData/TileSetData.dat", MakeTileSetFile({storedSet("a", 32, 32)}, o));
    EXPECT_EXIT(
        {
            TileSetList list;
            LoadTileSets(list, "BasicData/TileSetData.dat");
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_TRUE(folder_.Exists("Data/BasicData/TileSetData.dat.broken"));
}

TEST(ConvertChipNumber, MapsEveryRange) {
    const std::pair<int32_t, int32_t> cases[] = {{7, 7},   {8, 32},   {0, 0},   {100, 124},
                                                 {-11, 8}, {-34, 31}, {-20, 17}};
    for (auto [chip, index] : cases)
        EXPECT_EQ(ConvertChipNumber(chip), index) << chip;
    for (int32_t bad : {-5, -1, -10, -35, INT32_MIN, INT32_MAX}) {
        ReportCatcher reports;
        EXPECT_EQ(ConvertChipNumber(bad), -1) << bad;
        std::string report = reports.Text();
        EXPECT_NE(report.find("チップ番号変換に失敗しました、開発者に連絡してください"), std::string::npos);
        EXPECT_NE(report.find("変換しようとしたチップ番号 [" + std::to_string(bad) + "]"), std::string::npos);
    }
}

}  // namespace
