#include "support/theora_writer.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cmath>

namespace {

void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

uint8_t clampByte(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

std::vector<uint8_t> SolidColourMovie(int width, int height, int fps, const std::vector<uint32_t>& colours) {
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<ogg_uint32_t>((width + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((height + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(width);
    info.pic_height = static_cast<ogg_uint32_t>(height);
    info.fps_numerator = static_cast<ogg_uint32_t>(fps);
    info.fps_denominator = 1;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = 63;
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    std::vector<uint8_t> out;
    if (!encoder) return out;

    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    ogg_page page;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        // The first header has a page of its own.
        if (first)
            while (ogg_stream_flush(&stream, &page) > 0)
                appendPage(out, page);
        first = false;
    }
    while (ogg_stream_flush(&stream, &page) > 0)
        appendPage(out, page);

    const int fw = static_cast<int>(info.frame_width), fh = static_cast<int>(info.frame_height);
    std::vector<uint8_t> luma(static_cast<size_t>(fw) * fh), cb(luma.size() / 4), cr(luma.size() / 4);
    for (size_t i = 0; i < colours.size(); ++i) {
        const double r = (colours[i] >> 16) & 255, g = (colours[i] >> 8) & 255, b = colours[i] & 255;
        std::fill(luma.begin(), luma.end(), clampByte(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
        std::fill(cb.begin(), cb.end(), clampByte(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255));
        std::fill(cr.begin(), cr.end(), clampByte(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255));
        th_ycbcr_buffer planes;
        planes[0] = {fw, fh, fw, luma.data()};
        planes[1] = {fw / 2, fh / 2, fw / 2, cb.data()};
        planes[2] = {fw / 2, fh / 2, fw / 2, cr.data()};
        th_encode_ycbcr_in(encoder, planes);
        const int last = i + 1 == colours.size() ? 1 : 0;
        while (th_encode_packetout(encoder, last, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) > 0)
            appendPage(out, page);
    }
    while (ogg_stream_flush(&stream, &page) > 0)
        appendPage(out, page);
    ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}

namespace {

// Where each page of a well-formed Ogg file lies.
std::vector<std::pair<size_t, size_t>> pagesOf(const std::vector<uint8_t>& file) {
    std::vector<std::pair<size_t, size_t>> pages;
    for (size_t at = 0; at + 27 <= file.size();) {
        const size_t segments = file[at + 26];
        size_t bytes = 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            bytes += file[at + 27 + i];
        pages.emplace_back(at, bytes);
        at += bytes;
    }
    return pages;
}

}  // namespace

std::vector<uint8_t> WithOggSound(const std::vector<uint8_t>& movie, const std::vector<uint8_t>& sound) {
    std::vector<uint8_t> renamed = sound;
    const auto soundPages = pagesOf(renamed);
    for (const auto& [at, bytes] : soundPages) {
        // A serial number of its own beside the movie's.
        renamed[at + 14] = static_cast<uint8_t>(renamed[at + 14] ^ 0x5A);
        const size_t head = 27 + renamed[at + 26];
        ogg_page page{renamed.data() + at, static_cast<long>(head), renamed.data() + at + head,
                      static_cast<long>(bytes - head)};
        ogg_page_checksum_set(&page);
    }
    const auto moviePages = pagesOf(movie);
    std::vector<uint8_t> out;
    const auto add = [&out](const std::vector<uint8_t>& file, std::pair<size_t, size_t> page) {
        out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(page.first),
                   file.begin() + static_cast<std::ptrdiff_t>(page.first + page.second));
    };
    add(movie, moviePages.front());
    add(renamed, soundPages.front());
    for (size_t i = 1; i < moviePages.size(); ++i)
        add(movie, moviePages[i]);
    for (size_t i = 1; i < soundPages.size(); ++i)
        add(renamed, soundPages[i]);
    return out;
}
