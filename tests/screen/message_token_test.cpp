/*
 * Tests the message token format and how the text walker copes with damaged tokens.
 * MessageTokenBytes writes a token, ReadMessageToken reads one at a byte offset into a
 * MessageTokenView, and MessageTokenNumber or MessageTokenSignedNumber decode its payload. In
 * these texts a token starts with 0x01, then a length byte one less than the token's size, the
 * kind, the digits, and a closing 0x01. Digit bytes count from 14, six bits each.
 */
#include <gtest/gtest.h>

#include <string>

#include "screen/message_renderer.h"
#include "screen/message_token.h"
#include "support/message_fixture.h"
#include "support/message_token_writer.h"

namespace {

struct CodecRow {
    int32_t kind;
    int32_t value;   // as the author wrote it
    size_t size;     // bytes of the whole token
    int32_t number;  // MessageTokenNumber
    bool isSigned;   // read with MessageTokenSignedNumber
};

TEST(MessageTokenCodec, EveryKindReadsBackWhatTheEncoderWrote) {
    // Some kinds store the value with an offset: kind 7 adds 120 (-100 becomes 20), kind 18 adds
    // 1000 (-40 becomes 960), and kinds 33 and 36 add 1. 262143 is 64^3 - 1, the most that three
    // digits hold. Signed kinds read back the value as it was written.
    const CodecRow rows[] = {
        {1, 0, 3, 0, false},   {2, 5, 7, 5, false},      {2, 262143, 7, 262143, false},
        {3, 40, 6, 40, false}, {4, 0, 6, 0, false},      {5, 0, 3, 0, false},
        {6, 0, 3, 0, false},   {7, -100, 4, 20, false},  {7, 100, 4, 220, false},
        {9, 0, 3, 0, false},   {11, 0, 3, 0, false},     {12, 65535, 7, 65535, false},
        {14, 0, 3, 0, false},  {15, 0, 3, 0, false},     {16, 0, 3, 0, false},
        {17, 3, 5, 3, false},  {18, -40, 5, 960, false}, {19, 0, 3, 0, false},
        {20, 0, 3, 0, false},  {21, 0, 3, 0, false},     {22, 9999, 6, 9999, false},
        {23, 0, 3, 0, false},  {24, -30, 6, -30, true},  {25, 120, 6, 120, true},
        {26, 0, 3, 0, false},  {27, 0, 3, 0, false},     {29, -5000, 6, -5000, true},
        {30, 0, 6, 0, true},   {31, 12, 6, 12, false},   {32, 0, 3, 0, false},
        {33, -1, 6, 0, false}, {33, 7, 6, 8, false},     {34, 0, 3, 0, false},
        {35, 9, 6, 9, false},  {36, 2, 6, 3, false},     {37, 50, 6, 50, false},
        {38, 16, 6, 16, true}, {39, -4, 6, -4, true},    {40, 0, 3, 0, false},
        {41, 0, 3, 0, false},
    };
    for (const CodecRow& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind) + " value " + std::to_string(row.value));
        // The token sits between 'a' and 'b' and is read at offset 1, so the reader has to stop at
        // the token's size and not at the end of the text.
        const std::string text = "a" + MessageTokenBytes(row.kind, row.value) + "b";
        MessageTokenView token;
        ASSERT_TRUE(ReadMessageToken(text, 1, &token));
        EXPECT_EQ(token.kind, row.kind);
        EXPECT_EQ(token.size, row.size);
        EXPECT_EQ(row.isSigned ? MessageTokenSignedNumber(token) : MessageTokenNumber(token), row.number);
        // No byte inside a token may be a line break.
        for (char c : text.substr(1, token.size)) {
            EXPECT_NE(c, '\n');
            EXPECT_NE(c, '\r');
        }
    }
}

TEST(MessageTokenCodec, BrokenTokensAreNotTokens) {
    const std::string colour = MessageTokenBytes(2, 5);
    // Cut anywhere by the end of the text.
    for (size_t keep = 1; keep < colour.size(); ++keep) {
        MessageTokenView token;
        EXPECT_FALSE(ReadMessageToken(colour.substr(0, keep), 0, &token)) << keep;
    }
    MessageTokenView token;
    // The length is given to std::string so the zero byte stays in the text.
    EXPECT_FALSE(ReadMessageToken(std::string("\x01\x00\x02xyz", 6), 0, &token));  // length byte 0
    EXPECT_FALSE(ReadMessageToken(std::string("\x01\x01\x02xyz"), 0, &token));     // length byte 1
    EXPECT_FALSE(ReadMessageToken(std::string("\x01\xff\x02xyz"), 0, &token));     // past the end
    EXPECT_FALSE(ReadMessageToken("abc", 0, &token));                              // no 0x01
    EXPECT_TRUE(ReadMessageToken(colour, 0, &token));
}

TEST(MessageTokenCodec, ShortAndLongPayloadsReadOnlyWhatTheyHold) {
    // The view points into the text, so each text outlives its reads.
    MessageTokenView token;
    // The one-digit font size the renderer also accepts: length byte 4.
    const std::string size = std::string("\x01\x04\x03") + char(14 + 30) + "\x01";
    ASSERT_TRUE(ReadMessageToken(size, 0, &token));
    EXPECT_EQ(MessageTokenNumber(token), 30);
    // A colour token with too many digits reads its first three.
    const std::string colour = std::string("\x01\x09\x02") + char(15) + char(14) + char(14) + char(77) +
                               char(77) + char(77) + "\x01";
    ASSERT_TRUE(ReadMessageToken(colour, 0, &token));
    EXPECT_EQ(MessageTokenNumber(token), 4096);
    // Digits outside 14..77 from damaged data stay bounded.
    const std::string damaged("\x01\x06\x02\xff\xff\xff\x01");
    ASSERT_TRUE(ReadMessageToken(damaged, 0, &token));
    EXPECT_LT(MessageTokenNumber(token), 1 << 24);
}

using MessageTokenWalk = MessageTest;

// Each cut-off prefix of a colour token after AB is walked as plain bytes. BytePos reaches the end
// of the text, the colour index stays 0, and there is one line.
TEST_F(MessageTokenWalk, TokensCutByTheEndOfTheTextAreWalkedAsText) {
    const std::string colour = MessageTokenBytes(2, 1);
    for (size_t keep = 1; keep < colour.size(); ++keep) {
        MessageText text = MakeText("AB" + colour.substr(0, keep), 1000000.0);
        DrawMessageText(text, false);
        AdvanceMessageReveal(text);
        DrawMessageText(text, true);
        EXPECT_EQ(text.BytePos, static_cast<int32_t>(text.WorkText.size())) << keep;
        EXPECT_EQ(text.ColourIndex, 0) << keep;
        ASSERT_EQ(text.LineWidths.size(), 1u);
    }
}

// Four thousand copies of the largest pen move, each followed by a damaged token, must leave the
// pen within ±2^28 after measuring.
TEST_F(MessageTokenWalk, HostileTokensKeepThePenInRange) {
    // Thousands of the largest pen moves, and digits outside their range.
    std::string source;
    for (int i = 0; i < 4000; ++i)
        source += MessageTokenBytes(24, 9999) + std::string("\x01\x05\x19\xff\xff\x01", 6);
    source += "A";
    MessageText text = MakeText(source, 1000000.0);
    int32_t width = 0, height = 0;
    MeasureMessageText(text, &width, &height);
    EXPECT_LE(text.PenX, 1 << 28);
    EXPECT_GE(text.PenY, -(1 << 28));
    EXPECT_LE(text.PenY, 1 << 28);
}

}  // namespace
