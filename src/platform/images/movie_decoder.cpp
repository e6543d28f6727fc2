#include "platform/images/movie_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "base/size_limits.h"
#include "platform/libraries/theora_library.h"

namespace platform {

namespace {

constexpr int kHeaderPackets = 3;

// A damaged file ends where "OggS" that begin no page took more than this
// of checksums.
constexpr OggPageBounds kMovieBounds{.falsePageBytes = kMaxOggFalsePageBytes};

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
    OggPages_End(m.pages);
    m.hasTheora = m.hasVorbis = false;
    m.lastFrame = -1;
    m.ended = false;
    m.frameReady = false;
}

void pageIn(MovieDecoder& m, ogg_page* page) {
    if (m.hasTheora && ogg_page_serialno(page) == m.theoraSerial) ogg_stream_pagein(&m.theoraStream, page);
}

bool nextVideoPacket(MovieDecoder& m, ogg_packet* packet) {
    for (;;) {
        const int r = ogg_stream_packetout(&m.theoraStream, packet);
        if (r == 1) return true;
        if (r < 0) continue;
        ogg_page page;
        if (!OggPages_Next(m.pages, &page)) return false;
        pageIn(m, &page);
    }
}

bool isKeyframe(const ogg_packet& packet) {
    // A data packet's first bit is 0, and its second is 0 for a frame coded
    // alone; a packet without bytes repeats the frame before.
    return packet.bytes > 0 && (packet.packet[0] & 0xC0) == 0;
}

// Whether a packet starts on the page: one that goes on from the page before
// holds the end of that packet first, and another starts only after it.
bool pageStartsAPacket(const ogg_page& page) {
    const int segments = page.header[26];
    if (!ogg_page_continued(&page)) return segments > 0;
    for (int i = 0; i < segments; ++i)
        if (page.header[27 + i] < 255) return i + 1 < segments;
    return false;
}

// False when the page does not fit in the room or in memory: the movie then
// plays without its sound.
bool copyPage(const ogg_page& page, MovieSoundCopy& sound) {
    const auto size = static_cast<int64_t>(page.header_len + page.body_len);
    if (static_cast<int64_t>(sound.bytes.size()) + size > sound.room) return false;
    try {
        sound.bytes.insert(sound.bytes.end(), page.header, page.header + page.header_len);
        sound.bytes.insert(sound.bytes.end(), page.body, page.body + page.body_len);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The frame a granule position names, counted from 0 at the file's time 0:
// the last keyframe's number in the high bits, the frames since it in the
// low; streams of version 3.2.1 on count the first frame as 1.
int64_t frameOfGranule(const th_info& info, int64_t granule) {
    const int shift = info.keyframe_granule_shift;
    const int64_t frame = (granule >> shift) + (granule & ((int64_t{1} << shift) - 1));
    const bool fromOne = info.version_major > 3 || (info.version_major == 3 && info.version_minor > 2) ||
                         (info.version_major == 3 && info.version_minor == 2 && info.version_subminor >= 1);
    return fromOne ? frame - 1 : frame;
}

// One pass over the file: the data packets of the video stream, one per
// frame (dropped frames included), where the first stands in time, the
// keyframes to seek from, and, when asked, the pages of the sound's stream.
// False when it stopped because the game is to end (a file of 1 GiB takes
// seconds).
bool scan(MovieDecoder& m, MovieSoundCopy* sound) {
    OggPages pages;
    OggPageBounds bounds = kMovieBounds;
    bounds.stopWhenDue = true;
    OggPages_Start(pages, m.image->data(), m.image->size(), bounds);
    ogg_stream_state stream;
    ogg_stream_init(&stream, m.theoraSerial);
    int64_t packets = 0;
    // The last page on which a packet started, and that packet's number.
    bool started = false;
    MovieKeyframe start;
    const bool copySound = sound && m.hasVorbis;
    bool soundFits = copySound;
    bool timed = false;
    ogg_page page;
    ogg_packet packet;
    while (OggPages_Next(pages, &page)) {
        const size_t at = pages.pageAt;
        const int serial = ogg_page_serialno(&page);
        if (soundFits && serial == m.vorbisSerial) soundFits = copyPage(page, *sound);
        if (serial != m.theoraSerial) continue;
        const int64_t firstHere = packets + (ogg_page_continued(&page) ? 1 : 0);
        const bool startsHere = pageStartsAPacket(page);
        ogg_stream_pagein(&stream, &page);
        int out;
        while ((out = ogg_stream_packetout(&stream, &packet)) != 0) {
            if (out < 0) continue;
            const bool fromHere = startsHere && packets >= firstHere;
            const MovieKeyframe from{packets - kHeaderPackets, fromHere ? at : start.pageAt,
                                     fromHere ? firstHere : start.firstPacket};
            if (packets >= kHeaderPackets && isKeyframe(packet) && (fromHere || started) &&
                (m.keyframes.empty() || from.pageAt >= m.keyframes.back().pageAt + kKeyframeSpacing))
                m.keyframes.push_back(from);
            ++packets;
        }
        // The first page that ends frames and says when the last of them
        // stands tells when the first one does.
        const int64_t granule = ogg_page_granulepos(&page);
        if (!timed && granule >= 0 && packets > kHeaderPackets) {
            timed = true;
            m.firstFrameTime =
                std::max<int64_t>(frameOfGranule(m.info, granule) - (packets - kHeaderPackets - 1), 0);
        }
        if (startsHere) {
            started = true;
            start.pageAt = at;
            start.firstPacket = firstHere;
        }
    }
    ogg_stream_clear(&stream);
    m.keyframes.shrink_to_fit();
    m.totalFrames = std::max<int64_t>(packets - kHeaderPackets, 0);
    if (copySound && !soundFits) sound->bytes = {};
    return !pages.stopped;
}

bool isVorbisHeader(const ogg_packet& packet) {
    return packet.bytes >= 7 && std::memcmp(packet.packet, "\x01vorbis", 7) == 0;
}

// The first pages of an Ogg file start its streams: the movie's picture is
// the first Theora stream among them, its sound the first Vorbis stream.
bool readHeaders(MovieDecoder& m) {
    ogg_page page;
    ogg_packet packet;
    int theoraHeaders = 0;
    while (OggPages_Next(m.pages, &page)) {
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
            continue;
        }
        if (!m.hasVorbis && isVorbisHeader(packet)) {
            m.hasVorbis = true;
            m.vorbisSerial = ogg_page_serialno(&page);
        }
        ogg_stream_clear(&test);
    }
    if (!m.hasTheora) return false;
    while (theoraHeaders < kHeaderPackets) {
        const int r = ogg_stream_packetout(&m.theoraStream, &packet);
        if (r < 0) continue;
        if (r == 0) {
            if (!OggPages_Next(m.pages, &page)) return false;
            pageIn(m, &page);
            continue;
        }
        if (Theora().th_decode_headerin(&m.info, &m.comment, &m.setup, &packet) <= 0) return false;
        ++theoraHeaders;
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
// when the movie loaded, and its frames and keyframes were found then.
bool openMovie(MovieDecoder& m, MovieImage image, bool rewind, MovieSoundCopy* sound) {
    const int64_t frameCount = m.totalFrames;
    std::vector<MovieKeyframe> keyframes = std::move(m.keyframes);
    const int64_t decoded = m.framesDecoded;
    closeAll(m);
    m.keyframes.clear();
    m.framesDecoded = decoded;
    m.image = std::move(image);
    if (!m.image) return false;
    // The decoder is loaded by the first movie; without it no movie is read.
    if (!Theora_Library()) return false;
    OggPages_Start(m.pages, m.image->data(), m.image->size(), kMovieBounds);
    Theora().th_info_init(&m.info);
    Theora().th_comment_init(&m.comment);
    m.theoraStarted = true;
    if (!readHeaders(m) || !pictureFits(m.info)) return false;
    if (rewind) {
        m.totalFrames = frameCount;
        m.keyframes = std::move(keyframes);
    } else if (!scan(m, sound)) {
        errno = ECANCELED;
        return false;
    }
    const int64_t held =
        decoderBytes(m.info) + static_cast<int64_t>(m.keyframes.capacity() * sizeof(MovieKeyframe));
    if (!rewind && gfx::HeldImageBytes() + held > CeilingInForce(LowerableCeiling::HeldImageBytes))
        return false;
    m.decoder = Theora().th_decode_alloc(&m.info, m.setup);
    if (!m.decoder) return false;
    gfx::CountImageBytes(held);
    m.countedDecoderBytes = held;
    return true;
}

// Decoding starts again at a keyframe: the file is read from the page on
// which its packet starts, and the packets before it on that page are passed.
bool restartAt(MovieDecoder& m, const MovieKeyframe& keyframe) {
    OggPages_Restart(m.pages, keyframe.pageAt);
    ogg_stream_reset(&m.theoraStream);
    m.ended = false;
    m.frameReady = false;
    ogg_packet packet;
    for (int64_t number = keyframe.firstPacket; number < keyframe.frame + kHeaderPackets; ++number) {
        if (!nextVideoPacket(m, &packet)) {
            m.ended = true;
            return false;
        }
    }
    m.lastFrame = keyframe.frame - 1;
    return true;
}

}  // namespace

bool Movie_Open(MovieDecoder& m, MovieImage image, MovieSoundCopy* sound) {
    return openMovie(m, std::move(image), false, sound);
}

bool Movie_Rewind(MovieDecoder& m) {
    return openMovie(m, m.image, true, nullptr);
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
        ++m.framesDecoded;
        if (r == 0) m.frameReady = true;
    }
    return m.lastFrame >= 0;
}

bool Movie_SeekTo(MovieDecoder& m, int64_t frame) {
    if (!m.decoder) return false;
    // The last keyframe at or before the frame.
    const auto after = std::upper_bound(m.keyframes.begin(), m.keyframes.end(), frame,
                                        [](int64_t f, const MovieKeyframe& k) { return f < k.frame; });
    const MovieKeyframe* keyframe = after == m.keyframes.begin() ? nullptr : &*(after - 1);
    const bool onTheWay = m.lastFrame <= frame && (!keyframe || m.lastFrame >= keyframe->frame);
    if (!onTheWay) {
        if (!keyframe || !restartAt(m, *keyframe)) {
            // A damaged file may not start again where its keyframes said:
            // then from its start, as it plays.
            if (!Movie_Rewind(m)) return false;
        }
    }
    return Movie_DecodeTo(m, frame);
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

double Movie_StartSeconds(const MovieDecoder& m) {
    if (m.info.fps_numerator == 0) return 0;
    return static_cast<double>(m.firstFrameTime) * m.info.fps_denominator / m.info.fps_numerator;
}

int64_t Movie_FrameMicroseconds(const MovieDecoder& m) {
    if (m.info.fps_numerator == 0) return 0;
    return int64_t{1000000} * m.info.fps_denominator / m.info.fps_numerator;
}

}  // namespace platform
