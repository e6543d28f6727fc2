#include "platform/audio/vorbis_start.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/vorbis_headers.h"

namespace platform {
namespace {

constexpr size_t kFixedHeader = 27;
constexpr int kHeaderPackets = 3;

// The whole page at `at` of the bytes, or false.
bool pageAt(std::vector<uint8_t>& bytes, size_t at, ogg_page* page) {
    if (at + kFixedHeader > bytes.size() || std::memcmp(bytes.data() + at, "OggS", 4) != 0) return false;
    const size_t segments = bytes[at + 26];
    const size_t header = kFixedHeader + segments;
    if (at + header > bytes.size()) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i)
        body += bytes[at + kFixedHeader + i];
    if (at + header + body > bytes.size()) return false;
    page->header = bytes.data() + at;
    page->header_len = static_cast<long>(header);
    page->body = bytes.data() + at + header;
    page->body_len = static_cast<long>(body);
    return true;
}

size_t pageBytes(const ogg_page& page) {
    return static_cast<size_t>(page.header_len + page.body_len);
}

void setGranule(ogg_page& page, int64_t granule) {
    for (int i = 0; i < 8; ++i)
        page.header[6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
    ogg_page_checksum_set(&page);
}

// Where the stream's first sample stands, and from which byte its data
// pages (those after its headers) begin; false when it does not say.
bool findStart(std::vector<uint8_t>& bytes, int64_t* start, size_t* dataFrom) {
    ogg_page page;
    if (!pageAt(bytes, 0, &page)) return false;
    ogg_stream_state stream;
    ogg_stream_init(&stream, ogg_page_serialno(&page));
    int channels = 0;
    VorbisBlocks blocks;
    int packets = 0;
    int64_t decoded = 0, lastBlock = 0;
    bool found = false;
    for (size_t at = 0; !found && pageAt(bytes, at, &page); at += pageBytes(page)) {
        if (ogg_stream_pagein(&stream, &page) != 0) continue;
        ogg_packet packet;
        int result;
        bool endsAudio = false;
        while ((result = ogg_stream_packetout(&stream, &packet)) != 0) {
            if (result < 0) continue;
            const int index = packets++;
            if (index == 0) {
                blocks.longBlock = Vorbis_IdentificationOf(packet.packet, static_cast<size_t>(packet.bytes),
                                                           &channels, nullptr, &blocks.shortBlock);
            } else if (index == kHeaderPackets - 1) {
                if (blocks.longBlock < 0 ||
                    Vorbis_SetupHeldBytes(packet.packet, static_cast<size_t>(packet.bytes), channels,
                                          blocks.longBlock, nullptr, &blocks.longModes) < 0)
                    blocks.longModes.clear();
                *dataFrom = at + pageBytes(page);
            } else if (index >= kHeaderPackets) {
                // The first audio packet decodes only what the next one
                // overlaps; each after it gives out a quarter of both blocks.
                const int64_t block =
                    Vorbis_PacketBlock(blocks, packet.packet, static_cast<size_t>(packet.bytes));
                if (block > 0) {
                    if (lastBlock > 0) decoded += (lastBlock + block) / 4;
                    lastBlock = block;
                }
                endsAudio = true;
            }
        }
        // The last page's granule position may fall short of what it
        // decodes because its end is cut off: where it ends the stream, it
        // tells no start before 0.
        const int64_t granule = ogg_page_granulepos(&page);
        if (endsAudio && granule >= 0 && !blocks.longModes.empty()) {
            *start = ogg_page_eos(&page) ? std::max<int64_t>(granule - decoded, 0) : granule - decoded;
            found = true;
        }
    }
    ogg_stream_clear(&stream);
    return found;
}

}  // namespace

int64_t Vorbis_MoveStartToZero(std::vector<uint8_t>& bytes) {
    int64_t start = 0;
    size_t dataFrom = 0;
    if (!findStart(bytes, &start, &dataFrom) || start == 0) return 0;
    ogg_page page;
    for (size_t at = dataFrom; pageAt(bytes, at, &page); at += pageBytes(page)) {
        const int64_t granule = ogg_page_granulepos(&page);
        if (granule < 0) continue;
        // A page that would stand before 0, or past what a granule position
        // holds, is damaged: it says nothing of its time any more.
        int64_t moved = 0;
        if (__builtin_sub_overflow(granule, start, &moved) || moved < 0) moved = -1;
        setGranule(page, moved);
    }
    return start;
}

}  // namespace platform
