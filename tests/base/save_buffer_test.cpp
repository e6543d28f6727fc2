#include "base/save_buffer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/text_encoding.h"

namespace {

void writeSample() {
    SaveBuffer.WriteU8(7);
    SaveBuffer.WriteI16(-2);
    SaveBuffer.WriteI32(-123456);
    SaveBuffer.WriteF32(1.5f);
    SaveBuffer.WriteShortString("");
    SaveBuffer.WriteLongString("日本");
}

TEST(SaveBuffer, TwoPassWriteThenRead) {
    SaveBuffer.BeginWrite(nullptr);
    writeSample();
    std::vector<uint8_t> data(static_cast<size_t>(SaveBuffer.Position));
    EXPECT_EQ(data.size(), 1u + 2 + 4 + 4 + (2 + 1) + (4 + 7));
    SaveBuffer.BeginWrite(data.data());
    writeSample();
    EXPECT_EQ(SaveBuffer.Position, static_cast<int32_t>(data.size()));
    EXPECT_EQ(data[7 + 4], 1);  // an empty text is count 1 and one zero byte
    EXPECT_EQ(data[7 + 4 + 2], 0);

    SaveBuffer.BeginRead(data.data(), static_cast<int32_t>(data.size()), true);
    uint8_t a;
    int16_t b;
    int32_t c;
    float d;
    std::string e = "x", f;
    EXPECT_TRUE(SaveBuffer.ReadU8(&a) && SaveBuffer.ReadI16(&b) && SaveBuffer.ReadI32(&c) &&
                SaveBuffer.ReadF32(&d) && SaveBuffer.ReadShortString(&e) && SaveBuffer.ReadLongString(&f));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, -123456);
    EXPECT_EQ(d, 1.5f);
    EXPECT_EQ(e, "");
    EXPECT_EQ(f, "日本");
    EXPECT_EQ(SaveBuffer.OverRead, 0);
}

TEST(SaveBuffer, OverReadLeavesTheFieldAlone) {
    std::vector<uint8_t> data = {1, 2, 3};
    SaveBuffer.BeginRead(data.data(), 3, true);
    int32_t v = 99;
    EXPECT_FALSE(SaveBuffer.ReadI32(&v));
    EXPECT_EQ(v, 99);
    EXPECT_EQ(SaveBuffer.OverRead, 1);

    std::vector<uint8_t> text = {10, 0, 0, 0, 'a', 'b'};  // a count larger than the bytes left
    SaveBuffer.BeginRead(text.data(), static_cast<int32_t>(text.size()), true);
    std::string s = "keep";
    EXPECT_FALSE(SaveBuffer.ReadLongString(&s));
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(SaveBuffer.OverRead, 1);
}

TEST(SaveBuffer, CodePageTextsAreConverted) {
    std::vector<uint8_t> data = {3, 0, 0x82, 0xA0, 0};
    SaveBuffer.BeginRead(data.data(), static_cast<int32_t>(data.size()), false);
    std::string s;
    EXPECT_TRUE(SaveBuffer.ReadShortString(&s));
    EXPECT_EQ(s, "あ");
}

}  // namespace

TEST(SaveBuffer, LongShortStringIsCutAtACharacterBoundary) {
    // 40,000 bytes of "あ" (three bytes each) with an unsigned count: more than
    // a signed count could hold, cut before the character that does not fit.
    std::string text;
    for (int i = 0; i < 22000; ++i)
        text += "あ";
    SaveBuffer.BeginWrite(nullptr);
    SaveBuffer.WriteShortString(text);
    std::vector<uint8_t> data(static_cast<size_t>(SaveBuffer.Position));
    SaveBuffer.BeginWrite(data.data());
    SaveBuffer.WriteShortString(text);
    const size_t count = data[0] | data[1] << 8;
    EXPECT_EQ(count, 65535u / 3 * 3 - 2);
    SaveBuffer.BeginRead(data.data(), static_cast<int32_t>(data.size()), true);
    std::string back;
    ASSERT_TRUE(SaveBuffer.ReadShortString(&back));
    EXPECT_EQ(back, text.substr(0, count - 1));
    EXPECT_EQ(back.size() % 3, 0u);
}

// A measured state longer than a position holds stays at the largest
// position, which no save may reach, instead of wrapping round to a small
// size whose buffer the writing pass would overrun.
TEST(SaveBuffer, AMeasureLongerThanAPositionHoldsStaysAtTheLargest) {
    SaveBuffer.BeginWrite(nullptr);
    SaveBuffer.Position = std::numeric_limits<int32_t>::max() - 10;
    SaveBuffer.WriteLongString(std::string(100, 'a'));
    EXPECT_EQ(SaveBuffer.Position, std::numeric_limits<int32_t>::max());
    SaveBuffer.WriteU8(1);
    EXPECT_EQ(SaveBuffer.Position, std::numeric_limits<int32_t>::max());
}
