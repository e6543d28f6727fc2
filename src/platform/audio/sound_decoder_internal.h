// Shared by the sound decoders of the platform only: sound_decoder.cpp
// detects the format and opens, reads and seeks through its operations; each
// format's file (wav_decoder.cpp, vorbis_decoder.cpp, opus_decoder.cpp,
// mp3_decoder.cpp) holds its operations and its state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/ogg_links.h"
#include "platform/audio/sound_decoder.h"

namespace platform {

// A format's operations on a decoder.
struct SoundFormat {
    // Whether the image's first bytes are the format's.
    bool (*detects)(const std::vector<uint8_t>& image);
    // Opens d over d.image: its state, channels, rate, length, loop points,
    // seekable and stateBytes. like: an open decoder of the same image and
    // format, whose findings the open takes rather than reading the file's
    // structure again, or null. False with lackedRoom when the library would
    // hold more than mostStateBytes; a state made stays for Decoder_Close.
    bool (*open)(SoundDecoder& d, int64_t mostStateBytes, const SoundDecoder* like);
    // As Decoder_Read and Decoder_Seek, on a decoder that has not failed,
    // with frames above 0 and the frame within the sound.
    int64_t (*read)(SoundDecoder& d, float* out, int64_t frames);
    bool (*seek)(SoundDecoder& d, int64_t frame);
};

namespace decoding {

// The formats, each defined in its own file, in the order their first bytes
// are tried. A new format is its file and its name here.
#define ENGINE_SOUND_FORMATS(X) X(kWavFormat) X(kVorbisFormat) X(kOpusFormat) X(kMp3Format)
#define ENGINE_SOUND_FORMAT_DECLARATION(format) extern const SoundFormat format;
ENGINE_SOUND_FORMATS(ENGINE_SOUND_FORMAT_DECLARATION)

// The state of type State made for d, freed by deleting it.
template <typename State>
State& makeState(SoundDecoder& d) {
    auto* state = new State;
    d.state = SoundFormatState(state, [](void* made) { delete static_cast<State*>(made); });
    return *state;
}
template <typename State>
State& stateOf(const SoundDecoder& d) {
    return *static_cast<State*>(d.state.get());
}

// A line of the log: "sound: " and what.
void logRefusal(const char* what);
// "LOOPSTART=123" and "LOOPLENGTH=456" comments; anything after the digits is ignored.
void readLoopComment(const char* comment, size_t length, SoundDecoder& d);
// Whether the image begins with an Ogg page whose packet begins with magic.
bool oggPacketBegins(const std::vector<uint8_t>& image, const char* magic, size_t bytes);
// The links of an Ogg image (Ogg_FindLinks); false, with the reason in the
// log, when it is refused.
bool findOggLinks(const std::vector<uint8_t>& image, std::vector<OggSpan>* links);

// ---- memory readers for the libraries ----

// The bytes a library reads through its callbacks, and its place in them.
struct MemoryReader {
    const uint8_t* data = nullptr;
    size_t bytes = 0;
    size_t offset = 0;
};

// Bytes from the reader's place on.
size_t memoryRead(MemoryReader& r, void* out, size_t bytes);
// Moves a place within the size bytes a library sees (from their start, the
// place or their end, as fseek); the new place, or -1 and no move outside them.
int64_t seekWithin(size_t& offset, int64_t to, int whence, int64_t size);
int64_t memorySeek(MemoryReader& r, int64_t to, int whence);

// ---- folds to stereo ----

// The side each channel stands on, in the channel order that Vorbis names and
// Opus takes over: 3: L C R; 4: FL FR RL RR; 5: FL C FR RL RR; 6: FL C FR
// RL RR LFE; 7: FL C FR SL SR RC LFE; 8: FL C FR SL SR RL RR LFE. The gains
// are opusfile's (a front side whole, the centre and LFE at 1/sqrt 2 to both,
// a surround at cos 30 to its side and sin 30 to the other, the rear centre
// at cos 30/sqrt 2 to both), with its quadraphonic right rear's 0.336 read as
// the 0.366 of its left; each side's gains add up to 1 for 3 and 4 channels
// and to 2 for more, as most mixes hold little behind.
inline constexpr float kStereoFold[6][8][2] = {
    {{0.5858f, 0.0f}, {0.4142f, 0.4142f}, {0.0f, 0.5858f}},
    {{0.4226f, 0.0f}, {0.0f, 0.4226f}, {0.366f, 0.2114f}, {0.2114f, 0.366f}},
    {{0.651f, 0.0f}, {0.46f, 0.46f}, {0.0f, 0.651f}, {0.5636f, 0.3254f}, {0.3254f, 0.5636f}},
    {{0.529f, 0.0f},
     {0.3741f, 0.3741f},
     {0.0f, 0.529f},
     {0.4582f, 0.2645f},
     {0.2645f, 0.4582f},
     {0.3741f, 0.3741f}},
    {{0.4553f, 0.0f},
     {0.322f, 0.322f},
     {0.0f, 0.4553f},
     {0.3943f, 0.2277f},
     {0.2277f, 0.3943f},
     {0.2788f, 0.2788f},
     {0.322f, 0.322f}},
    {{0.3886f, 0.0f},
     {0.2748f, 0.2748f},
     {0.0f, 0.3886f},
     {0.3366f, 0.1943f},
     {0.1943f, 0.3366f},
     {0.3366f, 0.1943f},
     {0.1943f, 0.3366f},
     {0.2748f, 0.2748f}},
};
inline constexpr int kMaxFoldedLayout = 8;

// n frames of sourceChannels channels into stereo; sample(c, i) is channel c
// of frame i. Mono goes to both sides whole. Beyond eight channels no order
// is named, and every channel goes to both sides alike.
template <typename Sample>
void foldToStereo(int sourceChannels, int64_t n, const Sample& sample, float* out) {
    if (sourceChannels <= 2) {
        const int right = sourceChannels - 1;
        for (int64_t i = 0; i < n; ++i) {
            out[2 * i] = sample(0, i);
            out[2 * i + 1] = sample(right, i);
        }
        return;
    }
    const float even = 2.0f / static_cast<float>(sourceChannels);
    for (int64_t i = 0; i < n; ++i) {
        float left = 0, right = 0;
        for (int c = 0; c < sourceChannels; ++c) {
            const float v = sample(c, i);
            if (sourceChannels > kMaxFoldedLayout) {
                left += v * even;
                right += v * even;
                continue;
            }
            left += v * kStereoFold[sourceChannels - 3][c][0];
            right += v * kStereoFold[sourceChannels - 3][c][1];
        }
        out[2 * i] = left;
        out[2 * i + 1] = right;
    }
}

}  // namespace decoding
}  // namespace platform
