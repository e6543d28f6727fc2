// Decoders of sound file images held in memory: WAV (libsndfile), Ogg
// Vorbis, Ogg Opus and MP3. Each gives interleaved float frames of one or two
// channels at the file's own rate (more channels folded to stereo), and never
// reads outside the image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/size_limits.h"

struct OggVorbis_File;
struct OggOpusFile;
struct mpg123_handle_struct;
struct sf_private_tag;

namespace platform {

using SoundImage = std::shared_ptr<const std::vector<uint8_t>>;

enum class SoundCodec : uint8_t { None, Wav, Vorbis, Opus, Mp3 };

// Longest format chunk shown to libsndfile: every WAV form describes itself
// in at most 50 bytes, and the rest of a longer chunk is left out.
constexpr size_t kWavFormatShown = 256;

// What libsndfile reads of a WAV image: a head made here (a RIFF header and
// the file's format chunk) and then the file's data chunk where it lies. The
// file's other chunks never reach the library, so that no count in them can
// make it allocate.
struct WavView {
    std::array<uint8_t, 12 + 8 + kWavFormatShown> head{};
    size_t headBytes = 0;
    size_t dataAt = 0;     // the data chunk's header in the image
    size_t dataBytes = 0;  // the data chunk with its header
    // The speakers of the channels, from an extensible format chunk; 0 when the file names none.
    uint32_t channelMask = 0;
};

// A link of a Vorbis file: its bytes, and its frames in the sound.
struct VorbisLink {
    size_t offset = 0;
    size_t bytes = 0;
    int64_t firstFrame = 0;
    int64_t frames = 0;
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
    // The bytes the libraries' callbacks read (the whole image, or the Vorbis
    // link that plays), and the reader's position in them.
    size_t viewStart = 0;
    size_t viewBytes = 0;
    size_t readOffset = 0;
    int64_t framePosition = 0;
    WavView wav;
    sf_private_tag* sndfile = nullptr;
    // False for a form that cannot seek (GSM 6.10): such a sound is held
    // decoded, never decoded again from its start at each loop.
    bool seekable = false;
    int sourceChannels = 0;
    // Vorbis: the links of the file (a chain joins several), each opened
    // alone in its turn, so that the library holds one link's headers and
    // codebooks at a time; the table is shared with the decoders opened like
    // this one.
    OggVorbis_File* vorbis = nullptr;
    std::shared_ptr<const std::vector<VorbisLink>> links;
    size_t link = 0;
    OggOpusFile* opus = nullptr;
    // What the tags of its links hold (Opus_TagsHeldBytes), counted as it
    // opened and taken by the decoders opened like it.
    int64_t opusTagsBytes = 0;
    // Opus frames, and WAV frames of more than two channels, of all their
    // channels, decoded and not yet folded to stereo.
    std::vector<float> unfolded;
    // What each channel of such a WAV gives the left and the right.
    float wavFold[kMaxWavChannels][2] = {};
    int unfoldedChannels = 0;
    int64_t unfoldedFrames = 0;
    int64_t unfoldedAt = 0;
    mpg123_handle_struct* mp3 = nullptr;
    // The frames a seek decodes before the frame sought (see openMp3).
    int mp3PreFrames = 0;
    // What the library's own state takes once the decoder has read: the
    // libraries do not say, so this is what their states measured (on the
    // Debian 12 libraries, with room to spare) for a file of this codec and
    // its channels; for Vorbis what its headers make the library hold, for
    // the link that holds the most.
    int64_t stateBytes = 0;
    // The last open failed because the library's state would take more than
    // it was given room for.
    bool lackedRoom = false;
    // The library failed as it read or sought (libvorbis as it built its
    // books for decoding, say): the decoder is never read or sought again,
    // as the library's state is no longer one it may go on from.
    bool failed = false;

    SoundDecoder() = default;
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;
    ~SoundDecoder();
};

// Which decoder an image needs, from its first bytes.
SoundCodec Decoder_Detect(const std::vector<uint8_t>& image);
// Opens a decoder over the image; false (and a log line) for a file that
// cannot be played, and false with lackedRoom when its library would hold
// more than mostStateBytes. Nothing of the file reaches a library before
// that is known.
bool Decoder_Open(SoundDecoder& decoder, SoundImage image, int64_t mostStateBytes = INT64_MAX);
// Opens a decoder over the image of one that is open, without reading the
// file's structure again.
bool Decoder_OpenLike(SoundDecoder& decoder, const SoundDecoder& open);
void Decoder_Close(SoundDecoder& decoder);
// Frames decoded into out (frames × channels floats): 0 at the end, -1 when
// the file turns out to be damaged or the decoder has failed.
int64_t Decoder_Read(SoundDecoder& decoder, float* out, int64_t frames);
// False when the seek fails, and always once the decoder has failed.
bool Decoder_Seek(SoundDecoder& decoder, int64_t frame);

}  // namespace platform
