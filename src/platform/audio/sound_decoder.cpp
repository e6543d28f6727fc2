#include "platform/audio/sound_decoder.h"

#include <mpg123.h>
#include <opus/opusfile.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/size_limits.h"
#include "platform/audio/ogg_links.h"
#include "platform/files/log.h"

namespace platform {
namespace {

uint32_t rd16(const uint8_t* p) {
    return p[0] | (uint32_t{p[1]} << 8);
}
uint32_t rd32(const uint8_t* p) {
    return rd16(p) | (rd16(p + 2) << 16);
}

void logRefusal(const char* what) {
    std::string line = "sound: ";
    line += what;
    line += "\n";
    Log_Write(line.c_str());
}

// "LOOPSTART=123" and "LOOPLENGTH=456" comments; anything after the digits is ignored.
void readLoopComment(const char* comment, size_t length, SoundDecoder& d) {
    const auto take = [&](const char* key, int64_t* out) {
        const size_t keyLength = std::strlen(key);
        if (length <= keyLength || std::strncmp(comment, key, keyLength) != 0) return;
        int64_t value = 0;
        for (size_t i = keyLength; i < length && comment[i] >= '0' && comment[i] <= '9'; ++i) {
            if (value > (int64_t{1} << 50)) return;
            value = value * 10 + (comment[i] - '0');
        }
        *out = value;
    };
    take("LOOPSTART=", &d.commentLoopStart);
    take("LOOPLENGTH=", &d.commentLoopLength);
}

// ---- memory readers for the libraries ----

size_t memoryRead(SoundDecoder& d, void* out, size_t bytes) {
    const size_t left = d.readOffset < d.viewBytes ? d.viewBytes - d.readOffset : 0;
    const size_t n = std::min(bytes, left);
    if (n) std::memcpy(out, d.image->data() + d.viewStart + d.readOffset, n);
    d.readOffset += n;
    return n;
}

// Moves the reader's position within the size bytes the library sees.
int64_t seekWithin(SoundDecoder& d, int64_t offset, int whence, int64_t size) {
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(d.readOffset);
    if (whence == SEEK_END) base = size;
    const int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    d.readOffset = static_cast<size_t>(target);
    return target;
}

int64_t memorySeek(SoundDecoder& d, int64_t offset, int whence) {
    return seekWithin(d, offset, whence, static_cast<int64_t>(d.viewBytes));
}

size_t vorbisRead(void* out, size_t size, size_t count, void* source) {
    if (size == 0) return 0;
    return memoryRead(*static_cast<SoundDecoder*>(source), out, size * count) / size;
}
int vorbisSeek(void* source, ogg_int64_t offset, int whence) {
    return memorySeek(*static_cast<SoundDecoder*>(source), offset, whence) < 0 ? -1 : 0;
}
long vorbisTell(void* source) {
    return static_cast<long>(static_cast<SoundDecoder*>(source)->readOffset);
}

ssize_t mp3Read(void* source, void* out, size_t bytes) {
    return static_cast<ssize_t>(memoryRead(*static_cast<SoundDecoder*>(source), out, bytes));
}
off_t mp3Seek(void* source, off_t offset, int whence) {
    return static_cast<off_t>(memorySeek(*static_cast<SoundDecoder*>(source), offset, whence));
}

// ---- WAV ----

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

// Below, with the folds of the Ogg codecs whose weights they take.
void makeWavFold(SoundDecoder& d);
void foldWav(const SoundDecoder& d, const float* in, int64_t n, float* out);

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

bool openWav(SoundDecoder& d) {
    return viewWav(d) && openSndfile(d);
}

void closeSndfile(SoundDecoder& d) {
    if (d.sndfile) sf_close(d.sndfile);
    d.sndfile = nullptr;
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

// ---- Ogg Vorbis ----

void closeLink(SoundDecoder& d) {
    if (d.vorbis) {
        ov_clear(d.vorbis);
        delete d.vorbis;
    }
    d.vorbis = nullptr;
}

// Opens link index alone: the library sees its bytes and no others.
bool openLink(SoundDecoder& d, size_t index) {
    closeLink(d);
    const VorbisLink& link = (*d.links)[index];
    d.viewStart = link.offset;
    d.viewBytes = link.bytes;
    d.readOffset = 0;
    d.link = index;
    auto* file = new (std::nothrow) OggVorbis_File;
    if (!file) return false;
    const ov_callbacks callbacks{vorbisRead, vorbisSeek, nullptr, vorbisTell};
    if (ov_open_callbacks(&d, file, nullptr, 0, callbacks) != 0) {
        delete file;
        return false;
    }
    d.vorbis = file;
    return ov_streams(file) == 1;
}

// The frames of a link's own, as it plays alone.
int64_t linkFrames(SoundDecoder& d) {
    const vorbis_info* info = ov_info(d.vorbis, 0);
    if (!info || info->channels != d.sourceChannels || info->rate != d.rate) return -1;
    return ov_pcm_total(d.vorbis, -1);
}

// A chain (files joined end to end) plays its links in turn when they keep
// the first one's layout; one that changes it midway is not played. Before
// the library sees a byte, the links are found and their headers read for
// what decoding them holds: the library then holds one link at a time.
bool openVorbis(SoundDecoder& d, int64_t mostStateBytes) {
    std::vector<OggSpan> spans;
    if (!Ogg_FindLinks(*d.image, &spans)) {
        logRefusal("the Ogg file joins more streams than a sound may");
        return false;
    }
    int64_t held = 0;
    int64_t chainEntries = 0;
    int channels = 0, rate = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        int linkChannels = 0, linkRate = 0;
        int64_t linkEntries = 0;
        const int64_t linkHeld = Vorbis_LinkHeldBytes(d.image->data() + spans[i].offset, spans[i].bytes,
                                                      &linkChannels, &linkRate, &linkEntries);
        if (linkHeld < 0) return false;
        // Each link builds its books as it comes to play.
        chainEntries += linkEntries;
        if (chainEntries > kMaxVorbisChainEntries) {
            logRefusal("the codebooks of the Vorbis chain's links are larger together than a sound's may be");
            return false;
        }
        if (i == 0) {
            channels = linkChannels;
            rate = linkRate;
        } else if (linkChannels != channels || linkRate != rate) {
            return false;
        }
        held = std::max(held, linkHeld);
    }
    if (rate < 1000 || rate > 384000) return false;
    held += static_cast<int64_t>(spans.size() * sizeof(VorbisLink));
    if (held > mostStateBytes) {
        d.lackedRoom = true;
        return false;
    }
    auto links = std::make_shared<std::vector<VorbisLink>>(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        (*links)[i].offset = spans[i].offset;
        (*links)[i].bytes = spans[i].bytes;
    }
    d.links = links;
    d.sourceChannels = channels;
    d.rate = rate;
    // The last link opened is the first, which plays first.
    int64_t total = 0;
    for (size_t i = spans.size(); i-- > 0;) {
        if (!openLink(d, i)) return false;
        const int64_t frames = linkFrames(d);
        if (frames < 0 || frames > (int64_t{1} << 50)) return false;
        (*links)[i].frames = frames;
        total += frames;
    }
    int64_t first = 0;
    for (VorbisLink& link : *links) {
        link.firstFrame = first;
        first += link.frames;
    }
    d.seekable = true;
    d.channels = std::min(channels, 2);
    d.lengthFrames = total;
    d.stateBytes = held;
    if (const vorbis_comment* comments = ov_comment(d.vorbis, 0)) {
        for (int i = 0; i < comments->comments; ++i)
            if (comments->user_comments[i] && comments->comment_lengths[i] > 0)
                readLoopComment(comments->user_comments[i], static_cast<size_t>(comments->comment_lengths[i]),
                                d);
    }
    return true;
}

bool seekVorbis(SoundDecoder& d, int64_t frame) {
    const std::vector<VorbisLink>& links = *d.links;
    size_t index = links.size() - 1;
    for (size_t i = 0; i < links.size(); ++i) {
        if (frame < links[i].firstFrame + links[i].frames) {
            index = i;
            break;
        }
    }
    if ((index != d.link || !d.vorbis) && !openLink(d, index)) return false;
    return ov_pcm_seek(d.vorbis, frame - links[index].firstFrame) == 0;
}

// The side each channel stands on, in the channel order that Vorbis names and
// Opus takes over: 3: L C R; 4: FL FR RL RR; 5: FL C FR RL RR; 6: FL C FR
// RL RR LFE; 7: FL C FR SL SR RC LFE; 8: FL C FR SL SR RL RR LFE. The gains
// are opusfile's (a front side whole, the centre and LFE at 1/sqrt 2 to both,
// a surround at cos 30 to its side and sin 30 to the other, the rear centre
// at cos 30/sqrt 2 to both), with its quadraphonic right rear's 0.336 read as
// the 0.366 of its left; each side's gains add up to 1 for 3 and 4 channels
// and to 2 for more, as most mixes hold little behind.
constexpr float kStereoFold[6][8][2] = {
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
constexpr int kMaxFoldedLayout = 8;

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

void foldPlanes(float* const* planes, int sourceChannels, int64_t n, float* out) {
    if (sourceChannels == 1) {
        std::memcpy(out, planes[0], sizeof(float) * n);
        return;
    }
    foldToStereo(
        sourceChannels, n, [planes](int c, int64_t i) { return planes[c][i]; }, out);
}

// ---- WAV of more than two channels ----

// The speakers of a WAV channel mask's bits, in the order of the bits, which
// is the order the file's channels come in: front left, right and centre,
// LFE, back left and right, front left and right of centre, back centre,
// side left and right, top centre, top front left, centre and right, top
// back left, centre and right. Each is placed where the Vorbis table above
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

int64_t readVorbis(SoundDecoder& d, float* out, int64_t frames) {
    int64_t done = 0;
    while (done < frames) {
        if (!d.vorbis) return done > 0 ? done : -1;
        float** planes = nullptr;
        int section = 0;
        const int want = static_cast<int>(std::min<int64_t>(frames - done, 4096));
        const long got = ov_read_float(d.vorbis, &planes, want, &section);
        if (got == OV_HOLE) continue;
        if (got < 0) return done > 0 ? done : -1;
        if (got == 0) {
            // The link has ended; the next one plays on.
            if (d.link + 1 >= d.links->size()) break;
            if (!openLink(d, d.link + 1)) {
                closeLink(d);
                return done > 0 ? done : -1;
            }
            continue;
        }
        foldPlanes(planes, d.sourceChannels, got, out + done * d.channels);
        done += got;
    }
    d.framePosition += done;
    return done;
}

// ---- Ogg Opus ----

// 20 ms, the usual packet.
constexpr int kOpusChunkFrames = 960;

// What opusfile keeps of each link of a chain beside its tags.
constexpr int64_t kOpusLinkBytes = 1024;

// knownTags: what the tags hold, when an open decoder of the file has
// counted them already; -1 to count them.
bool openOpus(SoundDecoder& d, int64_t mostStateBytes, int64_t knownTags) {
    std::vector<OggSpan> spans;
    if (!Ogg_FindLinks(*d.image, &spans)) {
        logRefusal("the Ogg file joins more streams than a sound may");
        return false;
    }
    // The tags of every link, which the library reads and keeps as it opens
    // the file, count before it sees a byte.
    const int64_t tags = knownTags >= 0 ? knownTags : Opus_TagsHeldBytes(*d.image);
    if (tags > mostStateBytes) {
        d.lackedRoom = true;
        return false;
    }
    d.opusTagsBytes = tags;
    int error = 0;
    d.opus = op_open_memory(d.image->data(), d.image->size(), &error);
    if (!d.opus) return false;
    d.seekable = true;
    // Played as stereo at 48 kHz, each link of a chain folded from its own
    // channels as Vorbis is.
    d.channels = 2;
    int widest = 1;
    for (int link = 0; link < op_link_count(d.opus); ++link)
        widest = std::max(widest, op_channel_count(d.opus, link));
    d.sourceChannels = widest;
    d.unfolded.resize(static_cast<size_t>(widest) * kOpusChunkFrames);
    d.rate = 48000;
    const ogg_int64_t total = op_pcm_total(d.opus, -1);
    if (total < 0) return false;
    d.lengthFrames = total;
    if (const OpusTags* tags = op_tags(d.opus, -1)) {
        for (int i = 0; i < tags->comments; ++i)
            if (tags->user_comments[i] && tags->comment_lengths[i] > 0)
                readLoopComment(tags->user_comments[i], static_cast<size_t>(tags->comment_lengths[i]), d);
    }
    return true;
}

// The frames of a packet wait in unfolded until they are asked for: a read
// gives as many as its buffer holds of the link's channels, and a chain whose
// links differ in channels would otherwise give more frames than were asked.
int64_t readOpus(SoundDecoder& d, float* out, int64_t frames) {
    int64_t done = 0;
    int holes = 0;
    while (done < frames) {
        if (d.unfoldedAt == d.unfoldedFrames) {
            int link = 0;
            const int got =
                op_read_float(d.opus, d.unfolded.data(), static_cast<int>(d.unfolded.size()), &link);
            if (got == OP_HOLE && ++holes < 64) continue;
            if (got < 0) return done > 0 ? done : -1;
            if (got == 0) break;
            d.unfoldedChannels = op_channel_count(d.opus, link);
            d.unfoldedFrames = got;
            d.unfoldedAt = 0;
        }
        const int64_t n = std::min(frames - done, d.unfoldedFrames - d.unfoldedAt);
        const int channels = d.unfoldedChannels;
        const float* in = d.unfolded.data() + d.unfoldedAt * channels;
        foldToStereo(
            channels, n, [in, channels](int c, int64_t i) { return in[i * channels + c]; }, out + done * 2);
        d.unfoldedAt += n;
        done += n;
    }
    d.framePosition += done;
    return done;
}

// opusfile starts decoding 80 ms before the sample sought, after which the
// decoder's state is near what playing through gives but not the same: music
// then differs by up to a tenth for those 80 ms, a click at every loop.
// Half a second more brings it to what playing through gives (to the last
// bits of a float; at the low rates coded as speech, to a thousandth).
constexpr int64_t kOpusSettleFrames = 24000;

// Seeks that far before the frame and decodes up to it; the frames of the
// packet that reach past it wait in unfolded, as a read leaves them.
bool seekOpus(SoundDecoder& d, int64_t frame) {
    const int64_t from = std::max<int64_t>(0, frame - kOpusSettleFrames);
    d.unfoldedFrames = d.unfoldedAt = 0;
    if (op_pcm_seek(d.opus, from) != 0) return false;
    int64_t left = frame - from;
    int holes = 0;
    while (left > 0) {
        int link = 0;
        const int got = op_read_float(d.opus, d.unfolded.data(), static_cast<int>(d.unfolded.size()), &link);
        if (got == OP_HOLE && ++holes < 64) continue;
        if (got <= 0) return false;
        if (got > left) {
            d.unfoldedChannels = op_channel_count(d.opus, link);
            d.unfoldedFrames = got;
            d.unfoldedAt = left;
        }
        left -= std::min<int64_t>(got, left);
    }
    return true;
}

// ---- MP3 ----

// The most frames back that the main data of any Layer III frame of the file
// begins (its bit reservoir). After a seek libmpg123 decodes a number of
// frames before the one sought and drops them, so that the first sample
// given is the one playing through gives; its default of four is too few for
// files of low bit rate, whose frames are small, and the sound then differs
// for tens of milliseconds after the seek, a click at every loop.
int mainDataReach(mpg123_handle* mp3) {
    constexpr int kRing = 256;  // farther than any real file reaches
    int mainBytes[kRing] = {};
    int64_t frames = 0;
    int reach = 0;
    for (;;) {
        const int result = mpg123_framebyframe_next(mp3);
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
        unsigned long header = 0;
        unsigned char* body = nullptr;
        size_t bodyBytes = 0;
        if (mpg123_framedata(mp3, &header, &body, &bodyBytes) != MPG123_OK || !body) break;
        if (((header >> 17) & 3) != 1) continue;  // Layers I and II keep no reservoir
        const bool mpeg1 = ((header >> 19) & 3) == 3;
        const bool mono = ((header >> 6) & 3) == 3;
        const size_t crc = ((header >> 16) & 1) ? 0 : 2;
        const size_t side = crc + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
        if (bodyBytes < side) break;
        const unsigned char* info = body + crc;
        const int begin = mpeg1 ? (info[0] << 1 | info[1] >> 7) : info[0];
        int back = 0;
        for (int have = 0; have < begin && back < kRing && back < frames; ++back)
            have += mainBytes[(frames - 1 - back) % kRing];
        reach = std::max(reach, back);
        mainBytes[frames % kRing] = static_cast<int>(bodyBytes - side);
        ++frames;
    }
    return reach;
}

// preFrames: the frames a seek decodes before the one sought, when an open
// decoder of the file has found them already; 0 to find them.
bool openMp3(SoundDecoder& d, int preFrames) {
    int error = 0;
    d.mp3 = mpg123_new(nullptr, &error);
    if (!d.mp3) return false;
    // Gapless: samples count from the first the encoder was given, its
    // delay and padding left out, as other players count them.
    mpg123_param(d.mp3, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_format_none(d.mp3);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(d.mp3, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_replace_reader_handle(d.mp3, mp3Read, mp3Seek, nullptr) != MPG123_OK) return false;
    if (mpg123_open_handle(d.mp3, &d) != MPG123_OK) return false;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(d.mp3, &rate, &channels, &encoding) != MPG123_OK) return false;
    if (encoding != MPG123_ENC_FLOAT_32 || channels < 1 || channels > 2 || rate < 1000) return false;
    // The format must not change midway: the rate and layout are fixed from here.
    mpg123_format_none(d.mp3);
    mpg123_format(d.mp3, rate, channels, MPG123_ENC_FLOAT_32);
    if (mpg123_scan(d.mp3) != MPG123_OK) return false;
    const off_t length = mpg123_length(d.mp3);
    if (length <= 0) return false;
    // Beyond the frames whose data a frame borrows, a seek decodes the frame
    // before the one sought (whose output overlaps it) and one more for the
    // decoder's delay across frames, and one to spare; never fewer than
    // libmpg123's own four.
    if (mpg123_seek(d.mp3, 0, SEEK_SET) < 0) return false;
    d.mp3PreFrames = preFrames > 0 ? preFrames : std::max(4, mainDataReach(d.mp3) + 3);
    mpg123_param(d.mp3, MPG123_PREFRAMES, d.mp3PreFrames, 0);
    d.channels = channels;
    d.sourceChannels = channels;
    d.rate = static_cast<int>(rate);
    d.lengthFrames = length;
    d.seekable = true;
    return mpg123_seek(d.mp3, 0, SEEK_SET) >= 0;
}

int64_t readMp3(SoundDecoder& d, float* out, int64_t frames) {
    int64_t done = 0;
    const size_t frameBytes = sizeof(float) * d.channels;
    while (done < frames) {
        size_t bytes = 0;
        const size_t want = static_cast<size_t>(std::min<int64_t>(frames - done, 8192)) * frameBytes;
        const int result =
            mpg123_read(d.mp3, reinterpret_cast<unsigned char*>(out + done * d.channels), want, &bytes);
        done += static_cast<int64_t>(bytes / frameBytes);
        if (result == MPG123_DONE) break;
        if (result == MPG123_NEW_FORMAT) continue;
        if (result != MPG123_OK) return done > 0 ? done : -1;
        if (bytes == 0) break;
    }
    d.framePosition += done;
    return done;
}

bool looksLikeMp3(const std::vector<uint8_t>& image) {
    if (image.size() >= 10 && std::memcmp(image.data(), "ID3", 3) == 0) return true;
    return image.size() >= 4 && image[0] == 0xFF && (image[1] & 0xE0) == 0xE0 && (image[1] & 0x06) != 0;
}

// The first Ogg page's packet names the codec.
SoundCodec oggCodec(const std::vector<uint8_t>& image) {
    if (image.size() < 27 || std::memcmp(image.data(), "OggS", 4) != 0) return SoundCodec::None;
    const size_t segments = image[26];
    const size_t packet = 27 + segments;
    if (image.size() < packet + 8) return SoundCodec::None;
    if (std::memcmp(image.data() + packet, "\x01vorbis", 7) == 0) return SoundCodec::Vorbis;
    if (std::memcmp(image.data() + packet, "OpusHead", 8) == 0) return SoundCodec::Opus;
    return SoundCodec::None;
}

// libsndfile holds a few buffers of fixed size (11 KB measured for PCM, 28 KB
// for IMA ADPCM in stereo); mpg123 its frame buffers and seek index (67 KB).
// Opus grows with its streams (76 KB open and 46 KB more once it has read, in
// stereo) and keeps the headers of every link of a chain, their tags as
// openOpus counted them; what Vorbis holds its headers say (openVorbis).
int64_t libraryStateBytes(const SoundDecoder& d) {
    constexpr int64_t kKiB = 1024;
    switch (d.codec) {
        case SoundCodec::Wav:
            return 32 * kKiB + static_cast<int64_t>(sizeof(float) * d.unfolded.size());
        case SoundCodec::Mp3:
            return 96 * kKiB;
        case SoundCodec::Opus: {
            const OpusHead* head = op_head(d.opus, -1);
            return 128 * kKiB + 32 * kKiB * (head ? head->channel_count : 2) +
                   kOpusLinkBytes * op_link_count(d.opus) + d.opusTagsBytes;
        }
        case SoundCodec::Vorbis:
            return d.stateBytes;
        case SoundCodec::None:
            break;
    }
    return 0;
}

}  // namespace

SoundDecoder::~SoundDecoder() {
    Decoder_Close(*this);
}

SoundCodec Decoder_Detect(const std::vector<uint8_t>& image) {
    if (image.size() >= 12 && std::memcmp(image.data(), "RIFF", 4) == 0 &&
        std::memcmp(image.data() + 8, "WAVE", 4) == 0)
        return SoundCodec::Wav;
    const SoundCodec ogg = oggCodec(image);
    if (ogg != SoundCodec::None) return ogg;
    if (looksLikeMp3(image)) return SoundCodec::Mp3;
    return SoundCodec::None;
}

namespace {

// preFrames and opusTags: what an open decoder of the file has found of it
// already (0 and -1 when none has).
bool openDecoder(SoundDecoder& d, SoundImage image, int64_t mostStateBytes, int preFrames, int64_t opusTags) {
    Decoder_Close(d);
    if (!image) return false;
    d.image = std::move(image);
    d.viewBytes = d.image->size();
    d.codec = Decoder_Detect(*d.image);
    bool ok = false;
    switch (d.codec) {
        case SoundCodec::Wav:
            ok = openWav(d);
            break;
        case SoundCodec::Vorbis:
            ok = openVorbis(d, mostStateBytes);
            break;
        case SoundCodec::Opus:
            ok = openOpus(d, mostStateBytes, opusTags);
            break;
        case SoundCodec::Mp3:
            ok = openMp3(d, preFrames);
            break;
        case SoundCodec::None:
            break;
    }
    if (!ok) {
        const bool lackedRoom = d.lackedRoom;
        if (!lackedRoom) logRefusal("the file is no sound that can be played, or it is damaged");
        Decoder_Close(d);
        d.lackedRoom = lackedRoom;
        return false;
    }
    d.stateBytes = libraryStateBytes(d);
    if (d.stateBytes > mostStateBytes) {
        Decoder_Close(d);
        d.lackedRoom = true;
        return false;
    }
    if (d.commentLoopStart < 0 || d.commentLoopStart >= d.lengthFrames) d.commentLoopStart = 0;
    if (d.commentLoopLength < 0 || d.commentLoopStart + d.commentLoopLength > d.lengthFrames)
        d.commentLoopLength = 0;
    return true;
}

}  // namespace

bool Decoder_Open(SoundDecoder& d, SoundImage image, int64_t mostStateBytes) {
    return openDecoder(d, std::move(image), mostStateBytes, 0, -1);
}

bool Decoder_OpenLike(SoundDecoder& d, const SoundDecoder& open) {
    if (open.codec == SoundCodec::Mp3) return openDecoder(d, open.image, INT64_MAX, open.mp3PreFrames, -1);
    if (open.codec == SoundCodec::Opus) return openDecoder(d, open.image, INT64_MAX, 0, open.opusTagsBytes);
    if (open.codec != SoundCodec::Vorbis || !open.links) return Decoder_Open(d, open.image);
    Decoder_Close(d);
    d.image = open.image;
    d.codec = open.codec;
    d.links = open.links;
    d.channels = open.channels;
    d.sourceChannels = open.sourceChannels;
    d.rate = open.rate;
    d.lengthFrames = open.lengthFrames;
    d.commentLoopStart = open.commentLoopStart;
    d.commentLoopLength = open.commentLoopLength;
    d.seekable = open.seekable;
    d.stateBytes = open.stateBytes;
    if (!openLink(d, 0)) {
        Decoder_Close(d);
        return false;
    }
    return true;
}

void Decoder_Close(SoundDecoder& d) {
    closeLink(d);
    d.links.reset();
    d.link = 0;
    if (d.opus) op_free(d.opus);
    if (d.mp3) {
        mpg123_close(d.mp3);
        mpg123_delete(d.mp3);
    }
    closeSndfile(d);
    d.opus = nullptr;
    d.opusTagsBytes = 0;
    d.mp3 = nullptr;
    d.codec = SoundCodec::None;
    d.channels = d.rate = 0;
    d.lengthFrames = 0;
    d.commentLoopStart = d.commentLoopLength = 0;
    d.framePosition = 0;
    d.viewStart = d.viewBytes = 0;
    d.readOffset = 0;
    d.lackedRoom = false;
    d.wav = WavView{};
    d.unfolded = {};
    d.unfoldedFrames = d.unfoldedAt = 0;
    d.seekable = false;
    d.mp3PreFrames = 0;
    d.stateBytes = 0;
}

int64_t Decoder_Read(SoundDecoder& d, float* out, int64_t frames) {
    if (frames <= 0) return 0;
    switch (d.codec) {
        case SoundCodec::Wav:
            return readWav(d, out, frames);
        case SoundCodec::Vorbis:
            return readVorbis(d, out, frames);
        case SoundCodec::Opus:
            return readOpus(d, out, frames);
        case SoundCodec::Mp3:
            return readMp3(d, out, frames);
        case SoundCodec::None:
            break;
    }
    return -1;
}

bool Decoder_Seek(SoundDecoder& d, int64_t frame) {
    frame = std::clamp<int64_t>(frame, 0, d.lengthFrames);
    bool ok = false;
    switch (d.codec) {
        case SoundCodec::Wav:
            ok = seekWav(d, frame);
            break;
        case SoundCodec::Vorbis:
            ok = seekVorbis(d, frame);
            break;
        case SoundCodec::Opus:
            ok = seekOpus(d, frame);
            break;
        case SoundCodec::Mp3:
            ok = mpg123_seek(d.mp3, static_cast<off_t>(frame), SEEK_SET) >= 0;
            break;
        case SoundCodec::None:
            break;
    }
    if (ok) d.framePosition = frame;
    return ok;
}

}  // namespace platform
