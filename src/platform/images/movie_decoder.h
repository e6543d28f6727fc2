// Decoder of Ogg movies held in memory: Theora video, with the Vorbis sound
// of the same file when it has one. Internal to the platform. It never reads
// outside the file image; a damaged file ends its stream where the damage
// starts.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/graphics_internal.h"

namespace platform {

// The file stays held, counted in the budget of images held, while the movie is.
using MovieImage = std::shared_ptr<const gfx::CountedBytes>;

struct MovieDecoder {
    MovieImage image;
    // What the decoder library holds for the frames, counted in that budget too.
    int64_t countedDecoderBytes = 0;
    size_t feedPosition = 0;
    ogg_sync_state sync{};
    bool syncOpen = false;

    int theoraSerial = 0;
    bool hasTheora = false;
    ogg_stream_state theoraStream{};
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    bool theoraStarted = false;  // info and comment made; the decoder library is open

    int vorbisSerial = 0;
    bool hasVorbis = false;
    bool vorbisReady = false;
    ogg_stream_state vorbisStream{};
    vorbis_info vorbisInfo{};
    vorbis_comment vorbisComment{};
    vorbis_dsp_state vorbisDsp{};
    vorbis_block vorbisBlock{};

    int64_t lastFrame = -1;   // the last frame given to the decoder; -1 before the first
    int64_t totalFrames = 0;  // from the last granule position of the video stream
    bool ended = false;       // no more video packets
    bool frameReady = false;  // the decoder holds a decoded frame to put out

    // The sound decoded so far and not yet taken: interleaved stereo at the
    // file's own rate. Filled only while soundWanted is set.
    bool soundWanted = false;
    std::vector<float> sound;

    MovieDecoder() = default;
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;
    ~MovieDecoder();
};

// The first bytes are an Ogg page that starts a Theora stream.
bool Movie_LooksLikeTheora(const uint8_t* data, size_t size);
// Reads the headers and counts the frames; false for a file without a
// Theora stream that can be decoded, with a picture too large, or whose
// decoder would take the images held past their budget.
bool Movie_Open(MovieDecoder& movie, MovieImage image);
// Back to the first frame, as just opened.
bool Movie_Rewind(MovieDecoder& movie);
// Decodes on until frame index `frame` (or the last frame of the file) was
// given to the decoder; false when the stream holds no further frame.
bool Movie_DecodeTo(MovieDecoder& movie, int64_t frame);
// The decoded frame's picture as opaque 0xAARRGGBB pixels, width x height.
void Movie_CopyFrame(MovieDecoder& movie, uint32_t* pixels, int width, int height);
// The picture size and the frame time in microseconds.
int Movie_Width(const MovieDecoder& movie);
int Movie_Height(const MovieDecoder& movie);
int64_t Movie_FrameMicroseconds(const MovieDecoder& movie);

}  // namespace platform
