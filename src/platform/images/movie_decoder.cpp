#include "platform/images/movie_decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/images/vorbis_headers.h"
#include "platform/libraries/theora_library.h"

namespace platform {

namespace {

constexpr size_t kFeedBytes = 65536;
// Sound decoded ahead of its player is kept for this many seconds at most.
constexpr int64_t kSoundSecondsKept = 4;

void closeAll(MovieDecoder& m) {
    // Nothing of the decoder's was made before the library was opened.
    if (m.theoraStarted) {
        if (m.decoder) Theora().th_decode_free(m.decoder);
        if (m.setup) Theora().th_setup_free(m.setup);
        Theora().th_info_clear(&m.info);
        Theora().th_comment_clear(&m.comment);
        m.theoraStarted = false;
    }
    m.decoder = nullptr;
    m.setup = nullptr;
    gfx::CountImageBytes(-m.countedDecoderBytes);
    m.countedDecoderBytes = 0;
    if (m.hasTheora) ogg_stream_clear(&m.theoraStream);
    if (m.vorbisReady) {
        vorbis_block_clear(&m.vorbisBlock);
        vorbis_dsp_clear(&m.vorbisDsp);
    }
    vorbis_comment_clear(&m.vorbisComment);
    vorbis_info_clear(&m.vorbisInfo);
    if (m.hasVorbis) ogg_stream_clear(&m.vorbisStream);
    if (m.syncOpen) ogg_sync_clear(&m.sync);
    m.syncOpen = m.hasTheora = m.hasVorbis = m.vorbisReady = false;
    m.feedPosition = 0;
    m.lastFrame = -1;
    m.ended = false;
    m.frameReady = false;
    m.sound.clear();
}

bool feed(ogg_sync_state& sync, const gfx::CountedBytes& data, size_t& position) {
    if (position >= data.size()) return false;
    const size_t n = std::min(kFeedBytes, data.size() - position);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(n));
    if (!buffer) return false;
    std::memcpy(buffer, data.data() + position, n);
    ogg_sync_wrote(&sync, static_cast<long>(n));
    position += n;
    return true;
}

bool nextPage(ogg_sync_state& sync, const gfx::CountedBytes& data, size_t& position, ogg_page* page) {
    for (;;) {
        const int r = ogg_sync_pageout(&sync, page);
        if (r == 1) return true;
        if (r == 0 && !feed(sync, data, position)) return false;
    }
}

bool nextPage(MovieDecoder& m, ogg_page* page) {
    return nextPage(m.sync, *m.image, m.feedPosition, page);
}

void takeSound(MovieDecoder& m) {
    ogg_packet packet;
    while (ogg_stream_packetout(&m.vorbisStream, &packet) == 1) {
        if (!m.vorbisReady || !m.soundWanted) continue;
        if (vorbis_synthesis(&m.vorbisBlock, &packet) != 0) continue;
        vorbis_synthesis_blockin(&m.vorbisDsp, &m.vorbisBlock);
        float** pcm = nullptr;
        int frames;
        while ((frames = vorbis_synthesis_pcmout(&m.vorbisDsp, &pcm)) > 0) {
            const int channels = m.vorbisInfo.channels;
            for (int i = 0; i < frames; ++i) {
                const float left = pcm[0][i];
                const float right = channels > 1 ? pcm[1][i] : left;
                m.sound.push_back(left);
                m.sound.push_back(right);
            }
            vorbis_synthesis_read(&m.vorbisDsp, frames);
        }
        const size_t kept = static_cast<size_t>(kSoundSecondsKept * std::max<long>(m.vorbisInfo.rate, 1) * 2);
        if (m.sound.size() > kept)
            m.sound.erase(m.sound.begin(), m.sound.end() - static_cast<ptrdiff_t>(kept));
    }
}

void pageIn(MovieDecoder& m, ogg_page* page) {
    const int serial = ogg_page_serialno(page);
    if (m.hasTheora && serial == m.theoraSerial) {
        ogg_stream_pagein(&m.theoraStream, page);
    } else if (m.hasVorbis && serial == m.vorbisSerial) {
        ogg_stream_pagein(&m.vorbisStream, page);
        takeSound(m);
    }
}

bool nextVideoPacket(MovieDecoder& m, ogg_packet* packet) {
    for (;;) {
        const int r = ogg_stream_packetout(&m.theoraStream, packet);
        if (r == 1) return true;
        if (r < 0) continue;
        ogg_page page;
        if (!nextPage(m, &page)) return false;
        pageIn(m, &page);
    }
}

// The data packets of the video stream: one per frame, dropped frames included.
int64_t countFrames(const MovieDecoder& m) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    ogg_stream_init(&stream, m.theoraSerial);
    size_t position = 0;
    int64_t packets = 0;
    ogg_page page;
    ogg_packet packet;
    while (nextPage(sync, *m.image, position, &page)) {
        if (ogg_page_serialno(&page) != m.theoraSerial) continue;
        ogg_stream_pagein(&stream, &page);
        int r;
        while ((r = ogg_stream_packetout(&stream, &packet)) != 0)
            if (r == 1) ++packets;
    }
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return std::max<int64_t>(packets - 3, 0);
}

bool readHeaders(MovieDecoder& m) {
    ogg_page page;
    ogg_packet packet;
    int theoraHeaders = 0, vorbisHeaders = 0;
    while (nextPage(m, &page)) {
        if (!ogg_page_bos(&page)) {
            pageIn(m, &page);
            break;
        }
        ogg_stream_state test;
        ogg_stream_init(&test, ogg_page_serialno(&page));
        ogg_stream_pagein(&test, &page);
        if (ogg_stream_packetout(&test, &packet) != 1) {
            ogg_stream_clear(&test);
            continue;
        }
        if (!m.hasTheora && Theora().th_decode_headerin(&m.info, &m.comment, &m.setup, &packet) > 0) {
            std::memcpy(&m.theoraStream, &test, sizeof(test));
            m.hasTheora = true;
            m.theoraSerial = ogg_page_serialno(&page);
            theoraHeaders = 1;
        } else if (!m.hasVorbis && vorbis_synthesis_headerin(&m.vorbisInfo, &m.vorbisComment, &packet) == 0) {
            std::memcpy(&m.vorbisStream, &test, sizeof(test));
            m.hasVorbis = true;
            m.vorbisSerial = ogg_page_serialno(&page);
            vorbisHeaders = 1;
        } else {
            ogg_stream_clear(&test);
        }
    }
    if (!m.hasTheora) return false;
    bool soundHeadersGood = true;
    while (theoraHeaders < 3 || (m.hasVorbis && soundHeadersGood && vorbisHeaders < 3)) {
        while (theoraHeaders < 3) {
            const int r = ogg_stream_packetout(&m.theoraStream, &packet);
            if (r == 0) break;
            if (r < 0) continue;
            if (Theora().th_decode_headerin(&m.info, &m.comment, &m.setup, &packet) <= 0) return false;
            ++theoraHeaders;
        }
        while (m.hasVorbis && soundHeadersGood && vorbisHeaders < 3) {
            const int r = ogg_stream_packetout(&m.vorbisStream, &packet);
            if (r == 0) break;
            if (r < 0) continue;
            // A set-up header past the codebooks' ceilings never reaches the
            // library: the movie plays without its sound.
            if (vorbisHeaders == 2 &&
                Vorbis_SetupHeldBytes(packet.packet, static_cast<size_t>(packet.bytes), m.vorbisInfo.channels,
                                      vorbis_info_blocksize(&m.vorbisInfo, 1)) < 0)
                soundHeadersGood = false;
            else if (vorbis_synthesis_headerin(&m.vorbisInfo, &m.vorbisComment, &packet) != 0)
                soundHeadersGood = false;
            ++vorbisHeaders;
        }
        if (theoraHeaders >= 3 && (!m.hasVorbis || !soundHeadersGood || vorbisHeaders >= 3)) break;
        if (!nextPage(m, &page)) {
            if (theoraHeaders < 3) return false;
            soundHeadersGood = false;
            break;
        }
        const int serial = ogg_page_serialno(&page);
        if (serial == m.theoraSerial) {
            ogg_stream_pagein(&m.theoraStream, &page);
        } else if (m.hasVorbis && serial == m.vorbisSerial) {
            ogg_stream_pagein(&m.vorbisStream, &page);
        }
    }
    if (m.hasVorbis && soundHeadersGood && vorbisHeaders >= 3 &&
        vorbis_synthesis_init(&m.vorbisDsp, &m.vorbisInfo) == 0) {
        vorbis_block_init(&m.vorbisDsp, &m.vorbisBlock);
        m.vorbisReady = true;
    }
    return true;
}

// What the decoder library holds for frames of this size, from the layout it
// uses: four frames of the three planes with their borders for motion, and
// the coefficients and tokens of each 8 x 8 block. Taken high rather than low.
int64_t decoderBytes(const th_info& info) {
    const int64_t luma = (int64_t{info.frame_width} + 64) * (int64_t{info.frame_height} + 64);
    const int64_t chromaQuarters = info.pixel_fmt == TH_PF_444 ? 8 : info.pixel_fmt == TH_PF_422 ? 4 : 2;
    const int64_t samples = luma + luma * chromaQuarters / 4;
    return samples * 4 + samples / 64 * 512;
}

bool pictureFits(const th_info& info) {
    return gfx::SizeIsAcceptable(info.frame_width, info.frame_height) &&
           gfx::SizeIsAcceptable(info.pic_width, info.pic_height) &&
           int64_t{info.pic_x} + info.pic_width <= info.frame_width &&
           int64_t{info.pic_y} + info.pic_height <= info.frame_height && info.fps_numerator > 0 &&
           info.fps_denominator > 0;
}

uint8_t clampByte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

MovieDecoder::~MovieDecoder() {
    closeAll(*this);
}

bool Movie_LooksLikeTheora(const uint8_t* data, size_t size) {
    static const char kTheoraId[] = "\x80theora";
    if (size < 64 || std::memcmp(data, "OggS", 4) != 0) return false;
    const size_t limit = std::min<size_t>(size, 256) - 7;
    for (size_t i = 0; i < limit; ++i)
        if (std::memcmp(data + i, kTheoraId, 7) == 0) return true;
    return false;
}

namespace {

// A rewind opens the same file again: its decoder was counted in the budget
// when the movie loaded, and its frames were counted then too.
bool openMovie(MovieDecoder& m, MovieImage image, bool rewind) {
    const bool wanted = m.soundWanted;
    const int64_t frameCount = m.totalFrames;
    closeAll(m);
    m.soundWanted = wanted;
    m.image = std::move(image);
    if (!m.image) return false;
    // The decoder is loaded by the first movie; without it no movie is read.
    if (!Theora_Library()) return false;
    ogg_sync_init(&m.sync);
    m.syncOpen = true;
    Theora().th_info_init(&m.info);
    Theora().th_comment_init(&m.comment);
    m.theoraStarted = true;
    vorbis_info_init(&m.vorbisInfo);
    vorbis_comment_init(&m.vorbisComment);
    if (!readHeaders(m) || !pictureFits(m.info)) return false;
    const int64_t held = decoderBytes(m.info);
    if (!rewind && gfx::HeldImageBytes() + held > kMaxHeldImageBytes) return false;
    m.decoder = Theora().th_decode_alloc(&m.info, m.setup);
    if (!m.decoder) return false;
    gfx::CountImageBytes(held);
    m.countedDecoderBytes = held;
    m.totalFrames = rewind ? frameCount : countFrames(m);
    return true;
}

}  // namespace

bool Movie_Open(MovieDecoder& m, MovieImage image) {
    return openMovie(m, std::move(image), false);
}

bool Movie_Rewind(MovieDecoder& m) {
    return openMovie(m, m.image, true);
}

bool Movie_DecodeTo(MovieDecoder& m, int64_t frame) {
    if (!m.decoder) return false;
    while (m.lastFrame < frame && !m.ended) {
        ogg_packet packet;
        if (!nextVideoPacket(m, &packet)) {
            m.ended = true;
            break;
        }
        ogg_int64_t granule = 0;
        const int r = Theora().th_decode_packetin(m.decoder, &packet, &granule);
        ++m.lastFrame;
        if (r == 0) m.frameReady = true;
    }
    return m.lastFrame >= 0;
}

void Movie_CopyFrame(MovieDecoder& m, uint32_t* pixels, int width, int height) {
    if (!m.decoder || !m.frameReady) return;
    th_ycbcr_buffer planes;
    if (Theora().th_decode_ycbcr_out(m.decoder, planes) != 0) return;
    const int xShift = m.info.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int yShift = m.info.pixel_fmt == TH_PF_420 ? 1 : 0;
    const int w = std::min<int>(width, static_cast<int>(m.info.pic_width));
    const int h = std::min<int>(height, static_cast<int>(m.info.pic_height));
    auto sample = [](const th_img_plane& plane, int x, int y) {
        x = std::clamp(x, 0, plane.width - 1);
        y = std::clamp(y, 0, plane.height - 1);
        return static_cast<int>(plane.data[static_cast<ptrdiff_t>(y) * plane.stride + x]);
    };
    for (int y = 0; y < h; ++y) {
        const int fy = static_cast<int>(m.info.pic_y) + y;
        uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * width;
        for (int x = 0; x < w; ++x) {
            const int fx = static_cast<int>(m.info.pic_x) + x;
            const int luma = (sample(planes[0], fx, fy) - 16) * 298;
            const int cb = sample(planes[1], fx >> xShift, fy >> yShift) - 128;
            const int cr = sample(planes[2], fx >> xShift, fy >> yShift) - 128;
            const uint8_t r = clampByte((luma + 409 * cr + 128) >> 8);
            const uint8_t g = clampByte((luma - 100 * cb - 208 * cr + 128) >> 8);
            const uint8_t b = clampByte((luma + 516 * cb + 128) >> 8);
            row[x] = 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
        }
    }
}

int Movie_Width(const MovieDecoder& m) {
    return static_cast<int>(m.info.pic_width);
}

int Movie_Height(const MovieDecoder& m) {
    return static_cast<int>(m.info.pic_height);
}

int64_t Movie_FrameMicroseconds(const MovieDecoder& m) {
    if (m.info.fps_numerator == 0) return 0;
    return int64_t{1000000} * m.info.fps_denominator / m.info.fps_numerator;
}

}  // namespace platform
