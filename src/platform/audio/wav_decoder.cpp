// WAV sounds, read by libsndfile through a view that shows it the format
// chunk and the data chunk only; more than two channels folded to stereo.
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/size_limits.h"
#include "platform/audio/sound_decoder_internal.h"

namespace platform::decoding {
namespace {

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
    const uint8_t* image = nullptr;
    size_t dataAt = 0;     // the data chunk's header in the image
    size_t dataBytes = 0;  // the data chunk with its header
    // The speakers of the channels, from an extensible format chunk; 0 when the file names none.
    uint32_t channelMask = 0;
    // libsndfile's place in the view.
    size_t readOffset = 0;
};

struct WavState {
    WavView view;
    SNDFILE* sndfile = nullptr;
    int sourceChannels = 0;
    // What each channel of more than two gives the left and the right, and
    // its frames read and not yet folded.
    float fold[kMaxWavChannels][2] = {};
    std::vector<float> unfolded;
    // The frame the next read gives.
    int64_t position = 0;

    WavState() = default;
    WavState(const WavState&) = delete;
    WavState& operator=(const WavState&) = delete;
    ~WavState() {
        if (sndfile) sf_close(sndfile);
    }
};

uint32_t rd16(const uint8_t* p) {
    return p[0] | (uint32_t{p[1]} << 8);
}
uint32_t rd32(const uint8_t* p) {
    return rd16(p) | (rd16(p + 2) << 16);
}

// The format tags of the WAV forms played (PCM, MS ADPCM, float, A-law,
// u-law, IMA ADPCM, GSM 6.10), and the one that names its form further on.
constexpr uint16_t kWavTags[] = {0x0001, 0x0002, 0x0003, 0x0006, 0x0007, 0x0011, 0x0031};
constexpr uint16_t kWavExtensible = 0xFFFE;
// Frames of more than two channels read at a time, to be folded to stereo.
constexpr int64_t kWavChunkFrames = 1024;

bool playedWavTag(uint16_t tag) {
    return std::find(std::begin(kWavTags), std::end(kWavTags), tag) != std::end(kWavTags);
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Walks the chunks with their sizes checked against the bytes that are really
// there and builds the view libsndfile reads: a format chunk of a form that is
// played, of one to eight channels, before a data chunk that the file holds whole.
// Of several format chunks the last before the data decides.
bool viewWav(const std::vector<uint8_t>& image, WavView& view) {
    const size_t size = image.size();
    size_t format = 0;  // the deciding format chunk's body
    size_t formatBytes = 0;
    size_t offset = 12;
    while (offset + 8 <= size) {
        const uint8_t* head = image.data() + offset;
        const uint32_t chunkSize = rd32(head + 4);
        const size_t body = offset + 8;
        const size_t available = size - body;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (chunkSize < 16 || chunkSize > available) return false;
            format = body;
            formatBytes = chunkSize;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (formatBytes == 0) return false;
            if (chunkSize > available) {
                logRefusal("WAV data is shorter than its header says");
                return false;
            }
            view.dataAt = offset;
            view.dataBytes = 8 + size_t{chunkSize};
            break;
        }
        if (chunkSize > available) return false;
        offset = body + chunkSize + (chunkSize & 1);
    }
    if (view.dataBytes == 0) return false;
    view.image = image.data();
    uint16_t tag = static_cast<uint16_t>(rd16(image.data() + format));
    if (tag == kWavExtensible) {
        if (formatBytes < 26) return false;
        tag = static_cast<uint16_t>(rd16(image.data() + format + 24));
    }
    const uint32_t channels = rd16(image.data() + format + 2);
    if (!playedWavTag(tag) || channels < 1 || channels > kMaxWavChannels) return false;
    if (rd16(image.data() + format) == kWavExtensible) view.channelMask = rd32(image.data() + format + 20);
    const size_t shown = std::min<size_t>(formatBytes, kWavFormatShown);
    std::memcpy(view.head.data() + 12, "fmt ", 4);
    put32(view.head.data() + 16, static_cast<uint32_t>(shown));
    std::memcpy(view.head.data() + 20, image.data() + format, shown);
    view.headBytes = 20 + shown + (shown & 1);
    std::memcpy(view.head.data(), "RIFF", 4);
    put32(view.head.data() + 4, static_cast<uint32_t>(view.headBytes + view.dataBytes - 8));
    std::memcpy(view.head.data() + 8, "WAVE", 4);
    return true;
}

size_t viewSize(const WavView& view) {
    return view.headBytes + view.dataBytes;
}

sf_count_t wavLength(void* source) {
    return static_cast<sf_count_t>(viewSize(*static_cast<WavView*>(source)));
}

sf_count_t wavRead(void* out, sf_count_t bytes, void* source) {
    WavView& view = *static_cast<WavView*>(source);
    const size_t size = viewSize(view);
    auto* to = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (bytes > 0 && done < static_cast<size_t>(bytes) && view.readOffset < size) {
        const size_t at = view.readOffset;
        const bool inHead = at < view.headBytes;
        const uint8_t* from =
            inHead ? view.head.data() + at : view.image + view.dataAt + (at - view.headBytes);
        const size_t n = std::min((inHead ? view.headBytes : size) - at, static_cast<size_t>(bytes) - done);
        std::memcpy(to + done, from, n);
        done += n;
        view.readOffset += n;
    }
    return static_cast<sf_count_t>(done);
}

sf_count_t wavSeek(sf_count_t offset, int whence, void* source) {
    WavView& view = *static_cast<WavView*>(source);
    return seekWithin(view.readOffset, offset, whence, static_cast<int64_t>(viewSize(view)));
}

sf_count_t wavTell(void* source) {
    return static_cast<sf_count_t>(static_cast<WavView*>(source)->readOffset);
}

// Frames in the whole blocks of the data. libsndfile counts a last block
// that the data holds only in part as whole in GSM 6.10 and IMA ADPCM, and
// gives noise for the bytes missing: the sound ends with its last whole
// block, as libsndfile ends Microsoft ADPCM itself.
int64_t wholeBlockFrames(const WavView& view, int form, int channels) {
    const size_t data = view.dataBytes - 8;
    if (form == SF_FORMAT_GSM610) return static_cast<int64_t>(data / 65 * 320);
    if (form != SF_FORMAT_IMA_ADPCM) return INT64_MAX;
    // The block align of the format chunk shown; libsndfile opens no other
    // number of samples per block than this one.
    const size_t align = rd16(view.head.data() + 32);
    if (align <= size_t{4} * channels) return 0;
    return static_cast<int64_t>(data / align * (2 * (align - 4 * channels) / channels + 1));
}

// ---- WAV of more than two channels ----

// The speakers of a WAV channel mask's bits, in the order of the bits, which
// is the order the file's channels come in: front left, right and centre,
// LFE, back left and right, front left and right of centre, back centre,
// side left and right, top centre, top front left, centre and right, top
// back left, centre and right. Each is placed where the Vorbis table (kStereoFold)
// has the speaker of its place (a layout, channels - 3, and a channel of it):
// the 7.1 of eight channels (FL C FR SL SR RL RR LFE) holds all but the back
// centre, which the 6.1 of seven holds. The speakers beside the centre sound
// on their side as the front sides do, and the top ones as the speakers
// below them.
struct FoldPlace {
    int layout, channel;
};
constexpr FoldPlace kFrontLeft{5, 0}, kFrontRight{5, 2}, kCentre{5, 1}, kLfe{5, 7}, kBackLeft{5, 5},
    kBackRight{5, 6}, kBackCentre{4, 5}, kSideLeft{5, 3}, kSideRight{5, 4};
constexpr FoldPlace kWavSpeakers[] = {kFrontLeft, kFrontRight, kCentre,     kLfe,        kBackLeft,
                                      kBackRight, kFrontLeft,  kFrontRight, kBackCentre, kSideLeft,
                                      kSideRight, kCentre,     kFrontLeft,  kCentre,     kFrontRight,
                                      kBackLeft,  kBackCentre, kBackRight};

// The speakers of a file without a channel mask (or with a mask of none):
// the layouts Windows and the usual tools take for each count, 3.0, quad,
// 5.0, 5.1, 6.1 and 7.1.
constexpr uint32_t kWavDefaultMasks[kMaxWavChannels + 1] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x70F, 0x63F};

// The gains of each channel to the left and right, in the proportions the
// Vorbis table gives its speaker against a front side, scaled as the table
// is: the louder side's gains add up to 1 for 3 and 4 channels and to 2 for
// more. A file of a Vorbis layout's speakers so folds as that layout does. A
// channel that the mask places nowhere goes to both sides as the centre does.
void makeWavFold(WavState& wav) {
    const int channels = wav.sourceChannels;
    const uint32_t mask = wav.view.channelMask ? wav.view.channelMask : kWavDefaultMasks[channels];
    int bit = 0;
    float sides[2] = {0, 0};
    for (int c = 0; c < channels; ++c) {
        while (bit < static_cast<int>(std::size(kWavSpeakers)) && !(mask & (uint32_t{1} << bit)))
            ++bit;
        const FoldPlace place =
            bit < static_cast<int>(std::size(kWavSpeakers)) ? kWavSpeakers[bit++] : kCentre;
        const float* gains = kStereoFold[place.layout][place.channel];
        const float front = kStereoFold[place.layout][0][0];
        for (int side = 0; side < 2; ++side) {
            wav.fold[c][side] = gains[side] / front;
            sides[side] += wav.fold[c][side];
        }
    }
    const float scale = (channels <= 4 ? 1.0f : 2.0f) / std::max(sides[0], sides[1]);
    for (int c = 0; c < channels; ++c)
        for (float& gain : wav.fold[c])
            gain *= scale;
}

void foldWav(const WavState& wav, const float* in, int64_t n, float* out) {
    const int channels = wav.sourceChannels;
    for (int64_t i = 0; i < n; ++i) {
        float left = 0, right = 0;
        for (int c = 0; c < channels; ++c) {
            const float v = in[i * channels + c];
            left += v * wav.fold[c][0];
            right += v * wav.fold[c][1];
        }
        out[2 * i] = left;
        out[2 * i + 1] = right;
    }
}

// libsndfile holds a few buffers of fixed size (11 KB measured for PCM, 28 KB
// for IMA ADPCM in stereo).
constexpr int64_t kSndfileBytes = 32 * 1024;

bool openSndfile(SoundDecoder& d, WavState& wav) {
    static SF_VIRTUAL_IO io{wavLength, wavSeek, wavRead, nullptr, wavTell};
    wav.view.readOffset = 0;
    SF_INFO info{};
    wav.sndfile = sf_open_virtual(&io, SFM_READ, &info, &wav.view);
    if (!wav.sndfile) return false;
    if (info.channels < 1 || info.channels > kMaxWavChannels || info.samplerate < 1000 ||
        info.samplerate > 384000)
        return false;
    if (info.frames < 0 || info.frames > kMaxSoundFileSamples / info.channels) return false;
    d.channels = std::min(info.channels, 2);
    wav.sourceChannels = info.channels;
    if (info.channels > 2) {
        makeWavFold(wav);
        wav.unfolded.resize(static_cast<size_t>(kWavChunkFrames) * info.channels);
    }
    d.rate = info.samplerate;
    d.lengthFrames = std::min<int64_t>(
        info.frames, wholeBlockFrames(wav.view, info.format & SF_FORMAT_SUBMASK, info.channels));
    d.seekable = info.seekable != 0;
    d.stateBytes =
        kSndfileBytes + static_cast<int64_t>(sizeof(WavState) + sizeof(float) * wav.unfolded.size());
    return true;
}

// Frames of more than two channels, read a chunk at a time and folded.
sf_count_t readFoldedWav(WavState& wav, float* out, int64_t want) {
    sf_count_t done = 0;
    while (done < want) {
        const sf_count_t got =
            sf_readf_float(wav.sndfile, wav.unfolded.data(), std::min(want - done, kWavChunkFrames));
        if (got <= 0) break;
        foldWav(wav, wav.unfolded.data(), got, out + done * 2);
        done += got;
    }
    return done;
}

bool detectsWav(const std::vector<uint8_t>& image) {
    return image.size() >= 12 && std::memcmp(image.data(), "RIFF", 4) == 0 &&
           std::memcmp(image.data() + 8, "WAVE", 4) == 0;
}

bool openWav(SoundDecoder& d, int64_t, const SoundDecoder*) {
    WavState& wav = makeState<WavState>(d);
    return viewWav(*d.image, wav.view) && openSndfile(d, wav);
}

int64_t readWav(SoundDecoder& d, float* out, int64_t frames) {
    WavState& wav = stateOf<WavState>(d);
    const int64_t want = std::min(frames, d.lengthFrames - wav.position);
    if (want <= 0) return 0;
    const sf_count_t got =
        wav.sourceChannels > 2 ? readFoldedWav(wav, out, want) : sf_readf_float(wav.sndfile, out, want);
    // A last block cut short ends the sound where it is cut.
    if (got <= 0) return sf_error(wav.sndfile) != SF_ERR_NO_ERROR ? -1 : 0;
    wav.position += got;
    return got;
}

// A form that cannot seek (GSM 6.10) is decoded whole when it loads, so it is
// never opened again to go back; a seek in it goes nowhere but where it is.
bool seekWav(SoundDecoder& d, int64_t frame) {
    WavState& wav = stateOf<WavState>(d);
    if (!d.seekable) return frame == wav.position;
    if (sf_seek(wav.sndfile, frame, SEEK_SET) != frame) return false;
    wav.position = frame;
    return true;
}

}  // namespace

const SoundFormat kWavFormat{detectsWav, openWav, readWav, seekWav};

}  // namespace platform::decoding
