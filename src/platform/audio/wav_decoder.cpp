// WAV sounds, read by libsndfile through a view that shows it the format
// chunk and the data chunk only; more than two channels folded to stereo.
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/size_limits.h"
#include "platform/audio/sound_decoder_internal.h"

namespace platform::decoding {
namespace {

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
bool viewWav(SoundDecoder& d) {
    const std::vector<uint8_t>& image = *d.image;
    const size_t size = image.size();
    WavView& view = d.wav;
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

size_t wavViewSize(const SoundDecoder& d) {
    return d.wav.headBytes + d.wav.dataBytes;
}

sf_count_t wavLength(void* source) {
    return static_cast<sf_count_t>(wavViewSize(*static_cast<SoundDecoder*>(source)));
}

sf_count_t wavRead(void* out, sf_count_t bytes, void* source) {
    SoundDecoder& d = *static_cast<SoundDecoder*>(source);
    const size_t size = wavViewSize(d);
    auto* to = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (bytes > 0 && done < static_cast<size_t>(bytes) && d.readOffset < size) {
        const size_t at = d.readOffset;
        const bool inHead = at < d.wav.headBytes;
        const uint8_t* from =
            inHead ? d.wav.head.data() + at : d.image->data() + d.wav.dataAt + (at - d.wav.headBytes);
        const size_t n = std::min((inHead ? d.wav.headBytes : size) - at, static_cast<size_t>(bytes) - done);
        std::memcpy(to + done, from, n);
        done += n;
        d.readOffset += n;
    }
    return static_cast<sf_count_t>(done);
}

sf_count_t wavSeek(sf_count_t offset, int whence, void* source) {
    SoundDecoder& d = *static_cast<SoundDecoder*>(source);
    return seekWithin(d, offset, whence, static_cast<int64_t>(wavViewSize(d)));
}

sf_count_t wavTell(void* source) {
    return static_cast<sf_count_t>(static_cast<SoundDecoder*>(source)->readOffset);
}

// Frames in the whole blocks of the data. libsndfile counts a last block
// that the data holds only in part as whole in GSM 6.10 and IMA ADPCM, and
// gives noise for the bytes missing: the sound ends with its last whole
// block, as libsndfile ends Microsoft ADPCM itself.
int64_t wholeBlockFrames(const SoundDecoder& d, int form, int channels) {
    const size_t data = d.wav.dataBytes - 8;
    if (form == SF_FORMAT_GSM610) return static_cast<int64_t>(data / 65 * 320);
    if (form != SF_FORMAT_IMA_ADPCM) return INT64_MAX;
    // The block align of the format chunk shown; libsndfile opens no other
    // number of samples per block than this one.
    const size_t align = rd16(d.wav.head.data() + 32);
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
void makeWavFold(SoundDecoder& d) {
    const int channels = d.sourceChannels;
    const uint32_t mask = d.wav.channelMask ? d.wav.channelMask : kWavDefaultMasks[channels];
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
            d.wavFold[c][side] = gains[side] / front;
            sides[side] += d.wavFold[c][side];
        }
    }
    const float scale = (channels <= 4 ? 1.0f : 2.0f) / std::max(sides[0], sides[1]);
    for (int c = 0; c < channels; ++c)
        for (float& gain : d.wavFold[c])
            gain *= scale;
}

void foldWav(const SoundDecoder& d, const float* in, int64_t n, float* out) {
    const int channels = d.sourceChannels;
    for (int64_t i = 0; i < n; ++i) {
        float left = 0, right = 0;
        for (int c = 0; c < channels; ++c) {
            const float v = in[i * channels + c];
            left += v * d.wavFold[c][0];
            right += v * d.wavFold[c][1];
        }
        out[2 * i] = left;
        out[2 * i + 1] = right;
    }
}

bool openSndfile(SoundDecoder& d) {
    static SF_VIRTUAL_IO io{wavLength, wavSeek, wavRead, nullptr, wavTell};
    d.readOffset = 0;
    SF_INFO info{};
    d.sndfile = sf_open_virtual(&io, SFM_READ, &info, &d);
    if (!d.sndfile) return false;
    if (info.channels < 1 || info.channels > kMaxWavChannels || info.samplerate < 1000 ||
        info.samplerate > 384000)
        return false;
    if (info.frames < 0 || info.frames > kMaxSoundFileSamples / info.channels) return false;
    d.channels = std::min(info.channels, 2);
    d.sourceChannels = info.channels;
    if (info.channels > 2) {
        makeWavFold(d);
        d.unfolded.resize(static_cast<size_t>(kWavChunkFrames) * info.channels);
    }
    d.rate = info.samplerate;
    d.lengthFrames =
        std::min<int64_t>(info.frames, wholeBlockFrames(d, info.format & SF_FORMAT_SUBMASK, info.channels));
    d.seekable = info.seekable != 0;
    return true;
}

// Frames of more than two channels, read a chunk at a time and folded.
sf_count_t readFoldedWav(SoundDecoder& d, float* out, int64_t want) {
    sf_count_t done = 0;
    while (done < want) {
        const sf_count_t got =
            sf_readf_float(d.sndfile, d.unfolded.data(), std::min(want - done, kWavChunkFrames));
        if (got <= 0) break;
        foldWav(d, d.unfolded.data(), got, out + done * 2);
        done += got;
    }
    return done;
}

}  // namespace

bool openWav(SoundDecoder& d) {
    return viewWav(d) && openSndfile(d);
}

void closeSndfile(SoundDecoder& d) {
    if (d.sndfile) sf_close(d.sndfile);
    d.sndfile = nullptr;
}

int64_t readWav(SoundDecoder& d, float* out, int64_t frames) {
    if (!d.sndfile) return -1;
    const int64_t want = std::min(frames, d.lengthFrames - d.framePosition);
    if (want <= 0) return 0;
    const sf_count_t got =
        d.sourceChannels > 2 ? readFoldedWav(d, out, want) : sf_readf_float(d.sndfile, out, want);
    // A last block cut short ends the sound where it is cut.
    if (got <= 0) return sf_error(d.sndfile) != SF_ERR_NO_ERROR ? -1 : 0;
    d.framePosition += got;
    return got;
}

// A form that cannot seek (GSM 6.10) is decoded whole when it loads, so it is
// never opened again to go back; a seek in it goes nowhere but where it is.
bool seekWav(SoundDecoder& d, int64_t frame) {
    if (!d.seekable) return frame == d.framePosition;
    return sf_seek(d.sndfile, frame, SEEK_SET) == frame;
}

}  // namespace platform::decoding
