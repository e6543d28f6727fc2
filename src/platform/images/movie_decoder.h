// Decoder of Ogg movies held in memory: Theora video. The Vorbis sound of the
// same file is handed out as a stream of its own, which the mixer decodes
// while the movie plays. Internal to the platform. It never reads outside the
// file image; a damaged file ends its stream where the damage starts, and
// where "OggS" that begin no page took more than kMaxOggFalsePageBytes of
// checksums.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/graphics_internal.h"
#include "platform/images/ogg_pages.h"

namespace platform {

// The file stays held, counted in the budget of images held, while the movie is.
using MovieImage = std::shared_ptr<const gfx::CountedBytes>;

// Where decoding may start again: a keyframe, the page on which its packet
// starts, and the number of the first packet that starts on that page (the
// three headers counted, so the packet of frame f is f + 3).
struct MovieKeyframe {
    int64_t frame = 0;
    size_t pageAt = 0;
    int64_t firstPacket = 0;
};

struct MovieDecoder {
    MovieImage image;
    // What the decoder library holds for the frames, and the keyframes, counted in that budget too.
    int64_t countedDecoderBytes = 0;
    // The file's pages as the picture is decoded.
    OggPages pages;

    int theoraSerial = 0;
    bool hasTheora = false;
    ogg_stream_state theoraStream{};
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    bool theoraStarted = false;  // info and comment made; the decoder library is open

    // The first Vorbis stream of the file, if it has one.
    int vorbisSerial = 0;
    bool hasVorbis = false;

    // In the order of the file, at least kKeyframeSpacing bytes apart.
    std::vector<MovieKeyframe> keyframes;

    int64_t lastFrame = -1;   // the last frame given to the decoder; -1 before the first
    int64_t totalFrames = 0;  // from the last granule position of the video stream
    // Where the first frame stands in the file's time, in frames, from the
    // granule positions of the video stream: a stream may start later than
    // others beside it.
    int64_t firstFrameTime = 0;
    bool ended = false;       // no more video packets
    bool frameReady = false;  // the decoder holds a decoded frame to put out
    // Frames given to the decoder library since the movie was loaded: what
    // playing and seeking cost.
    int64_t framesDecoded = 0;

    MovieDecoder() = default;
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;
    ~MovieDecoder();
};

// Keyframes nearer than this in the file than the last one kept are not
// kept: the keyframes then take at most a small part of the file's size,
// however a file is made, and decoding from the one before costs only the
// frames of those few bytes.
constexpr size_t kKeyframeSpacing = 4096;

// The movie's sound, copied out for the mixer: the pages of its Vorbis stream,
// which make an Ogg Vorbis file of their own. Empty when the file has no
// sound or when the sound would take more than `room` bytes.
struct MovieSoundCopy {
    int64_t room = 0;
    std::vector<uint8_t> bytes;
};

// The first bytes are an Ogg page that starts a Theora stream.
bool Movie_LooksLikeTheora(const uint8_t* data, size_t size);
// Reads the headers, counts the frames and notes the keyframes; false for a
// file without a Theora stream that can be decoded, with a picture too large,
// or whose decoder would take the images held past their budget. With a
// sound copy, the sound's stream is copied into it.
bool Movie_Open(MovieDecoder& movie, MovieImage image, MovieSoundCopy* sound = nullptr);
// Back to the first frame, as just opened.
bool Movie_Rewind(MovieDecoder& movie);
// Decodes on until frame index `frame` (or the last frame of the file) was
// given to the decoder; false when the stream holds no further frame.
bool Movie_DecodeTo(MovieDecoder& movie, int64_t frame);
// Makes frame index `frame` the decoded frame, the same picture that playing
// through to it gives: decoding on from where the decoder stands when no
// keyframe lies between, else from the last keyframe before the frame.
bool Movie_SeekTo(MovieDecoder& movie, int64_t frame);
// The decoded frame's picture as opaque 0xAARRGGBB pixels, width x height.
void Movie_CopyFrame(MovieDecoder& movie, uint32_t* pixels, int width, int height);
// The picture size and the frame time in microseconds.
int Movie_Width(const MovieDecoder& movie);
int Movie_Height(const MovieDecoder& movie);
int64_t Movie_FrameMicroseconds(const MovieDecoder& movie);
// The seconds of the file's time at which the first frame stands.
double Movie_StartSeconds(const MovieDecoder& movie);

}  // namespace platform
