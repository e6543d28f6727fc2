// The pages of Ogg bytes held in memory, found as libogg finds them: a whole
// page is passed at once, whatever its body holds, and bytes that begin no
// page are passed over. One reading serves the movies and the Ogg sounds
// (audio/ogg_links.h), which stand above. Internal to the platform.
#pragma once

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// Where a reading of pages ends before the bytes do.
struct OggPageBounds {
    // Past this many bytes of checksums of "OggS" that begin no page (libogg
    // checks the page each one claims), the bytes are damaged from there on.
    int64_t falsePageBytes = INT64_MAX;
    // The reading ends once the game is to end (SIGTERM, SIGINT or SIGHUP).
    bool stopWhenDue = false;
};

struct OggPages {
    const uint8_t* data = nullptr;
    size_t size = 0;
    OggPageBounds bounds;
    // Where the reading started, the bytes handed to libogg, where the last
    // page given begins, and where the sync stands: after that page, or
    // after what it passed over.
    size_t from = 0;
    size_t fed = 0;
    size_t pageAt = 0;
    size_t at = 0;
    // What the checksums of "OggS" that began no page took since the reading
    // started where it stands.
    int64_t falsePageBytes = 0;
    // The reading ended because the game is to end.
    bool stopped = false;
    ogg_sync_state sync{};
    bool syncOpen = false;

    OggPages() = default;
    OggPages(const OggPages&) = delete;
    OggPages& operator=(const OggPages&) = delete;
    ~OggPages();
};

// Starts reading size bytes at data from their first byte; the bytes stay
// the caller's, and must outlive the reading.
void OggPages_Start(OggPages& pages, const uint8_t* data, size_t size, OggPageBounds bounds = {});
// Reads on from `from`, a page's first byte, as a reading started there.
void OggPages_Restart(OggPages& pages, size_t from);
// The next whole page; false at the end of the bytes, past the bounds, or
// when libogg has no memory for a page. The page's bytes are libogg's until
// the next call.
bool OggPages_Next(OggPages& pages, ogg_page* page);
// Frees libogg's buffers; a reading ended reads no page until started again.
void OggPages_End(OggPages& pages);

}  // namespace platform
