#include "platform/audio/sound_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/audio/sound_decoder_internal.h"
#include "platform/files/log.h"

namespace platform {
namespace decoding {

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

bool findOggLinks(const std::vector<uint8_t>& image, std::vector<OggSpan>* links) {
    switch (Ogg_FindLinks(image, links)) {
        case OggScan::Found:
            return true;
        case OggScan::TooManyStreams:
            logRefusal("the Ogg file joins more streams than a sound may");
            break;
        case OggScan::Damaged:
            logRefusal("the Ogg file is damaged: too much of it lies outside its pages");
            break;
        case OggScan::Stopped:
            break;
    }
    return false;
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

}  // namespace decoding

using namespace decoding;

namespace {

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
// Opus grows with its streams (opusStateBytes); what Vorbis holds its headers
// say (openVorbis).
int64_t libraryStateBytes(const SoundDecoder& d) {
    constexpr int64_t kKiB = 1024;
    switch (d.codec) {
        case SoundCodec::Wav:
            return 32 * kKiB + static_cast<int64_t>(sizeof(float) * d.unfolded.size());
        case SoundCodec::Mp3:
            return 96 * kKiB;
        case SoundCodec::Opus:
            return opusStateBytes(d);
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
    closeOpus(d);
    closeMp3(d);
    closeSndfile(d);
    d.codec = SoundCodec::None;
    d.channels = d.rate = 0;
    d.lengthFrames = 0;
    d.commentLoopStart = d.commentLoopLength = 0;
    d.framePosition = 0;
    d.viewStart = d.viewBytes = 0;
    d.readOffset = 0;
    d.lackedRoom = false;
    d.failed = false;
    d.wav = WavView{};
    d.unfolded = {};
    d.unfoldedFrames = d.unfoldedAt = 0;
    d.seekable = false;
    d.mp3PreFrames = 0;
    d.stateBytes = 0;
}

int64_t Decoder_Read(SoundDecoder& d, float* out, int64_t frames) {
    if (d.failed) return -1;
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
    if (d.failed) return false;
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
            ok = seekMp3(d, frame);
            break;
        case SoundCodec::None:
            break;
    }
    if (ok) d.framePosition = frame;
    return ok;
}

}  // namespace platform
