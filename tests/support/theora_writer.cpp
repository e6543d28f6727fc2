/*
 * Builds Ogg files of Theora video for tests, optionally with a Vorbis sound stream. theoraStream
 * encodes frames the layout paints, vorbisStream encodes given samples, and vorbisPages splits an
 * existing Ogg Vorbis file. Each gives a Stream of its begin page, its header pages and its data
 * pages, every page timed in seconds. MakeMovie writes the begin pages, then the header pages,
 * then merges the data pages by time. The picture uses serial 1234 and the encoded sound uses
 * serial 77.
 */
#include "support/theora_writer.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

struct Page {
    std::vector<uint8_t> bytes;
    double seconds = 0;  // when its last finished packet plays
};

// The bytes are copied because an ogg_page only points into the stream's own buffers.
Page pageOf(const ogg_page& page, double seconds) {
    Page p;
    p.bytes.assign(page.header, page.header + page.header_len);
    p.bytes.insert(p.bytes.end(), page.body, page.body + page.body_len);
    p.seconds = seconds;
    return p;
}

uint8_t clampByte(double v) {
    // Rounds, then clamps: 255.6 gives 256, which becomes 255, and -0.4 gives 0.
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

struct Stream {
    std::vector<Page> bos;      // the page of the first header alone
    std::vector<Page> headers;  // the pages of the other headers
    std::vector<Page> data;
};

// Pages of a stream as its packets go in: each timed by the granule position
// it carries, or by the page before it when no packet ends on it.
class PageCollector {
  public:
    PageCollector(int serial, std::function<double(int64_t)> seconds) : seconds_(std::move(seconds)) {
        ogg_stream_init(&stream_, serial);
    }
    ~PageCollector() { ogg_stream_clear(&stream_); }
    // A packet held goes on no page until a later one ends it.
    void Add(ogg_packet& packet, std::vector<Page>& into, bool flush, bool hold = false) {
        ogg_stream_packetin(&stream_, &packet);
        // A held packet stays in the stream state until a later Add without hold, or Flush, writes
        // it out together with later packets.
        if (hold) return;
        ogg_page page;
        // Flushing forces every buffered packet out, even onto a short page; pageout only gives
        // pages that libogg judges full enough.
        while (flush ? ogg_stream_flush(&stream_, &page) > 0 : ogg_stream_pageout(&stream_, &page) > 0)
            into.push_back(take(page));
    }
    void Flush(std::vector<Page>& into) {
        ogg_page page;
        while (ogg_stream_flush(&stream_, &page) > 0)
            into.push_back(take(page));
    }

  private:
    Page take(const ogg_page& page) {
        const int64_t granule = ogg_page_granulepos(&page);
        // A granule of -1 means no packet ends on the page, so the page keeps the time of the page
        // before it.
        if (granule >= 0) last_ = seconds_(granule);
        return pageOf(page, last_);
    }
    ogg_stream_state stream_{};
    std::function<double(int64_t)> seconds_;
    double last_ = 0;
};

Stream theoraStream(const MovieLayout& layout) {
    th_info info;
    th_info_init(&info);
    // Theora frame sizes are multiples of 16: a width of 100 gives a frame width of 112, and
    // pic_width marks the 100 columns that are seen.
    info.frame_width = static_cast<ogg_uint32_t>((layout.width + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((layout.height + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(layout.width);
    info.pic_height = static_cast<ogg_uint32_t>(layout.height);
    info.fps_numerator = static_cast<ogg_uint32_t>(layout.fps);
    info.fps_denominator = 1;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = layout.quality;
    // The low `shift` bits of a granule count the frames since the last keyframe, so they must
    // hold keyframeEvery: 64 keeps a shift of 6, and 100 makes it 7.
    int shift = 6;
    while ((1 << shift) < layout.keyframeEvery)
        ++shift;
    info.keyframe_granule_shift = shift;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder) throw std::runtime_error("theora encoder");
    ogg_uint32_t every = static_cast<ogg_uint32_t>(std::max(layout.keyframeEvery, 1));
    th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &every, sizeof every);
    int fastest = 0;
    // The speed level is set to the encoder's fastest only when the encoder reports what that
    // level is.
    if (th_encode_ctl(encoder, TH_ENCCTL_GET_SPLEVEL_MAX, &fastest, sizeof fastest) == 0)
        th_encode_ctl(encoder, TH_ENCCTL_SET_SPLEVEL, &fastest, sizeof fastest);

    const double fps = layout.fps;
    PageCollector pages(1234, [shift, fps](int64_t granule) {
        // The high bits give the keyframe's number and the low bits the frames since it, so their
        // sum counts frames from 1. With shift 6, granule (3<<6)|2 = 194 gives frame 5, which
        // plays at 4/fps seconds.
        const int64_t frame = (granule >> shift) + (granule & ((int64_t{1} << shift) - 1));
        return static_cast<double>(frame - 1) / fps;
    });
    Stream out;
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        // The first header has a page of its own.
        pages.Add(packet, first ? out.bos : out.headers, first);
        first = false;
    }
    // Flushing here ends the headers on a page of their own, so the first data page holds no
    // header.
    pages.Flush(out.headers);

    struct Packet {
        std::vector<uint8_t> bytes;
        int64_t granule;
    };
    std::vector<Packet> packets;
    const int fw = static_cast<int>(info.frame_width), fh = static_cast<int>(info.frame_height);
    std::vector<uint8_t> luma(static_cast<size_t>(fw) * fh), cb(luma.size() / 4), cr(luma.size() / 4);
    std::vector<uint32_t> rgb(static_cast<size_t>(layout.width) * layout.height);
    // Coordinates are clamped into the picture, so the padding out to the frame size repeats the
    // edge pixels.
    const auto at = [&](int x, int y) {
        x = std::min(x, layout.width - 1);
        y = std::min(y, layout.height - 1);
        const uint32_t c = rgb[static_cast<size_t>(y) * layout.width + x];
        return std::array<double, 3>{static_cast<double>((c >> 16) & 255),
                                     static_cast<double>((c >> 8) & 255), static_cast<double>(c & 255)};
    };
    for (int i = 0; i < layout.frames; ++i) {
        layout.paint(i, rgb);
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                const auto [r, g, b] = at(x, y);
                // Studio-range luma: black gives 16, and white gives 16 + 219 = 235, since the
                // three weights sum to 219.
                luma[static_cast<size_t>(y) * fw + x] =
                    clampByte(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255);
            }
        for (int y = 0; y < fh / 2; ++y)
            for (int x = 0; x < fw / 2; ++x) {
                // Each chroma sample averages a 2×2 block of pixels, as the 4:2:0 format needs.
                double r = 0, g = 0, b = 0;
                for (int k = 0; k < 4; ++k) {
                    const auto c = at(2 * x + (k & 1), 2 * y + (k >> 1));
                    r += c[0] / 4;
                    g += c[1] / 4;
                    b += c[2] / 4;
                }
                cb[static_cast<size_t>(y) * (fw / 2) + x] =
                    clampByte(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255);
                cr[static_cast<size_t>(y) * (fw / 2) + x] =
                    clampByte(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255);
            }
        th_ycbcr_buffer planes;
        planes[0] = {fw, fh, fw, luma.data()};
        planes[1] = {fw / 2, fh / 2, fw / 2, cb.data()};
        planes[2] = {fw / 2, fh / 2, fw / 2, cr.data()};
        th_encode_ycbcr_in(encoder, planes);
        // Each packet's bytes are copied because its memory belongs to the encoder, and the
        // packets are written again for every repeat.
        while (th_encode_packetout(encoder, 0, &packet) > 0)
            packets.push_back(
                {std::vector<uint8_t>(packet.packet, packet.packet + packet.bytes), packet.granulepos});
    }
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);

    // Packet numbers 0 to 2 are the three headers, so data packets start at 3.
    int64_t number = 3;
    for (int r = 0; r < layout.repeats; ++r)
        for (size_t j = 0; j < packets.size(); ++j) {
            Packet& p = packets[j];
            ogg_packet out_packet{};
            out_packet.packet = p.bytes.data();
            out_packet.bytes = static_cast<long>(p.bytes.size());
            // Adding N << shift moves the keyframe part on by N frames. With 64 frames, repeat 1
            // plays the same packets 64/fps seconds later.
            out_packet.granulepos =
                p.granule + ((static_cast<int64_t>(r) * layout.frames + layout.firstFrame) << shift);
            out_packet.packetno = number++;
            // Only the very last packet of the last repeat ends the stream.
            out_packet.e_o_s = r + 1 == layout.repeats && j + 1 == packets.size();
            pages.Add(out_packet, out.data, false);
        }
    pages.Flush(out.data);
    return out;
}

Stream vorbisStream(const MovieSoundTrack& sound) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, sound.channels, sound.rate, 0.4f) != 0)
        throw std::runtime_error("vorbis encoder");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    const double rate = sound.rate;
    // A Vorbis granule counts samples, so seconds are the granule divided by the rate.
    PageCollector pages(77, [rate](int64_t granule) { return static_cast<double>(granule) / rate; });
    Stream out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // The first header is flushed onto the begin page alone, and the other two are then flushed
    // onto header pages of their own.
    pages.Add(header, out.bos, true);
    pages.Add(headerComment, out.headers, false);
    pages.Add(headerCode, out.headers, false);
    pages.Flush(out.headers);
    const int frames = static_cast<int>(sound.samples.size() / sound.channels);
    // The offset is in samples: a negative startSeconds gives the first packets negative granules,
    // and a positive one delays the whole sound.
    const auto shift = static_cast<int64_t>(std::llround(sound.startSeconds * rate));
    // A start before the picture's is told by the first page alone: it ends
    // only once its granule position is no longer below 0.
    bool firstPage = shift < 0;
    // A page ends at least every second, as muxers end them: a quiet second
    // takes a few bytes.
    int64_t pageEnd = shift + sound.rate;
    // The last turn writes no samples, which ends the stream.
    for (int at = 0;; at += 1024) {
        // With 2500 frames the turns write 1024, 1024 and 452 samples, then 0, which marks the end
        // for the encoder.
        const int n = std::max(0, std::min(1024, frames - at));
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < sound.channels; ++c)
                    buffer[c][i] = sound.samples[static_cast<size_t>(at + i) * sound.channels + c];
        }
        vorbis_analysis_wrote(&dsp, n);
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                packet.granulepos += shift;
                // For a start of -0.5 s at 44100 Hz, the offset is -22050, and packets are held
                // until one reaches granule 0. That packet ends the first page, carrying all the
                // held packets with it.
                const bool hold = firstPage && packet.granulepos < 0;
                const bool end = (firstPage && !hold) || packet.granulepos >= pageEnd;
                // The page target moves on one second each time it is reached: with offset 0 and
                // 44100 Hz, 44100, then 88200, and so on.
                if (packet.granulepos >= pageEnd) pageEnd += sound.rate;
                pages.Add(packet, out.data, end, hold);
                firstPage = hold;
            }
        }
        // The loop breaks only after the empty turn, so the blocks and packets it releases are
        // written first.
        if (n <= 0) break;
    }
    pages.Flush(out.data);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// The pages of a file as they are: its first page, the pages of its other
// headers (their granule position 0) and its data pages, timed by the rate
// its first header names.
Stream vorbisPages(const std::vector<uint8_t>& file) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole file goes to the sync layer at once, so pageout can give every page in turn.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    Stream out;
    double rate = 1, last = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (ogg_page_serialno(&page) == 1234)
            throw std::runtime_error("the sound's stream takes the picture's serial");
        if (ogg_page_bos(&page)) {
            // The identification header holds the rate as a little-endian 32-bit value at bytes 12
            // to 15, after the packet type, "vorbis", the version and the channel count.
            if (page.body_len >= 16)
                rate = static_cast<double>(
                    static_cast<uint32_t>(page.body[12]) | static_cast<uint32_t>(page.body[13]) << 8 |
                    static_cast<uint32_t>(page.body[14]) << 16 | static_cast<uint32_t>(page.body[15]) << 24);
            out.bos.push_back(pageOf(page, 0));
            continue;
        }
        const int64_t granule = ogg_page_granulepos(&page);
        if (granule == 0) {
            out.headers.push_back(pageOf(page, 0));
            continue;
        }
        // Pages with no finished packet (granule -1) keep the time of the page before them.
        if (granule > 0) last = static_cast<double>(granule) / rate;
        out.data.push_back(pageOf(page, last));
    }
    ogg_sync_clear(&sync);
    return out;
}

void append(std::vector<uint8_t>& out, const std::vector<Page>& pages) {
    for (const Page& p : pages)
        out.insert(out.end(), p.bytes.begin(), p.bytes.end());
}

}  // namespace

std::vector<uint8_t> MakeMovie(const MovieLayout& layout) {
    const Stream video = theoraStream(layout);
    std::vector<uint8_t> out;
    if (!layout.sound) {
        append(out, video.bos);
        append(out, video.headers);
        append(out, video.data);
        return out;
    }
    const Stream sound =
        layout.sound->oggVorbis.empty() ? vorbisStream(*layout.sound) : vorbisPages(layout.sound->oggVorbis);
    // sound.first decides which begin page comes first, and which stream comes first among the
    // headers.
    const bool soundFirst = layout.sound->first;
    const Stream& a = soundFirst ? sound : video;
    const Stream& b = soundFirst ? video : sound;
    append(out, a.bos);
    append(out, b.bos);
    append(out, a.headers);
    append(out, b.headers);
    // The data pages in the order of their times, as a muxer writes them.
    size_t i = 0, j = 0;
    while (i < a.data.size() || j < b.data.size()) {
        // On equal times the page from `a` goes first, so the stream written first keeps its
        // place.
        const bool takeA =
            j >= b.data.size() || (i < a.data.size() && a.data[i].seconds <= b.data[j].seconds);
        const Page& p = takeA ? a.data[i++] : b.data[j++];
        out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    }
    return out;
}

std::vector<uint8_t> SolidColourMovie(int width, int height, int fps, const std::vector<uint32_t>& colours) {
    MovieLayout layout;
    layout.width = width;
    layout.height = height;
    layout.fps = fps;
    layout.frames = static_cast<int>(colours.size());
    layout.quality = 63;
    // Each frame is filled with its own colour. The lambda refers to the colours by reference,
    // which holds because MakeMovie runs before this function returns.
    layout.paint = [&](int frame, std::vector<uint32_t>& pixels) {
        std::fill(pixels.begin(), pixels.end(), colours[static_cast<size_t>(frame)]);
    };
    return MakeMovie(layout);
}

namespace {

MovieLayout grainLayout(int repeats) {
    MovieLayout layout;
    layout.width = 64;
    layout.height = 48;
    layout.frames = 64;
    layout.keyframeEvery = 64;
    layout.quality = 63;
    layout.repeats = repeats;
    layout.paint = [](int frame, std::vector<uint32_t>& pixels) {
        // A linear congruential sequence, seeded per frame, gives each frame its own noise, which
        // the encoder can barely compress.
        uint32_t seed = 1 + static_cast<uint32_t>(frame);
        for (uint32_t& p : pixels) {
            seed = seed * 1103515245 + 12345;
            // The top 24 bits of the seed become the pixel's RGB.
            p = seed >> 8;
        }
    };
    return layout;
}

}  // namespace

std::vector<uint8_t> GrainMovieOfAtLeast(size_t bytes) {
    // Repeats only copy the data packets, so twice - once is the size of one repeat. With 100 KB
    // for one repeat and 190 KB for two, each repeat is 90 KB, and 1 MB asks for 12 repeats, about
    // 1.09 MB.
    const size_t once = MakeMovie(grainLayout(1)).size();
    const size_t twice = MakeMovie(grainLayout(2)).size();
    return MakeMovie(grainLayout(static_cast<int>(bytes / (twice - once)) + 1));
}
