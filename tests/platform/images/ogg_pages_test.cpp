// The pages of Ogg bytes as libogg finds them, which the movies and the Ogg
// sounds both read through: whole pages where they stand, whatever lies
// between them passed over, the checksums of false pages counted against
// the bounds, a reading that starts again at a page, and one that stops once
// the game is to end.
#include "platform/images/ogg_pages.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "support/headless_platform.h"
#include "support/sound_writer.h"

namespace {

// The bytes of the page that "OggS" at `at` claims: its header, its table of
// segments and their bodies, as far as the bytes hold them.
int64_t claimedBytes(const std::vector<uint8_t>& bytes, size_t at) {
    const size_t segments = bytes[at + 26];
    int64_t claimed = 27 + static_cast<int64_t>(segments);
    for (size_t i = 0; i < segments; ++i)
        claimed += bytes[at + 27 + i];
    return claimed;
}

struct Reading {
    std::vector<size_t> pages;
    int64_t falsePageBytes = 0;
    bool stopped = false;
};

Reading readPages(const std::vector<uint8_t>& bytes, platform::OggPageBounds bounds = {}, size_t from = 0) {
    platform::OggPages pages;
    platform::OggPages_Start(pages, bytes.data(), bytes.size(), bounds);
    if (from > 0) platform::OggPages_Restart(pages, from);
    Reading reading;
    ogg_page page;
    while (platform::OggPages_Next(pages, &page)) {
        // The page given is the one whose bytes stand where the reading says.
        const auto pageBytes = static_cast<size_t>(page.header_len + page.body_len);
        EXPECT_EQ(pages.at, pages.pageAt + pageBytes);
        EXPECT_EQ(std::memcmp(page.header, bytes.data() + pages.pageAt, page.header_len), 0);
        EXPECT_EQ(std::memcmp(page.body, bytes.data() + pages.pageAt + page.header_len, page.body_len), 0);
        reading.pages.push_back(pages.pageAt);
    }
    reading.falsePageBytes = pages.falsePageBytes;
    reading.stopped = pages.stopped;
    return reading;
}

// Ogg Vorbis of many pages, longer than libogg is fed at once and long
// enough after its third page that every false page put there is checked.
std::vector<uint8_t> longOggFile(size_t atLeast) {
    const std::vector<uint8_t> second = MakeOggVorbis(MusicLikeSound(44100, 44100), 44100, 2);
    std::vector<uint8_t> file = second;
    for (int times = 2; file.size() < atLeast; times *= 2)
        file = RepeatOggSound(second, times);
    return file;
}

std::vector<uint8_t> inserted(std::vector<uint8_t> file, size_t at, const std::vector<uint8_t>& bytes) {
    file.insert(file.begin() + static_cast<ptrdiff_t>(at), bytes.begin(), bytes.end());
    return file;
}

// The offsets from `first` on, those at or past `at` moved by `by`.
std::vector<size_t> moved(const std::vector<size_t>& offsets, size_t first, size_t at, size_t by) {
    std::vector<size_t> out;
    for (size_t i = first; i < offsets.size(); ++i)
        out.push_back(offsets[i] >= at ? offsets[i] + by : offsets[i]);
    return out;
}

}  // namespace

TEST(OggPages, WholePagesAreFoundWhereTheyStandAndWhatLiesBetweenIsPassedOver) {
    const std::vector<uint8_t> file = longOggFile(512 << 10);
    const std::vector<size_t> offsets = OggPageOffsets(file);
    ASSERT_GT(offsets.size(), 8u);
    const size_t third = offsets[2];
    const std::vector<uint8_t> noPage(1000, 'x');
    const std::vector<uint8_t> falsePages = FalseOggPages(5 * 32);
    const std::vector<uint8_t> withFalsePages = inserted(file, third, falsePages);
    // What the checksums of the first false pages take, each checked over
    // the bytes after it.
    std::vector<int64_t> checked = {0};
    for (size_t at = third; at < third + falsePages.size(); at += 32)
        checked.push_back(checked.back() + claimedBytes(withFalsePages, at));
    // A page of the file whose checksum is wrong (its body's last byte
    // changed): libogg passes over it as over a false one, and checked all
    // its bytes.
    std::vector<uint8_t> damagedPage = file;
    damagedPage[offsets[4] - 1] ^= 0x55;
    std::vector<size_t> withoutFourth = offsets;
    withoutFourth.erase(withoutFourth.begin() + 3);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        platform::OggPageBounds bounds;
        size_t from;
        std::vector<size_t> pages;
        int64_t falsePageBytes;
    };
    const Case cases[] = {
        {"the pages alone", file, {}, 0, offsets, 0},
        {"bytes that begin no page",
         inserted(file, third, noPage),
         {},
         0,
         moved(offsets, 0, third, noPage.size()),
         0},
        {"false pages", withFalsePages, {}, 0, moved(offsets, 0, third, falsePages.size()), checked[5]},
        {"false pages within the bounds",
         withFalsePages,
         {.falsePageBytes = checked[5]},
         0,
         moved(offsets, 0, third, falsePages.size()),
         checked[5]},
        // Past the bounds the bytes are damaged from there on: the pages
        // after the false ones are never read.
        {"false pages past the bounds",
         withFalsePages,
         {.falsePageBytes = checked[3] - 1},
         0,
         {offsets[0], offsets[1]},
         checked[3]},
        {"a page whose checksum is wrong",
         damagedPage,
         {},
         0,
         withoutFourth,
         static_cast<int64_t>(offsets[4] - offsets[3])},
        {"started again at a page after the false ones",
         withFalsePages,
         {.falsePageBytes = 0},
         offsets[4] + falsePages.size(),
         moved(offsets, 4, third, falsePages.size()),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading reading = readPages(c.bytes, c.bounds, c.from);
        EXPECT_EQ(reading.pages, c.pages);
        EXPECT_EQ(reading.falsePageBytes, c.falsePageBytes);
        EXPECT_FALSE(reading.stopped);
    }
}

// SIGTERM came, and the end is due at once: a reading bounded so stops
// after its first megabytes, and one that is not reads every page.
TEST(OggPages, AReadingThatStopsWhenTheGameIsToEndStops) {
    const std::vector<uint8_t> file = longOggFile(12 << 20);
    ASSERT_GT(file.size(), 8u << 20);
    const size_t allPages = OggPageOffsets(file).size();
    HeadlessPlatform platform;
    std::raise(SIGTERM);
    const Reading stopping = readPages(file, {.stopWhenDue = true});
    EXPECT_TRUE(stopping.stopped);
    EXPECT_LT(stopping.pages.size(), allPages);
    const Reading reading = readPages(file);
    EXPECT_FALSE(reading.stopped);
    EXPECT_EQ(reading.pages.size(), allPages);
}
