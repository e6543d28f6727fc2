#include "platform/images/ogg_pages.h"

#include <algorithm>
#include <cstring>

#include "platform/backend/backend.h"

namespace platform {
namespace {

constexpr size_t kFeedBytes = 65536;
// A reading that stops when the game is to end looks once per this many
// bytes fed (a multiple of kFeedBytes), a few milliseconds of its work.
constexpr size_t kStopCheckBytes = 64 * kFeedBytes;

bool feed(OggPages& pages) {
    if (pages.fed >= pages.size) return false;
    const size_t read = pages.fed - pages.from;
    if (pages.bounds.stopWhenDue && read > 0 && read % kStopCheckBytes == 0 && Backend_TerminationDue()) {
        pages.stopped = true;
        return false;
    }
    const size_t n = std::min(kFeedBytes, pages.size - pages.fed);
    char* buffer = ogg_sync_buffer(&pages.sync, static_cast<long>(n));
    if (!buffer) return false;
    std::memcpy(buffer, pages.data + pages.fed, n);
    ogg_sync_wrote(&pages.sync, static_cast<long>(n));
    pages.fed += n;
    return true;
}

// Bytes at `at` that libogg passed over as no page: it checked the checksum
// of the page that "OggS" there claims. False once such checksums took more
// than the bounds allow.
bool passOver(OggPages& pages, long bytes) {
    const size_t at = pages.at;
    if (at + 27 <= pages.size && std::memcmp(pages.data + at, "OggS", 4) == 0) {
        const size_t segments = pages.data[at + 26];
        pages.falsePageBytes += static_cast<int64_t>(27 + segments);
        for (size_t i = 0; i < segments && at + 27 + i < pages.size; ++i)
            pages.falsePageBytes += pages.data[at + 27 + i];
    }
    pages.at += static_cast<size_t>(bytes);
    return pages.falsePageBytes <= pages.bounds.falsePageBytes;
}

}  // namespace

OggPages::~OggPages() {
    OggPages_End(*this);
}

void OggPages_Start(OggPages& pages, const uint8_t* data, size_t size, OggPageBounds bounds) {
    OggPages_End(pages);
    pages.data = data;
    pages.size = size;
    pages.bounds = bounds;
    ogg_sync_init(&pages.sync);
    pages.syncOpen = true;
    OggPages_Restart(pages, 0);
}

void OggPages_Restart(OggPages& pages, size_t from) {
    ogg_sync_reset(&pages.sync);
    pages.from = pages.fed = pages.pageAt = pages.at = from;
    pages.falsePageBytes = 0;
    pages.stopped = false;
}

bool OggPages_Next(OggPages& pages, ogg_page* page) {
    if (!pages.syncOpen) return false;
    for (;;) {
        const long r = ogg_sync_pageseek(&pages.sync, page);
        if (r > 0) {
            pages.pageAt = pages.at;
            pages.at += static_cast<size_t>(r);
            return true;
        }
        if (r == 0 && !feed(pages)) return false;
        if (r < 0 && !passOver(pages, -r)) return false;
    }
}

void OggPages_End(OggPages& pages) {
    if (pages.syncOpen) ogg_sync_clear(&pages.sync);
    pages.syncOpen = false;
}

}  // namespace platform
