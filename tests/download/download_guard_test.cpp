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

TEST(DownloadGuard, FileNamesFromUrls) {
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"picture.png", true},
        {"画像 01.png", true},
        {"a%20b.txt", true},
        {".hidden", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a..b", false},
        {" . ", false},
        {"a/b", false},
        {"a\\b", false},
        {"C:x", false},
        {"file.txt:stream", false},
        {"tab\there", false},
        {"bell\x7f", false},
        {"what?.txt", false},
        {"star*.txt", false},
        {"pipe|.txt", false},
        {std::string(kMaxDownloadFileNameBytes, 'n'), true},
        {std::string(kMaxDownloadFileNameBytes + 1, 'n'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeDownloadFileName(c.name), c.safe) << c.name;
}
