// The download's name guard and the URL form that reports show.
#include <gtest/gtest.h>

#include <string>

#include "download/download_guard.h"

TEST(DownloadGuard, ReportedUrlsLoseTheirPrivateParts) {
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"http://example.test/a/b.png?user=me&key=1", "http://example.test/a/b.png"},
        {"https://user:secret@example.test/b.png#top", "https://example.test/b.png"},
        {"https://example.test/path@with/at.png", "https://example.test/path@with/at.png"},
        {"http://user@example.test", "http://example.test"},
        {"nofile?token=1", "nofile"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlForLog(c.url), c.shown) << c.url;
}

// A URL's name may name a file in a folder unless it could lead elsewhere
// ("%" and ".." inside it are text); it can be made unless it holds what
// names cannot hold where games are made, or is too long.
TEST(DownloadGuard, FileNamesFromUrls) {
    const struct {
        std::string name;
        bool safe;
        bool makeable;
    } cases[] = {
        {"picture.png", true, true},
        {"画像 01.png", true, true},
        {"a%20b.txt", true, true},
        {".hidden", true, true},
        {"a..b", true, true},
        {"bell\x7f", true, true},
        {"", false, true},
        {".", false, true},
        {"..", false, true},
        {" . ", false, true},
        {"a/b", false, true},
        {"a\\b", false, false},
        {"C:x", false, true},
        {"file.txt:stream", false, true},
        {"tab\there", true, false},
        {"what?.txt", true, false},
        {"star*.txt", true, false},
        {"pipe|.txt", true, false},
        {"<quoted\">", true, false},
        {std::string(kMaxDownloadFileNameBytes, 'n'), true, true},
        {std::string(kMaxDownloadFileNameBytes + 1, 'n'), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeDownloadFileName(c.name), c.safe) << c.name;
        EXPECT_EQ(IsMakeableDownloadFileName(c.name), c.makeable) << c.name;
    }
}
