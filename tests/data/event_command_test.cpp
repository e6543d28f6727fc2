/*
 * Checks how event commands and their move routes are read from data files through DataReader, and
 * how routes are saved and read back through SaveBuffer. EventCommand::Read parses the ints,
 * indent, texts and, when the route flag is set, one MoveRoute; as these tests call it,
 * MoveRoute::Read takes 0 for the file form and 1 for the save form. EventCommand::Read throws an
 * int on counts that don't fit, while MoveRoute::Read returns false, and in the save form also
 * sets SaveBuffer.OverRead when bytes run out. Saving writes the route bytes back in stored order,
 * and a null buffer only measures.
 */
#include "data/event_command.h"

#include <gtest/gtest.h>

#include "base/save_buffer.h"
#include "base/text_encoding.h"
#include "data/data_reader.h"
#include "data/move_route.h"
#include "support/event_command_writer.h"

namespace {

// Six distinct bytes show any reordering, and the last command sits at the edge of the save form:
// 255 args and a 254-character text, the most a count byte can hold with the text's zero.
MoveRoute sampleRoute() {
    MoveRoute r;
    r.bytes[0] = 13;
    r.bytes[1] = 10;
    r.bytes[2] = 11;
    r.bytes[3] = 12;
    r.bytes[4] = 14;
    r.bytes[5] = 15;
    r.commands = {MakeMoveCommand(1), MakeMoveCommand(45, {7, -1000000}, "\x82\xA0txt"),
                  MakeMoveCommand(58, std::vector<int32_t>(255, 3), std::string(254, 'x'))};
    return r;
}

// Compares a route field by field, as MoveRoute has no equality of its own here.
void expectSameRoute(const MoveRoute& a, const MoveRoute& b) {
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(a.bytes[k], b.bytes[k]) << k;
    ASSERT_EQ(a.commands.size(), b.commands.size());
    for (size_t i = 0; i < a.commands.size(); ++i) {
        EXPECT_EQ(a.commands[i].code, b.commands[i].code);
        EXPECT_EQ(a.commands[i].args, b.commands[i].args);
        EXPECT_EQ(a.commands[i].text, b.commands[i].text);
    }
}

TEST(EventCommand, RoundTripsThroughTheFileForm) {
    EventCommand withRoute = MakeEventCommand({201, 1, 2, 3}, {"名前", "", "third"}, 2);
    withRoute.routes = {sampleRoute()};
    std::vector<EventCommand> commands = {
        withRoute, MakeEventCommand({101}, {"こんにちは"}),
        MakeEventCommand(std::vector<int32_t>(127, 9), std::vector<std::string>(127, "t"))};
    // Each pass writes all three commands in one encoding and reads them back in order; nothing
    // left at the end shows that each Read took exactly its own bytes.
    for (bool utf8 : {true, false}) {
        ByteWriter w(utf8 ? "" : "jpn_jpn.932");
        for (const EventCommand& c : commands)
            WriteEventCommand(w, c);
        DataReader::SetBuffer(w.Data());
        DataReader::utf8 = utf8;
        CodePageIndex = 1;
        for (const EventCommand& expected : commands) {
            EventCommand c;
            EXPECT_TRUE(c.Read());
            EXPECT_EQ(c.ints, expected.ints);
            EXPECT_EQ(c.indent, expected.indent);
            EXPECT_EQ(c.texts, expected.texts);
            ASSERT_EQ(c.routes.size(), expected.routes.size());
            if (!c.routes.empty()) expectSameRoute(c.routes[0], expected.routes[0]);
            // A freshly read command has nothing in block or resolved.
            EXPECT_TRUE(c.block.empty());
            EXPECT_TRUE(c.resolved.empty());
        }
        EXPECT_EQ(DataReader::Remaining(), 0);
    }
}

TEST(EventCommand, RouteFlagAndStoredByteOrder) {
    ByteWriter w;
    w.Byte(1).Int32(0).Byte(0).Byte(0).Byte(2);  // route flag 2
    // Six route bytes, then a command count of 0.
    w.Bytes(std::vector<uint8_t>{10, 11, 12, 13, 14, 15}).Int32(0);
    w.Byte(1).Int32(0).Byte(0).Byte(0).Byte(0);  // route flag 0
    DataReader::SetBuffer(w.Data());
    EventCommand c;
    c.Read();
    ASSERT_EQ(c.routes.size(), 1u);
    // Read moves the fourth stored byte to the front: stored 10 11 12 13 14 15 becomes 13 10 11 12
    // 14 15.
    const uint8_t expected[6] = {13, 10, 11, 12, 14, 15};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(c.routes[0].bytes[k], expected[k]);
    EventCommand plain;
    plain.Read();
    EXPECT_TRUE(plain.routes.empty());

    // Saving writes the bytes back in their stored order.
    std::vector<uint8_t> saved(64);
    // Save undoes that reorder.
    SaveBuffer.BeginWrite(saved.data());
    c.routes[0].Save();
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + 6),
              (std::vector<uint8_t>{10, 11, 12, 13, 14, 15}));
}

TEST(EventCommand, MoveTextsStayUnconvertedInCodePageFiles) {
    ByteWriter w("jpn_jpn.932");
    EventCommand c = MakeEventCommand({201});
    MoveRoute r;
    r.commands = {MakeMoveCommand(3, {}, "\x82\xA0")};
    c.routes = {r};
    WriteEventCommand(w, c);
    DataReader::SetBuffer(w.Data());
    // Move-route texts are kept as stored even with utf8 off, unlike event texts, which the round
    // trip shows are converted.
    DataReader::utf8 = 0;
    EventCommand read;
    read.Read();
    EXPECT_EQ(read.routes[0].commands[0].text, "\x82\xA0");
}

TEST(EventCommand, OutOfFormatCounts) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"negative int count", {0xFF, 0, 0, 0}},
        {"negative text count", {0, 0, 0x80, 0}},
        {"int count past the end", {5, 1, 0, 0, 0}},
        {"route count past the end", {0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 100, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DataReader::SetBuffer(c.bytes);
        EventCommand command;
        EXPECT_THROW(command.Read(), int) << c.what;
    }
    // A command stored without ints reads as code 0.
    DataReader::SetBuffer({0, 0, 0, 0});
    EventCommand empty;
    empty.Read();
    EXPECT_EQ(empty.ints, std::vector<int32_t>{0});
}

TEST(MoveRoute, ACountAboveTheLimitFailsAndReadingGoesOn) {
    // A count of 65537 and a negative count are both rejected.
    for (int32_t count : {65537, -1}) {
        ByteWriter w;
        w.Bytes(std::vector<uint8_t>{1, 2, 3, 4, 5, 6}).Int32(count).Int32(77);
        DataReader::SetBuffer(w.Data());
        MoveRoute r;
        EXPECT_FALSE(r.Read(0));
        EXPECT_TRUE(r.commands.empty());
        // The count was consumed though no commands were read, so the field after it reads as 77.
        EXPECT_EQ(DataReader::ReadInt32(), 77) << "the next field follows the count";
    }
}

TEST(MoveRoute, SaveFormRoundTripAndMeasuringPass) {
    MoveRoute r = sampleRoute();
    // With a null buffer Save only advances Position, which gives the size to allocate.
    SaveBuffer.BeginWrite(nullptr);
    r.Save();
    int32_t size = SaveBuffer.Position;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    SaveBuffer.BeginWrite(data.data());
    r.Save();
    // The real write must take exactly the measured size.
    EXPECT_EQ(SaveBuffer.Position, size);

    SaveBuffer.BeginRead(data.data(), size, true);
    MoveRoute back;
    EXPECT_TRUE(back.Read(1));
    // OverRead stays 0 when the read keeps within the bytes.
    EXPECT_EQ(SaveBuffer.OverRead, 0);
    expectSameRoute(back, r);
}

TEST(MoveRoute, SaveFormTextsAndCounts) {
    MoveRoute r;
    r.commands = {MakeMoveCommand(5), MakeMoveCommand(6, {}, std::string(300, 'y'))};
    std::vector<uint8_t> data(1000);
    SaveBuffer.BeginWrite(data.data());
    r.Save();
    // An empty text is the count byte 1 and one zero.
    EXPECT_EQ(data[10], 5);
    EXPECT_EQ(data[11], 0);
    EXPECT_EQ(data[12], 1);
    EXPECT_EQ(data[13], 0);
    // A text too long for the count byte is cut to what it can tell.
    EXPECT_EQ(data[16], 255);
    SaveBuffer.BeginRead(data.data(), SaveBuffer.Position, true);
    MoveRoute back;
    EXPECT_TRUE(back.Read(1));
    EXPECT_EQ(back.commands[1].text, std::string(254, 'y'));
}

TEST(MoveRoute, ASaveCutShortKeepsTheCommandsReadSoFar) {
    MoveRoute r = sampleRoute();
    std::vector<uint8_t> data(4096);
    SaveBuffer.BeginWrite(data.data());
    r.Save();
    int32_t full = SaveBuffer.Position;
    // Cut inside the third command.
    SaveBuffer.BeginRead(data.data(), full - 100, true);
    MoveRoute back;
    EXPECT_FALSE(back.Read(1));
    EXPECT_EQ(SaveBuffer.OverRead, 1);
    // The commands read before the cut survive the failed read.
    ASSERT_GE(back.commands.size(), 2u);
    EXPECT_EQ(back.commands[1].args, r.commands[1].args);

    // A count far beyond the bytes left allocates nothing of its size.
    std::vector<uint8_t> huge = {1, 2, 3, 4, 5, 6, 0, 0, 1, 0};
    SaveBuffer.BeginRead(huge.data(), static_cast<int32_t>(huge.size()), true);
    EXPECT_FALSE(back.Read(1));
    EXPECT_EQ(SaveBuffer.OverRead, 1);
    // At most one command is kept, so the count did not size the list.
    EXPECT_LE(back.commands.size(), 1u);
}

}  // namespace
