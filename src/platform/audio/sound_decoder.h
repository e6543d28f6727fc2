// Decoders of sound file images held in memory: WAV (libsndfile), Ogg
// Vorbis, Ogg Opus and MP3. Each gives interleaved float frames of one or two
// channels at the file's own rate (more channels folded to stereo), and never
// reads outside the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

using SoundImage = std::shared_ptr<const std::vector<uint8_t>>;

// A format's operations (sound_decoder_internal.h).
struct SoundFormat;

// What a format keeps of the file it reads, in a record of its own file's,
// with the function that frees it.
using SoundFormatState = std::unique_ptr<void, void (*)(void*)>;

struct SoundDecoder {
    // The format that reads the image, and its state: the libraries'
    // callbacks are handed the state, never the decoder. The state stands
    // before the image, which its library may point into, so that it goes
    // first when the decoder is assigned or destroyed.
    const SoundFormat* format = nullptr;
    SoundFormatState state{nullptr, nullptr};
    SoundImage image;

    int channels = 0;  // of the frames given out: 1 or 2
    int rate = 0;
    int64_t lengthFrames = 0;
    // Loop points that the file names in its comments ("LOOPSTART=", "LOOPLENGTH="); 0 when absent.
    int64_t commentLoopStart = 0;
    int64_t commentLoopLength = 0;
    // False for a form that cannot seek (GSM 6.10): such a sound is held
    // decoded, never decoded again from its start at each loop.
    bool seekable = false;
    // What the format's state and its library's take once the decoder has
    // read: the libraries do not say, so this is what their states measured
    // (on the Debian 12 libraries, with room to spare) for a file of this
    // format and its channels; for Vorbis what its headers make the library
    // hold, for the link that holds the most.
    int64_t stateBytes = 0;
    // The last open failed because the library's state would take more than
    // it was given room for.
    bool lackedRoom = false;
    // The last open stopped because the game is to end (SIGTERM, SIGINT or SIGHUP):
    // the file may be a sound like any other.
    bool stopped = false;
    // The library failed as it read or sought (libvorbis as it built its
    // books for decoding, say): the decoder is never read or sought again,
    // as the library's state is no longer one it may go on from.
    bool failed = false;

    SoundDecoder() = default;
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;
    // Decoder_Close makes the decoder a fresh one by this.
    SoundDecoder& operator=(SoundDecoder&&) = default;
    // Members go in the reverse of their order: the state is let go first.
    ~SoundDecoder() { state.reset(); }
};

// Opens a decoder over the image; false (and a log line) for a file that
// cannot be played, and false with lackedRoom when its library would hold
// more than mostStateBytes. Nothing of the file reaches a library before
// that is known.
bool Decoder_Open(SoundDecoder& decoder, SoundImage image, int64_t mostStateBytes = INT64_MAX);
// Opens a decoder over the image of one that is open, without reading the
// file's structure again.
bool Decoder_OpenLike(SoundDecoder& decoder, const SoundDecoder& open);
// Frees the format's state and lets go of the image.
void Decoder_Close(SoundDecoder& decoder);
// Frames decoded into out (frames × channels floats): 0 at the end, -1 when
// the file turns out to be damaged or the decoder has failed.
int64_t Decoder_Read(SoundDecoder& decoder, float* out, int64_t frames);
// False when the seek fails, and always once the decoder has failed.
bool Decoder_Seek(SoundDecoder& decoder, int64_t frame);

}  // namespace platform
