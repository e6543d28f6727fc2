#include "platform/audio/ogg_links.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "platform/audio/vorbis_headers.h"
#include "platform/backend/backend.h"
#include "platform/images/ogg_pages.h"

namespace platform {
namespace {

constexpr size_t kFixedHeader = 27;

// The bytes of the page that "OggS" at `page` claims (its header and body),
// or 0 when they do not lie within the image: no page, and libogg checks no
// checksum for it.
size_t claimedBytes(const uint8_t* data, size_t size, size_t page) {
    if (page + kFixedHeader > size) return 0;
    const size_t segments = data[page + 26];
    const size_t headerBytes = kFixedHeader + segments;
    if (page + headerBytes > size) return 0;
    size_t bodyBytes = 0;
    for (size_t i = 0; i < segments; ++i)
        bodyBytes += data[page + kFixedHeader + i];
    return page + headerBytes + bodyBytes > size ? 0 : headerBytes + bodyBytes;
}

// Whether the claimed bytes at page are a page that libogg takes: their checksum is right.
bool checksumRight(const uint8_t* data, size_t page, size_t bytes) {
    const size_t headerBytes = kFixedHeader + data[page + 26];
    uint8_t header[kFixedHeader + 255];
    std::memcpy(header, data + page, headerBytes);
    ogg_page candidate{header, static_cast<long>(headerBytes),
                       const_cast<uint8_t*>(data + page + headerBytes),
                       static_cast<long>(bytes - headerBytes)};
    ogg_page_checksum_set(&candidate);
    return std::memcmp(header + 22, data + page + 22, 4) == 0;
}

// The header type's second bit: the page begins a stream.
bool beginsStream(const uint8_t* data, size_t page) {
    return (data[page + 5] & 2) != 0;
}

class LinkScan {
  public:
    LinkScan(const std::vector<uint8_t>& image, std::vector<OggSpan>* links)
        : data_(image.data()), size_(image.size()), links_(links) {}

    OggScan Run() {
        links_->clear();
        for (size_t at = 0; at + 4 <= size_;) {
            if (Backend_TerminationDue()) return OggScan::Stopped;
            const size_t page = find(at, size_);
            if (page == size_) break;
            const size_t bytes = claimedBytes(data_, size_, page);
            const PageKind kind = check(page, bytes);
            if (kind != PageKind::Page) {
                if (kind == PageKind::PastBudget) return OggScan::Damaged;
                at = page + 1;
                continue;
            }
            if (!take(page, beginsStream(data_, page), false)) return OggScan::TooManyStreams;
            const OggScan inside = streamsInside(page, bytes);
            if (inside != OggScan::Found) return inside;
            at = page + bytes;
        }
        links_->push_back({linkStart_, size_ - linkStart_});
        return OggScan::Found;
    }

  private:
    enum class PageKind { Page, NoPage, PastBudget };

    // The next "OggS" from `from` on that starts before `end`, or size_.
    size_t find(size_t from, size_t end) const {
        if (from >= end) return size_;
        const void* found = memmem(data_ + from, std::min(end + 3, size_) - from, "OggS", 4);
        return found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - data_) : size_;
    }

    // Whether the claimed bytes at page are a page; the checksum of one that
    // is not counts in the budget.
    PageKind check(size_t page, size_t bytes) {
        if (bytes == 0) return PageKind::NoPage;
        if (checksumRight(data_, page, bytes)) return PageKind::Page;
        falseBytes_ += static_cast<int64_t>(bytes);
        return falseBytes_ > kMaxOggFalsePageBytes ? PageKind::PastBudget : PageKind::NoPage;
    }

    // Pages that begin a stream inside the bytes of the page at `page`.
    OggScan streamsInside(size_t page, size_t bytes) {
        for (size_t at = page + 1;;) {
            if (Backend_TerminationDue()) return OggScan::Stopped;
            const size_t inner = find(at, page + bytes);
            if (inner == size_) return OggScan::Found;
            at = inner + 1;
            if (inner + 6 > size_ || !beginsStream(data_, inner)) continue;
            const PageKind kind = check(inner, claimedBytes(data_, size_, inner));
            if (kind == PageKind::PastBudget) return OggScan::Damaged;
            if (kind == PageKind::Page && !take(inner, true, true)) return OggScan::TooManyStreams;
        }
    }

    // A page found; false past the ceiling of streams. Pages that begin
    // streams one after the other open one link, as a library reads them in
    // turn; one inside another page's body is read in turn with none, and
    // opens a link of its own.
    bool take(size_t page, bool begins, bool inside) {
        if (begins) {
            if (++streams_ > kMaxOggStreams) return false;
            if (seenPage_ && (!previousBegan_ || inside)) {
                links_->push_back({linkStart_, page - linkStart_});
                linkStart_ = page;
            }
        }
        previousBegan_ = begins && !inside;
        seenPage_ = true;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    std::vector<OggSpan>* links_;
    int32_t streams_ = 0;
    bool previousBegan_ = false;
    bool seenPage_ = false;
    size_t linkStart_ = 0;
    // Checksummed of "OggS" that begin no page.
    int64_t falseBytes_ = 0;
};

}  // namespace

OggScan Ogg_FindLinks(const std::vector<uint8_t>& image, std::vector<OggSpan>* links) {
    return LinkScan(image, links).Run();
}

namespace {

// The state libvorbis keeps whatever the headers say (its info and set-up
// records, the decoder's state and its transforms), and per channel and
// sample of the long block (the decoder's buffers and windows).
constexpr int64_t kFixedBytes = 64 << 10;
constexpr int64_t kPerChannelSample = 24;

struct Headers {
    std::string id;
    std::string comment;
    std::string setup;
};

// The link's three Vorbis header packets, found as libvorbisfile finds them:
// the first stream whose first page begins with a Vorbis identification, then
// that stream's next two packets.
bool readHeaders(const uint8_t* data, size_t bytes, Headers* out) {
    OggPages pages;
    OggPages_Start(pages, data, bytes);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0);
    bool streamFound = false;
    int packets = 0;
    bool done = false;
    ogg_page page;
    while (!done && OggPages_Next(pages, &page)) {
        if (!streamFound) {
            if (!ogg_page_bos(&page)) break;
            ogg_stream_reset_serialno(&stream, ogg_page_serialno(&page));
            if (ogg_stream_pagein(&stream, &page) != 0) continue;
            ogg_packet packet;
            if (ogg_stream_packetout(&stream, &packet) != 1 || packet.bytes < 7 || packet.packet[0] != 1 ||
                std::memcmp(packet.packet + 1, "vorbis", 6) != 0)
                continue;
            streamFound = true;
            out->id.assign(reinterpret_cast<const char*>(packet.packet), static_cast<size_t>(packet.bytes));
            packets = 1;
        } else if (ogg_page_serialno(&page) == stream.serialno) {
            if (ogg_stream_pagein(&stream, &page) != 0) continue;
        } else {
            continue;
        }
        ogg_packet packet;
        int result;
        while (packets < 3 && (result = ogg_stream_packetout(&stream, &packet)) != 0) {
            if (result < 0) {
                done = true;
                break;
            }
            (packets == 1 ? out->comment : out->setup)
                .assign(reinterpret_cast<const char*>(packet.packet), static_cast<size_t>(packet.bytes));
            ++packets;
        }
        if (packets == 3) done = true;
    }
    ogg_stream_clear(&stream);
    return packets == 3;
}

// What a heap block of these bytes takes: glibc's chunks hold 8 bytes more,
// in steps of 16, and at least 32.
int64_t heapBlock(int64_t bytes) {
    return std::max<int64_t>(32, (bytes + 8 + 15) & ~int64_t{15});
}

uint32_t le32(const uint8_t* p) {
    return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// What opusfile keeps of an Opus comment header, read as it reads one: its
// vendor, the table of comments and their lengths, each comment, and the
// binary data after them, each a block of its own; as far as the header
// reads, since opusfile holds that much before it finds the rest damaged.
int64_t opusTagsHeld(const uint8_t* p, size_t left) {
    if (left < 16 || std::memcmp(p, "OpusTags", 8) != 0) return 0;
    p += 8;
    left -= 8;
    uint32_t length = le32(p);
    p += 4;
    left -= 4;
    if (length > left) return 0;
    int64_t held = heapBlock(int64_t{length} + 1);
    p += length;
    left -= length;
    if (left < 4) return held;
    const uint32_t count = le32(p);
    p += 4;
    left -= 4;
    if (count > left / 4) return held;
    held += heapBlock((int64_t{count} + 1) * 8) + heapBlock((int64_t{count} + 1) * 4);
    for (uint32_t i = 0; i < count; ++i) {
        if (left < 4) return held;
        length = le32(p);
        p += 4;
        left -= 4;
        if (length > left) return held;
        held += heapBlock(int64_t{length} + 1);
        p += length;
        left -= length;
    }
    if (left > 0 && (p[0] & 1)) held += heapBlock(static_cast<int64_t>(left));
    return held;
}

}  // namespace

int64_t Vorbis_LinkHeldBytes(const uint8_t* data, size_t bytes, int* channels, int* rate,
                             VorbisBooks* books) {
    Headers headers;
    if (!readHeaders(data, bytes, &headers)) return -1;
    const auto bytesOf = [](const std::string& packet) {
        return reinterpret_cast<const uint8_t*>(packet.data());
    };
    int linkChannels = 0, linkRate = 0;
    const int64_t longBlock =
        Vorbis_IdentificationOf(bytesOf(headers.id), headers.id.size(), &linkChannels, &linkRate);
    if (longBlock < 0) return -1;
    const int64_t comments = Vorbis_CommentHeldBytes(bytesOf(headers.comment), headers.comment.size());
    const int64_t setup =
        Vorbis_SetupHeldBytes(bytesOf(headers.setup), headers.setup.size(), linkChannels, longBlock, books);
    if (comments < 0 || setup < 0) return -1;
    if (channels) *channels = linkChannels;
    if (rate) *rate = linkRate;
    return kFixedBytes + int64_t{linkChannels} * longBlock * kPerChannelSample + comments + setup;
}

namespace {

// What opusfile keeps of the tags of the streams a link begins, read from
// the link's bytes until every stream's tags are read: the pages after them
// hold sound. widestPacket: the largest tags packet of any link so far.
int64_t linkTagsHeld(const uint8_t* data, size_t bytes, int64_t* widestPacket) {
    struct Stream {
        int serial = 0;
        ogg_stream_state state{};
        bool open = false;
        int packets = 0;
    };
    std::vector<Stream> streams;
    OggPages pages;
    OggPages_Start(pages, data, bytes);
    int64_t held = 0;
    int open = 0;
    bool pastBeginnings = false;
    const auto close = [&](Stream& s) {
        if (s.open) {
            ogg_stream_clear(&s.state);
            --open;
        }
        s.open = false;
    };
    ogg_page page;
    while ((!pastBeginnings || open > 0) && OggPages_Next(pages, &page)) {
        const int serial = ogg_page_serialno(&page);
        auto stream =
            std::find_if(streams.begin(), streams.end(), [&](const Stream& s) { return s.serial == serial; });
        if (ogg_page_bos(&page)) {
            if (stream == streams.end()) {
                if (streams.size() >= static_cast<size_t>(kMaxOggStreams)) continue;
                streams.emplace_back();
                stream = streams.end() - 1;
                stream->serial = serial;
            }
            close(*stream);
            ogg_stream_init(&stream->state, serial);
            stream->open = true;
            stream->packets = 0;
            ++open;
        } else {
            pastBeginnings = true;
        }
        if (stream == streams.end() || !stream->open) continue;
        if (ogg_stream_pagein(&stream->state, &page) != 0) continue;
        ogg_packet packet;
        int result;
        while (stream->open && (result = ogg_stream_packetout(&stream->state, &packet)) != 0) {
            if (result < 0) continue;
            if (stream->packets++ == 0) {
                if (packet.bytes < 8 || std::memcmp(packet.packet, "OpusHead", 8) != 0) close(*stream);
                continue;
            }
            held += opusTagsHeld(packet.packet, static_cast<size_t>(packet.bytes));
            *widestPacket = std::max<int64_t>(*widestPacket, packet.bytes);
            close(*stream);
        }
    }
    for (Stream& s : streams)
        close(s);
    return held;
}

}  // namespace

int64_t Opus_TagsHeldBytes(const std::vector<uint8_t>& image, const std::vector<OggSpan>& links) {
    int64_t held = 0;
    int64_t widestPacket = 0;
    for (const OggSpan& link : links)
        held += linkTagsHeld(image.data() + link.offset, link.bytes, &widestPacket);
    // The library's stream keeps room for the largest packet it put together.
    return held + widestPacket;
}

}  // namespace platform
