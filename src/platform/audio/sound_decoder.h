// Decoders of sound file images held in memory: WAV (by hand), Ogg Vorbis,
// Ogg Opus and MP3. Each gives interleaved float frames of one or two
// channels at the file's own rate, and never reads outside the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct OggVorbis_File;
struct OggOpusFile;
struct mpg123_handle_struct;

namespace platform {

using SoundImage = std::shared_ptr<const std::vector<uint8_t>>;

enum class SoundCodec : uint8_t { None, Wav, Vorbis, Opus, Mp3 };

struct WavLayout {
    bool isFloat = false;
    int bits = 0;
    int blockAlign = 0;
    size_t dataOffset = 0;
    size_t dataBytes = 0;
};

struct SoundDecoder {
    SoundCodec codec = SoundCodec::None;
    int channels = 0;  // of the frames given out: 1 or 2
    int rate = 0;
    int64_t lengthFrames = 0;
    // Loop points that the file names in its comments ("LOOPSTART=", "LOOPLENGTH="); 0 when absent.
    int64_t commentLoopStart = 0;
    int64_t commentLoopLength = 0;

    SoundImage image;
    size_t readOffset = 0;  // the memory reader's position for the libraries' callbacks
    int64_t framePosition = 0;
    WavLayout wav;
    int sourceChannels = 0;
    OggVorbis_File* vorbis = nullptr;
    OggOpusFile* opus = nullptr;
    mpg123_handle_struct* mp3 = nullptr;

    SoundDecoder() = default;
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;
    ~SoundDecoder();
};

// Which decoder an image needs, from its first bytes.
SoundCodec Decoder_Detect(const std::vector<uint8_t>& image);
// Opens a decoder over the image; false (and a log line) for a file that
// cannot be played.
bool Decoder_Open(SoundDecoder& decoder, SoundImage image);
void Decoder_Close(SoundDecoder& decoder);
// Frames decoded into out (frames × channels floats): 0 at the end, -1 when
// the file turns out to be damaged.
int64_t Decoder_Read(SoundDecoder& decoder, float* out, int64_t frames);
bool Decoder_Seek(SoundDecoder& decoder, int64_t frame);

}  // namespace platform
