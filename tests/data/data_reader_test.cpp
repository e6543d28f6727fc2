/*
 * Checks the byte reader that parses data files, the guard that scrambles, sums and checks their
 * bodies, and the header check that picks the encoding and keys. DataReader is used as shared
 * static state: each test loads bytes with SetBuffer, sets the utf8 flag and then reads, so
 * position and flags carry over between calls and each test sets them again. A failed read throws
 * an int, which the tests catch with EXPECT_THROW. DataFileGuard is called twice in a row to show
 * that each scramble undoes itself, and once more in check mode to test the stored sum.
 */
#include "data/data_reader.h"

#include <gtest/gtest.h>

#include <array>

#include "base/paths.h"
#include "base/text_encoding.h"
#include "data/data_file_guard.h"
#include "data/key_material.h"
#include "data/msvc_rand.h"
#include "support/byte_writer.h"
#include "support/headless_platform.h"
#include "support/report_catcher.h"
#include "support/temp_folder.h"

#include <random>

namespace {

// The generator must give the first three values of the C runtime rand sequence for seed 1,
// because the generator-pass test below builds its expected bytes from it.
TEST(MsvcRand, StandardSequence) {
    MsvcRand rand(1);
    EXPECT_EQ(rand.Next(), 41);
    EXPECT_EQ(rand.Next(), 18467);
    EXPECT_EQ(rand.Next(), 6334);
}

// The C++ standard fixes the ten-thousandth output of a default-seeded mt19937 at this value:
// discarding 9999 outputs makes the next call return the ten-thousandth.
TEST(Mt19937, StandardValue) {
    std::mt19937 twister;  // default seed 5489
    twister.discard(9999);
    EXPECT_EQ(twister(), 4123659995u);
}

TEST(DataReader, ReadsNumbersAndTexts) {
    ByteWriter w;
    // The negative numbers check that signs survive the reads, and the empty text at the end
    // checks how little room a text can take.
    w.Byte(0xFE).Int16(-2).Int32(-5).Text("日本").Text("");
    DataReader::SetBuffer(w.Data());
    DataReader::utf8 = 1;
    EXPECT_EQ(DataReader::ReadByte(), 0xFE);
    EXPECT_EQ(DataReader::ReadInt16(), -2);
    EXPECT_EQ(DataReader::ReadInt32(), -5);
    EXPECT_EQ(DataReader::ReadText(), "日本");
    // An empty text still takes five bytes, a four-byte count and one zero byte, so position moves
    // by 5 and nothing is left.
    int32_t before = DataReader::position;
    EXPECT_EQ(DataReader::ReadText(), "");
    EXPECT_EQ(DataReader::position - before, 5);
    EXPECT_EQ(DataReader::Remaining(), 0);
}

TEST(DataReader, CodePageTextsFollowTheGameCodePage) {
    // The writer encodes the text in the named code page; with utf8 cleared and CodePageIndex 1,
    // the reader turns it back into UTF-8.
    ByteWriter w("jpn_jpn.932");
    w.Text("あい");
    DataReader::SetBuffer(w.Data());
    DataReader::utf8 = 0;
    CodePageIndex = 1;
    EXPECT_EQ(DataReader::ReadText(), "あい");
    // Rewinding position reuses the same bytes; with utf8 set, ReadText does no conversion and
    // returns the stored code-page bytes as they are.
    DataReader::position = 0;
    DataReader::utf8 = 1;  // the same bytes in a UTF-8 file are taken as they are
    EXPECT_EQ(DataReader::ReadText(), "\x82\xA0\x82\xA2");
}

TEST(DataReader, ReadsPastTheEndThrowTheDamageException) {
    // Each case must throw: the empty and three-byte buffers are read as 32-bit numbers, the
    // others as texts whose count is too large or negative.
    std::vector<std::vector<uint8_t>> cases = {
        {},                        // nothing to read
        {1, 2, 3},                 // a 32-bit read with three bytes left
        {10, 0, 0, 0, 'a'},        // a text count beyond the end
        {0xFF, 0xFF, 0xFF, 0xFF},  // a negative text count
    };
    for (const auto& bytes : cases) {
        DataReader::SetBuffer(bytes);
        DataReader::utf8 = 1;
        EXPECT_THROW(
            {
                if (bytes.size() == 3 || bytes.empty())
                    DataReader::ReadInt32();
                else
                    DataReader::ReadText();
            },
            int);
    }
    // RequireCount checks that a count of elements of the given size fits in the bytes left: with
    // two bytes left, 2 passes while 3 or a negative count throw, and Skip(3) throws the same way.
    DataReader::SetBuffer({1, 2});
    EXPECT_THROW(DataReader::RequireCount(3, 1), int);
    EXPECT_THROW(DataReader::RequireCount(-1, 1), int);
    EXPECT_NO_THROW(DataReader::RequireCount(2, 1));
    EXPECT_THROW(DataReader::Skip(3), int);
}

TEST(DataReader, ShortTextsStayInTheirWorkArea) {
    ByteWriter w;
    w.Text(std::string(600, 'a')).Text("ああああ");
    DataReader::SetBuffer(w.Data());
    DataReader::utf8 = 1;
    // A limit of 512 keeps 511 characters, one less than the limit, yet the reader still moves
    // past the whole stored text, since the next read finds the second text.
    EXPECT_EQ(DataReader::ReadShortText(512).size(), 511u);
    // Each character here takes three UTF-8 bytes; of the 7 bytes a limit of 8 leaves, two
    // characters use 6 and a third would end at 9, so it is dropped whole.
    EXPECT_EQ(DataReader::ReadShortText(8), "ああ");  // never cut inside a character
}

TEST(DataFileGuard, BothScramblesAreTheirOwnInverse) {
    // Body bytes of i * 13 vary, so a scramble that changed nothing would be seen.
    std::vector<uint8_t> original(300);
    for (size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<uint8_t>(i * 13);
    const uint8_t keys[3] = {5, 0, 0};
    for (int mode : {1, 2}) {
        std::vector<uint8_t> data = original;
        // Bytes before offset 10 stay as they are, while the body up to 300 is scrambled with the
        // three keys by the given mode.
        DataFileGuard(data.data(), 10, 300, 3, keys, 0, nullptr, mode, "");
        EXPECT_NE(data, original) << mode;
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + 10, original.begin())) << "header untouched";
        // An identical second call must restore the original, so each mode is its own inverse.
        DataFileGuard(data.data(), 10, 300, 3, keys, 0, nullptr, mode, "");
        EXPECT_EQ(data, original) << mode;
    }
    const uint8_t zeros[3] = {0, 0, 0};
    std::vector<uint8_t> data = original;
    uint8_t sum = 77;
    DataFileGuard(data.data(), 10, 300, 3, zeros, -3, &sum, 1, "");
    EXPECT_EQ(data, original);
    EXPECT_EQ(sum, 77);  // all-zero keys: nothing stored either
}

TEST(DataFileGuard, GeneratorPassesRunForEveryKeyEvenZero) {
    // Keys (5, 0, 0): pass 1 seeded with 5 over every byte, passes 2 and 3
    // seeded with 0 over every second and every fifth byte.
    const int shift = static_cast<int>(KeyMaterial_GetInt("guard.generator_shift", -1));
    // The shift comes from the key material; without it the expected bytes can't be built, so the
    // test stops instead of comparing.
    ASSERT_GE(shift, 0) << "the key material is in place";
    std::vector<uint8_t> expected(40, 0);
    const int strides[3] = {1, 2, 5};
    const uint32_t seeds[3] = {5, 0, 0};
    // Builds the expected result on its own: for each key, a generator seeded with it XORs its
    // shifted outputs into every first, second or fifth byte from offset 4.
    for (int pass = 0; pass < 3; ++pass) {
        MsvcRand rand(seeds[pass]);
        for (size_t p = 4; p < expected.size(); p += static_cast<size_t>(strides[pass]))
            expected[p] ^= static_cast<uint8_t>(rand.Next() >> shift);
    }
    std::vector<uint8_t> data(40, 0);
    const uint8_t keys[3] = {5, 0, 0};
    // The data starts as zeros, so after the call it holds exactly the XOR stream.
    DataFileGuard(data.data(), 4, 40, 3, keys, 0, nullptr, 1, "");
    EXPECT_EQ(data, expected);
}

TEST(DataFileGuard, StoresTheSumBeforeScrambling) {
    std::vector<uint8_t> data = {9, 9, 1, 2, 3};
    const uint8_t keys[3] = {1, 2, 3};
    uint8_t sum = 0;
    // A count of -3 with a sum pointer makes the call store the body's sum, here 1 + 2 + 3 = 6
    // over offsets 2 to 5, before mode 2 scrambles the body.
    DataFileGuard(data.data(), 2, 5, 3, keys, -3, &sum, 2, "");
    EXPECT_EQ(sum, 6);
    // A range whose start equals its end has no bytes, so its sum is 0.
    EXPECT_EQ(DataFileSum(data.data(), 2, 2), 0);  // an empty body sums to 0
}

TEST(DataFileGuard, SaveCallFormsRoundTrip) {
    // Writing: store the sum, then stream-scramble; reading: unscramble, then test.
    std::vector<uint8_t> original(200);
    for (size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<uint8_t>(i * 31 + 7);
    std::vector<uint8_t> data = original;
    const uint8_t keys[3] = {0x12, 0x34, 0x56};
    uint8_t sum = 0;
    DataFileGuard(data.data(), 20, 200, 3, keys, -3, &sum, 2, "");
    // The stored sum matches the plain body, which shows it is taken before scrambling.
    EXPECT_EQ(sum, DataFileSum(original.data(), 20, 200));
    EXPECT_NE(data, original);
    // A count of 0 and no pointer make this call a plain unscramble.
    DataFileGuard(data.data(), 20, 200, 3, keys, 0, nullptr, 2, "");
    EXPECT_EQ(data, original);
    // Mode 3 with no keys only checks; a matching sum lets it return without touching the data.
    DataFileGuard(data.data(), 20, 200, 0, nullptr, 3, &sum, 1, "");  // returns: the sum matches
    EXPECT_EQ(data, original);
}

TEST(DataFileGuardDeathTest, AWrongSumRenamesTheFileAndExits) {
    TempFolder folder;
    std::string path = folder.Write("Data/BasicData/x.dat", "body");
    folder.Write("Data/BasicData/x.dat.broken", "an earlier broken copy");
    // These bytes sum to 6, so the expected 99 can't match and the check must fail.
    std::vector<uint8_t> data = {1, 2, 3};
    // The game folder points at the temp folder, where the error log checked below is written.
    GameFolder = folder.Path();
    EXPECT_EXIT(
        {
            HeadlessPlatform platform;
            uint8_t expected = 99;
            DataFileGuard(data.data(), 0, 3, 0, nullptr, 3, &expected, 1, path);
        },
        ::testing::ExitedWithCode(1), "x.dat");
    // The damaged file is moved aside; as x.dat.broken is already taken, its new name gets one
    // more x.
    EXPECT_FALSE(folder.Exists("Data/BasicData/x.dat"));
    EXPECT_TRUE(folder.Exists("Data/BasicData/x.dat.brokenx"));
    // Before any scene runs the report still says why, on screen and in the error log.
    EXPECT_NE(folder.Read("Game_ErrorLog.txt").find("x.dat"), std::string::npos);
}

TEST(DataFileHeader, PlainScrambledAndKindMismatch) {
    ByteWriter body;
    body.Byte(7).Text("テキスト");
    // A plain UTF-8 file with no keys.
    DataReader::SetBuffer(MakeDataFile(DataFileKind::TileSets, body.Data()));
    // With no keys the check reports the file as plain, sets the reader to UTF-8 and leaves
    // position at the first body byte.
    DataFileHeaderInfo h = CheckDataFileHeader(DataFileKind::TileSets, "");
    EXPECT_FALSE(h.scrambled);
    EXPECT_EQ(DataReader::utf8, 1);
    EXPECT_EQ(DataReader::ReadByte(), 7);
    EXPECT_EQ(DataReader::ReadText(), "テキスト");

    // A scrambled file reads the same after its header is checked.
    DataFileOptions scrambled;
    scrambled.scramble = true;
    scrambled.keys[0] = 3;
    scrambled.keys[1] = 200;
    scrambled.keys[2] = 17;
    // MakeDataFile scrambles the body with the three keys; after the header check the same byte
    // and text read back.
    DataReader::SetBuffer(MakeDataFile(DataFileKind::Database, body.Data(), scrambled));
    h = CheckDataFileHeader(DataFileKind::Database, "");
    EXPECT_TRUE(h.scrambled);
    EXPECT_EQ(DataReader::ReadByte(), 7);
    EXPECT_EQ(DataReader::ReadText(), "テキスト");
    // The body is intact, so finishing the check must not fail.
    EXPECT_NO_FATAL_FAILURE(FinishDataFileCheck(h, ""));

    // The right letters with the wrong kind letter count as scrambled.
    std::vector<uint8_t> file = MakeDataFile(DataFileKind::TileSets, body.Data());
    DataReader::SetBuffer(file);
    // A TileSets file checked as CommonEvents differs only in the kind letter, and the check takes
    // it as scrambled rather than failing.
    EXPECT_TRUE(CheckDataFileHeader(DataFileKind::CommonEvents, "").scrambled);

    // Map headers are 20 bytes with the letters at 10 to 13.
    DataReader::SetBuffer(MakeDataFile(DataFileKind::Map, body.Data()));
    h = CheckDataFileHeader(DataFileKind::Map, "");
    EXPECT_FALSE(h.scrambled);
    EXPECT_EQ(DataReader::position, 20);

    DataReader::SetBuffer({'x', 'Z'});
    // Two bytes are too short for a header, so the check throws.
    EXPECT_THROW(CheckDataFileHeader(DataFileKind::TileSets, ""), int);
}

// The plain header of each kind, byte for byte: key bytes 11 22 33, UTF-8
// texts and a body of 01 02 03, whose sum is 06. The writer must build these
// bytes, and the reader must find its letters, keys, sum and flag in them.
TEST(DataFileHeader, EveryKindHasItsLiteralHeaderBytes) {
    // Each case pairs a kind with its exact header bytes and what the reader must take from them.
    struct Case {
        DataFileKind kind;
        std::vector<uint8_t> header;
        std::array<uint8_t, 3> keys;  // as the reader takes them
        // Whether the header carries the body's sum.
        bool hasCheck;
    };
    const Case cases[] = {
        {DataFileKind::CommonEvents,
         {0x11, 'Z', 0x06, 0x22, 'E', 'R', 'U', 'K', 'C', 0x33},
         {0x11, 0x22, 0x33},
         true},
        {DataFileKind::TileSets,
         {0x11, 'Z', 0x06, 0x22, 'E', 'R', 'U', 'K', 'M', 0x33},
         {0x11, 0x22, 0x33},
         true},
        {DataFileKind::Database,
         {0x11, 'Z', 0x06, 0x22, 'E', 'R', 'U', 'K', 'M', 0x33},
         {0x11, 0x22, 0x33},
         true},
        // Game.dat has no sum; its second key byte is the kind letter.
        {DataFileKind::GameData, {0x11, 'Z', 0, 0, 'E', 'R', 0x33, 'K', 'M', 'U'}, {0x11, 'M', 0x33}, false},
        {DataFileKind::Map,
         {0x11, 0, 0x06, 0x22, 0, 0, 0, 0, 0, 0x33, 'Z', 'E', 'R', 'K', 'M', 0, 'U', 0, 0, 0},
         {0x11, 0x22, 0x33},
         true},
    };
    const std::vector<uint8_t> body = {1, 2, 3};
    DataFileOptions options;
    options.keys[0] = 0x11;
    options.keys[1] = 0x22;
    options.keys[2] = 0x33;
    for (const Case& c : cases) {
        const int kind = static_cast<int>(c.kind);
        std::vector<uint8_t> expected = c.header;
        expected.insert(expected.end(), body.begin(), body.end());
        // The writer's output must be the literal header followed by the body.
        EXPECT_EQ(MakeDataFile(c.kind, body, options), expected) << kind;

        DataReader::SetBuffer(expected);
        const DataFileHeaderInfo h = CheckDataFileHeader(c.kind, "");
        EXPECT_FALSE(h.scrambled) << kind;
        // The reported length is the header's size, 10 bytes for most kinds and 20 for maps, and
        // the reader stops just past it.
        EXPECT_EQ(h.length, static_cast<int32_t>(c.header.size())) << kind;
        EXPECT_EQ(DataReader::position, h.length) << kind;
        EXPECT_EQ(DataReader::utf8, 1) << kind;
        // For Game.dat the middle key is the kind letter rather than 0x22.
        EXPECT_EQ((std::array<uint8_t, 3>{h.keys[0], h.keys[1], h.keys[2]}), c.keys) << kind;
        EXPECT_EQ(h.hasCheck, c.hasCheck) << kind;
        if (c.hasCheck) {
            // 0x06 is the body's sum, 1 + 2 + 3.
            EXPECT_EQ(h.checkByte, 0x06) << kind;
        }
    }
}

TEST(DataFileHeader, LoadFileReadsThroughThePlatform) {
    TempFolder folder;
    HeadlessPlatform platform;
    folder.Write("Data/a.dat", std::string("\x01\x02\x03", 3));
    // The path differs from the written one only in case and must still open, so lookup through
    // the headless platform ignores case.
    EXPECT_TRUE(DataReader::LoadFile(folder / "DATA/A.DAT"));
    EXPECT_EQ(DataReader::buffer, (std::vector<uint8_t>{1, 2, 3}));
    // A missing file makes LoadFile return false.
    EXPECT_FALSE(DataReader::LoadFile(folder / "Data/none.dat"));
}

TEST(DataFileHeader, LongPathsAreReportedAndStillOpened) {
    TempFolder folder;
    HeadlessPlatform platform;
    // 254 characters is the longest path read without a report, 255 the first that is reported.
    for (size_t length : {254u, 255u}) {
        // Folders of at most 100 characters lead to a file whose full path has the length wanted.
        std::string relative;
        // Each loop adds a 99-character folder and a slash, 100 characters, until at most 100 are
        // left for the file name; 230 left gives two folders and 30 characters of name.
        size_t left = length - folder.Path().size();
        while (left > 100) {
            relative += std::string(99, 'd') + "/";
            left -= 100;
        }
        relative += std::string(left, 'f');
        std::string path = folder.Write(relative, "x");
        ASSERT_EQ(path.size(), length);
        // The catcher collects what the reader reports during the load.
        ReportCatcher reports;
        EXPECT_TRUE(DataReader::LoadFile(path));
        std::string report = reports.Text();
        size_t first = report.find("【エラー】ファイルのパスが長すぎます！");
        if (length == 254) {
            EXPECT_EQ(first, std::string::npos);
        } else {
            ASSERT_NE(first, std::string::npos);
            // A second search past the first hit must find no error mark, so the report comes
            // once.
            EXPECT_EQ(report.find("【エラー】", first + 1), std::string::npos) << "reported once";
            EXPECT_NE(report.find(path), std::string::npos);
        }
        // The file is read whether or not its path was reported.
        EXPECT_EQ(DataReader::buffer, std::vector<uint8_t>{'x'});
    }
}

}  // namespace
