// Shared by the sound decoders of the platform only: sound_decoder.cpp
// detects the format and dispatches; wav_decoder.cpp, vorbis_decoder.cpp,
// opus_decoder.cpp and mp3_decoder.cpp each open, read, seek and close one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/ogg_links.h"
#include "platform/audio/sound_decoder.h"

namespace platform::decoding {

// A line of the log: "sound: " and what.
void logRefusal(const char* what);
// "LOOPSTART=123" and "LOOPLENGTH=456" comments; anything after the digits is ignored.
void readLoopComment(const char* comment, size_t length, SoundDecoder& d);
// The links of an Ogg image (Ogg_FindLinks); false, with the reason in the
// log, when it is refused.
bool findOggLinks(const std::vector<uint8_t>& image, std::vector<OggSpan>* links);

// ---- memory readers for the libraries ----

// Bytes of the view (viewStart, viewBytes) from the reader's position.
size_t memoryRead(SoundDecoder& d, void* out, size_t bytes);
// Moves the reader's position within the size bytes the library sees.
int64_t seekWithin(SoundDecoder& d, int64_t offset, int whence, int64_t size);
int64_t memorySeek(SoundDecoder& d, int64_t offset, int whence);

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

// ---- the formats ----

// WAV on libsndfile.
bool openWav(SoundDecoder& d);
void closeSndfile(SoundDecoder& d);
int64_t readWav(SoundDecoder& d, float* out, int64_t frames);
bool seekWav(SoundDecoder& d, int64_t frame);

// Ogg Vorbis, a link of a chain at a time.
bool openVorbis(SoundDecoder& d, int64_t mostStateBytes);
bool openLink(SoundDecoder& d, size_t index);
void closeLink(SoundDecoder& d);
int64_t readVorbis(SoundDecoder& d, float* out, int64_t frames);
bool seekVorbis(SoundDecoder& d, int64_t frame);

// Ogg Opus.
// knownTags: what the tags of its links hold, when an open decoder of the
// file has counted them already; -1 to count them.
bool openOpus(SoundDecoder& d, int64_t mostStateBytes, int64_t knownTags);
void closeOpus(SoundDecoder& d);
int64_t readOpus(SoundDecoder& d, float* out, int64_t frames);
bool seekOpus(SoundDecoder& d, int64_t frame);
// What opusfile holds for the open file (see libraryStateBytes).
int64_t opusStateBytes(const SoundDecoder& d);

// MP3 on libmpg123.
bool openMp3(SoundDecoder& d, int preFrames);
void closeMp3(SoundDecoder& d);
int64_t readMp3(SoundDecoder& d, float* out, int64_t frames);
bool seekMp3(SoundDecoder& d, int64_t frame);

}  // namespace platform::decoding
